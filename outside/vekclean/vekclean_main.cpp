// vekclean: empties the suite root's temporary folders that no running
// program uses, one line a folder.
#include <cstdio>

#include "outside/vekclean/clean_folders.h"
#include "platform/kernel/config.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"

namespace {
const KernelProgram kVekclean{"vekclean",
                              "usage: vekclean   empty the suite root's temporary folders; a folder a running\n"
                              "                  spooler, front end or PDF maker may use is kept\n"};
}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // The print folders come from the print layer, whose windows (none shown
  // here) would reach the operator's display.
  UiX11_Install();
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekclean);
  if (argc > 1) return Kernel_BadArgument(kVekclean, argv[1]);
  if (Kernel_RootDir().empty()) return Kernel_PrintError("vekclean", "no suite root (set VEK_ROOT)");
  bool failed = false;
  for (const VekCleanFolder& folder : VekClean_Run()) {
    std::printf("%s\n", VekClean_Line(folder).c_str());
    failed = failed || folder.failed > 0;
  }
  std::fflush(stdout);
  return failed ? 1 : 0;
}
