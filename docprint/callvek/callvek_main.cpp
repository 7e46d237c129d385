// callvek: prints one document through the suite's engines ("CALLVEK.EXE").
#include "docprint/callvek/callvek.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Its print dialog and progress window are the operator's to answer.
  UiX11_Install();
  return CallVek_Main(argc, argv);
}
