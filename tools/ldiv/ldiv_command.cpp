#include "tools/ldiv/ldiv_command.h"

#include "maker/resources/resources.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"
#include "tools/ldiv/ldiv_dialog.h"

namespace {

const KernelProgram kVekldiv{
    "vekldiv",
    "usage: vekldiv FRAMEFILE [ignored...]\n"
    "The long-sheet division tool: divides the first sheet of FRAMEFILE into parts along\n"
    "division lines (and a long-sheet line) and cuts its drawing into part drawings with\n"
    "their print sheets in the machine's temporary folder, listed in <name>.END.\n"
    "Exit code: 1 without FRAMEFILE, 0 when it cannot be read, 100 cancelled,\n"
    "101 or 102 divided. VEK_TOOLSCRIPT drives the windows step by step.\n"
    "       vekldiv --help\n"};

}  // namespace

int VekLDiv_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekldiv);
  // The starter's own arguments after the frame file change nothing; an
  // option in the frame file's place is refused by name before any window.
  if (argc >= 2 && argv[1][0] == '-') return Kernel_BadArgument(kVekldiv, argv[1]);
  UiX11_Install();
  VekRes_Register();
  return VekLDiv_Run(argc, argv);
}
