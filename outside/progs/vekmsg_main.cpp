// vekmsg TEXT: the message program; an OK box titled "VEKMSG".
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/msgbox.h"
#include "platform/user/x11/presenter.h"

namespace {

const KernelProgram kProgram = {
    "vekmsg",
    "usage: vekmsg TEXT\n"
    "  Shows TEXT in a message box titled VEKMSG with an OK button (headless: the box is\n"
    "  written to standard error and the debug trace).\n"
    "  Exit codes: 0 shown, 2 a wrong argument.\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Its windows (a message box included) show on the operator's display.
  UiX11_Install();
  if (argc == 2 && Kernel_IsHelpArgument(argv[1])) return Kernel_ShowUsage(kProgram);
  if (argc != 2) return Kernel_UsageError(kProgram, argc < 2 ? "no text given" : "one text only");
  MessageBoxA(0, argv[1], "VEKMSG", MB_OK);
  return 0;
}
