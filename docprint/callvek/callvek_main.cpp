// callvek: prints one document through the suite's engines ("CALLVEK.EXE").
#include "docprint/callvek/callvek.h"
#include "platform/kernel/text.h"

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  return CallVek_Main(argc, argv);
}
