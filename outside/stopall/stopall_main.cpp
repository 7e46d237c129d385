// stopall CTLFILE [/NOUI]: ends the suite's background programs that the
// control file names (README.md), then reports each one it ended.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "outside/stopall/stop_list.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/file_reason.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/kernel/trace_pipe.h"
#include "platform/user/msgbox.h"
#include "platform/user/x11/presenter.h"

namespace {

// The usage text that --help prints and that argument errors cite.
const KernelProgram kStopall{"stopall",
                             "usage: stopall CTLFILE [/NOUI]   end the suite's programs CTLFILE names that run\n"
                             "                                 in this run directory; /NOUI: no summary box\n"};
// The grace period given to StopAll_EndListed, which also appears in the "killed after" line.
constexpr unsigned kGraceMs = 10000;

// If the CP932 text cannot be converted, its raw bytes are printed as they are.
std::string utf8(const std::string& cp932) {
  auto text = Kernel_Cp932ToUtf8(cp932);
  return text ? *text : cp932;
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kStopall);
  bool no_ui = false;
  const char* control = nullptr;
  // /NOUI is matched without regard to case, in any position. Only the first argument not starting
  // with '-' becomes the control file. A second such argument, or any dash argument, is a bad
  // argument.
  for (int i = 1; i < argc; ++i) {
    if (Kernel_EqualNoCase(argv[i], "/NOUI")) {
      no_ui = true;
    } else if (!control && argv[i][0] != '-') {
      control = argv[i];
    } else {
      return Kernel_BadArgument(kStopall, argv[i]);
    }
  }
  if (!control) return Kernel_UsageError(kStopall, "no control file");
  // The UI is installed only when a summary box will be shown.
  if (!no_ui) UiX11_Install();

  std::vector<std::string> names;
  if (!StopAll_ReadList(control, &names))
    return Kernel_PrintError("stopall",
                             "cannot read the control file " + Kernel_UserPath(control) + ": " + Kernel_WhyNotRead(control));

  const std::vector<StopAllEnded> ended = StopAll_EndListed(names, kGraceMs);
  bool failed = false;
  std::string summary;
  for (const StopAllEnded& e : ended) {
    const std::string line = StopAll_Line(e, kGraceMs);
    std::printf("%s\n", utf8(line).c_str());
    // The trace line and the summary keep the CP932 text. Only the standard output is converted to
    // UTF-8.
    Kernel_TraceSend(("STOPALL: " + line + "\n").c_str());
    summary += line + "\n";
    failed = failed || e.how == StopAllEnded::Failed;
  }
  std::fflush(stdout);
  if (!no_ui) {
    // With no entries the box still shows a fixed message rather than an empty summary.
    if (summary.empty()) summary = "終了したプログラムはありません。";
    MessageBoxA(0, summary.c_str(), "STOPALL", MB_OK | (failed ? MB_ICONWARNING : MB_ICONINFORMATION));
  }
  // Exit code 3 when any process could not be ended, even after being killed. Otherwise 0,
  // including when nothing was ended.
  return failed ? 3 : 0;
}
