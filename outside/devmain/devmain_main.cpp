// devmain <mid>: the device main program stand-in of one machine.
#include <cstdlib>
#include <string>

#include "outside/devmain/devmain.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

// Printed for help requests and for argument errors.
const KernelProgram kProgram = {
    "devmain",
    "usage: devmain <mid>\n"
    "  Serves the device orders of machine <mid> on \\PIPE\\MD<mid> until the end order,\n"
    "  plotting each print job into <spool dir>\\PLOT\\<8 digits>.LOG.\n"
    "  The machine's ini paces it, as a slow device: [DEVMAIN] StepMs=<ms> per plot step,\n"
    "  StartMs=<ms> before it serves its pipe; FinishOnEnd=1 plots the job in hand to its end\n"
    "  before it takes the end order.\n"
    "  Exit codes: 0 ended by the end order, 1 no device definition, 2 already served or a wrong argument.\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kProgram);
  if (argc != 2) return Kernel_UsageError(kProgram, argc < 2 ? "no machine id given" : "one machine id only");
  char* end = nullptr;
  long mid = std::strtol(argv[1], &end, 10);
  // Rejects an empty argument (strtol then returns 0 without moving end), trailing characters such
  // as "12x", and ids outside 1 to 99999.
  if (!*argv[1] || *end || mid <= 0 || mid > 99999) return Kernel_BadArgument(kProgram, argv[1]);
  // A non-empty problem text means the run folder cannot be used; serving does not start.
  std::string problem = Kernel_RunDirProblem();
  if (!problem.empty()) return Kernel_PrintError("devmain", problem);
  return DevMain_Serve(int(mid));
}
