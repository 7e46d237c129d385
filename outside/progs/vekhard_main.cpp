// vekhard FRAME N /Hp:h /Ho:o: the hardware settings tool's stand-in.
#include <cstdlib>
#include <cstring>

#include "outside/progs/frame_tool_main.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"

namespace {

const KernelProgram kProgram = {
    "vekhard",
    "usage: vekhard FRAME N /Hp:WINDOW /Ho:VALUE\n"
    "  Checks that the frame file holds whole sheet records and changes nothing; a box\n"
    "  says what it found.\n"
    "  Exit codes: 0 a whole frame, 1 a broken or missing frame, 2 a wrong argument.\n"};

// strtol skips leading blanks and takes a sign, so " 7" and "-5" count; an empty text or trailing
// characters such as "12x" do not.
bool IsNumber(const char* text) {
  char* end = nullptr;
  std::strtol(text, &end, 10);
  return *text && !*end;
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Its box shows on the operator's display.
  UiX11_Install();
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kProgram);
  // An unknown option is reported before the argument count is checked.
  if (const char* option = Kernel_FirstOption(argc, argv)) return Kernel_BadArgument(kProgram, option);
  if (argc != 5) return Kernel_UsageError(kProgram, "FRAME, N, /Hp: and /Ho: are needed");
  if (!IsNumber(argv[2])) return Kernel_BadArgument(kProgram, argv[2]);
  // /Hp: and /Ho: must each carry a number, but their values are only checked and never passed on.
  if (std::strncmp(argv[3], "/Hp:", 4) != 0 || !IsNumber(argv[3] + 4)) return Kernel_BadArgument(kProgram, argv[3]);
  if (std::strncmp(argv[4], "/Ho:", 4) != 0 || !IsNumber(argv[4] + 4)) return Kernel_BadArgument(kProgram, argv[4]);
  // Only the frame path goes on; the frame tool checks it and shows what it found in a box with
  // this caption.
  return Progs_FrameToolRun("vekhard", "ﾊｰﾄﾞｳｪｱ設定", argv[1]);
}
