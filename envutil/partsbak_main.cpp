// partsbak [FLAG]: keeps the first copies of the maker's CAD parts files in
// the user cabinet. Its only output is the failure line on standard output,
// where its starters read it (a terminal gets it in UTF-8, as the kernel
// writes every terminal stream); the exit code is 0 whatever happened, the
// code also goes to the debug trace.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "envutil/parts_backup.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/kernel/trace_pipe.h"

namespace {
const KernelProgram kPartsbak{"partsbak",
                              "usage: partsbak [FLAG]   copy the CAD parts files EPART000.G01-G05 missing in the\n"
                              "                         user cabinet's BACKUP\\EPARTS; FLAG a number other than\n"
                              "                         0: the common cabinets when both are registered;\n"
                              "                         anything else: the local cabinets\n"};
}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kPartsbak);
  // Its starters pass a number, or a word that reads as 0 (the local
  // cabinets), and nothing after it counts. Only an option spelled as one
  // ("--common") is a typo worth naming: no starter passes options.
  if (argc >= 2 && std::strncmp(argv[1], "--", 2) == 0) return Kernel_BadArgument(kPartsbak, argv[1]);
  const bool common = argc >= 2 && std::atol(argv[1]) != 0;
  const int result = PartsBak_Run(common);
  char trace[96];
  std::snprintf(trace, sizeof trace, "PARTSBAK: result %d\n", result);
  Kernel_TraceSend(trace);
  if (result != kPartsBakDone) std::printf("実体パーツのバックアップに失敗しました。(%d)\n", result);
  std::fflush(stdout);
  return 0;
}
