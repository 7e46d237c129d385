// vekpenof FRAME: the pen offset program's stand-in.
#include "outside/progs/frame_tool_main.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"

namespace {

// Same checks and exit codes as vekhard, but it takes only the frame path.
const KernelProgram kProgram = {
    "vekpenof",
    "usage: vekpenof FRAME\n"
    "  Checks that the frame file holds whole sheet records and changes nothing; a box\n"
    "  says what it found.\n"
    "  Exit codes: 0 a whole frame, 1 a broken or missing frame, 2 a wrong argument.\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Its box shows on the operator's display.
  UiX11_Install();
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kProgram);
  // Any option is rejected, since vekpenof takes none.
  if (const char* option = Kernel_FirstOption(argc, argv)) return Kernel_BadArgument(kProgram, option);
  if (argc != 2) return Kernel_UsageError(kProgram, argc < 2 ? "no frame file given" : "one frame file only");
  // The frame tool runs with this program's name and caption; its exit code becomes vekpenof's.
  return Progs_FrameToolRun("vekpenof", "ペンオフセット設定", argv[1]);
}
