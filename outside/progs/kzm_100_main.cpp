// kzm_100 MID NETID: the print-sheet setting program's stand-in; it shows
// the machine's standard inputs.
#include "outside/progs/machine_arg.h"
#include "outside/progs/progs.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

const KernelProgram kProgram = {
    "kzm_100",
    "usage: kzm_100 MID NETID\n"
    "  Prints the standard inputs of print objects 1..9 of machine MID.\n"
    "  Exit codes: 0 done, 2 a wrong argument.\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kProgram);
  if (const char* option = Kernel_FirstOption(argc, argv)) return Kernel_BadArgument(kProgram, option);
  if (argc != 3) return Kernel_UsageError(kProgram, "MID and NETID are needed");
  const int mid = Progs_MachineArg(argv[1]);
  if (!mid) return Kernel_BadArgument(kProgram, argv[1]);
  char* end = nullptr;
  std::strtol(argv[2], &end, 10);
  if (!*argv[2] || *end) return Kernel_BadArgument(kProgram, argv[2]);
  Progs_PrintStdInputs(mid, stdout);
  return 0;
}
