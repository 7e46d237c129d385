// vekdef MID [KEY=VALUE...]: the default settings program's stand-in.
#include "outside/progs/machine_arg.h"
#include "outside/progs/progs.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

const KernelProgram kProgram = {
    "vekdef",
    "usage: vekdef MID [KEY=VALUE...]\n"
    "  Sets the given defaults of machine MID, then prints them: [SPL] SplMode, ProgressBar,\n"
    "  VekPen and [DEF] Count, HardInner of the machine's ini file.\n"
    "  Exit codes: 0 done, 1 an unknown key, a bad value or a failed write, 2 a wrong argument.\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kProgram);
  if (argc < 2) return Kernel_UsageError(kProgram, "no machine id given");
  const int mid = Progs_MachineArg(argv[1]);
  if (!mid) return Kernel_BadArgument(kProgram, argv[1]);
  for (int i = 2; i < argc; ++i) {
    std::string why;
    if (!Progs_SetDefault(mid, argv[i], &why)) return Kernel_PrintError("vekdef", why);
  }
  Progs_PrintDefaults(mid, stdout);
  return 0;
}
