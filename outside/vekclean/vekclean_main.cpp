// vekclean: empties the suite root's temporary folders that no running
// program uses, one line a folder.
#include <cstdio>
#include <cstring>

#include "outside/vekclean/clean_folders.h"
#include "platform/kernel/config.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"

namespace {
const KernelProgram kVekclean{"vekclean",
                              "usage: vekclean [--japanese]\n"
                              "  Empties the suite root's temporary folders; a folder a running spooler, front end\n"
                              "  or PDF maker may use is kept. One line a folder, in Japanese with --japanese (for\n"
                              "  the operator's box of the environment tool).\n"};
}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // The print folders come from the print layer, whose windows (none shown
  // here) would reach the operator's display.
  UiX11_Install();
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekclean);
  const bool japanese = argc > 1 && std::strcmp(argv[1], "--japanese") == 0;
  if (argc > (japanese ? 2 : 1)) return Kernel_BadArgument(kVekclean, argv[japanese ? 2 : 1]);
  if (Kernel_RootDir().empty()) return Kernel_PrintError("vekclean", "no suite root (set VEK_ROOT)");
  bool failed = false;
  for (const VekCleanFolder& folder : VekClean_Run()) {
    std::printf("%s\n", (japanese ? VekClean_LineWords(folder) : VekClean_Line(folder)).c_str());
    failed = failed || folder.failed > 0;
  }
  std::fflush(stdout);
  return failed ? 1 : 0;
}
