// partsbak [FLAG]: keeps the first copies of the maker's CAD parts files in
// the user cabinet. Its only output is the failure line; the exit code is
// 0 whatever happened (its starters read the line), the code also goes to
// the debug trace.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "envutil/parts_backup.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/kernel/trace_pipe.h"

namespace {
const KernelProgram kPartsbak{"partsbak",
                              "usage: partsbak [FLAG]   copy the CAD parts files EPART000.G01-G05 missing in the\n"
                              "                         user cabinet's BACKUP\\EPARTS; FLAG not 0: the common\n"
                              "                         cabinets when both are registered\n"};

// The flag is a number, as atol reads it; anything else is no flag.
bool isNumber(const char* text) {
  char* end = nullptr;
  std::strtol(text, &end, 10);
  return end != text && *end == '\0';
}
}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kPartsbak);
  if (argc > 2) return Kernel_BadArgument(kPartsbak, argv[2]);
  if (argc == 2 && !isNumber(argv[1])) return Kernel_BadArgument(kPartsbak, argv[1]);
  const bool common = argc == 2 && std::atol(argv[1]) != 0;
  const int result = PartsBak_Run(common);
  char trace[96];
  std::snprintf(trace, sizeof trace, "PARTSBAK: result %d\n", result);
  Kernel_TraceSend(trace);
  if (result != kPartsBakDone) std::printf("実体パーツのバックアップに失敗しました。(%d)\n", result);
  std::fflush(stdout);
  return 0;
}
