// Test program: asks Msg_Confirm with the text of its first argument and
// exits with the answer (1 OK, 0 Cancel), 2 without an argument.
#include "platform/kernel/text.h"
#include "toolframe/msg_box.h"

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (argc < 2) return 2;
  return Msg_Confirm(0, "%s", argv[1]);
}
