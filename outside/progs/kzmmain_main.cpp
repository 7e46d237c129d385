// kzmmain MID: starts the machine's spooler unless one serves its job pipe.
#include <string>

#include "base/devdef/device_def.h"
#include "outside/progs/machine_arg.h"
#include "outside/progs/progs.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

// The usage text gives the exit codes: 0 started or already running, 1 not started, 2 a wrong
// argument.
const KernelProgram kProgram = {
    "kzmmain",
    "usage: kzmmain MID\n"
    "  Starts vekspool MID in the background unless a spooler serves \\PIPE\\VEK\\APM<MID>.\n"
    "  Exit codes: 0 started or already running, 1 the spooler could not be started, 2 a wrong argument.\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kProgram);
  // Too few and too many arguments get separate messages.
  if (argc != 2) return Kernel_UsageError(kProgram, argc < 2 ? "no machine id given" : "one machine id only");
  const int mid = Progs_MachineArg(argv[1]);
  if (!mid) return Kernel_BadArgument(kProgram, argv[1]);
  // If a spooler already serves the pipe, nothing is started and the answer is 0, so kzmmain can
  // be run again safely.
  if (Progs_SpoolerServes(mid)) return 0;
  // The definition is read only to check that the machine exists; its bytes are not used further.
  unsigned char definition[1024];
  if (!device_machine_read(mid, definition))
    return Kernel_PrintError("kzmmain", "machine " + std::to_string(mid) + " is not defined: no spooler started");
  // Success means only that vekspool was started; this code does not wait for it to serve.
  if (!Progs_StartSpooler(mid)) return Kernel_PrintError("kzmmain", "vekspool could not be started");
  return 0;
}
