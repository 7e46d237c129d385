// vekmetra PARAM: the file submission program.
#include "outside/progs/progs.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"

namespace {

const KernelProgram kProgram = {
    "vekmetra",
    "usage: vekmetra PARAM\n"
    "  Sends the file that the parameter file names (lines MID n, DRAFT|K3S|TEXT|BMP|TIFF|FTF path,\n"
    "  CONTINUE n) as one sheet to the machine's spooler, starting one through kzmmain when none runs.\n"
    "  Exit codes: 0 sent, 1 a bad parameter file or file, 2 no spooler, 3 refused by the spooler.\n"};

// Bound, in milliseconds, on waiting for a spooler that kzmmain starts when none serves the
// machine.
constexpr int kSpoolerWaitMs = 30000;

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Its windows (a message box included) show on the operator's display.
  UiX11_Install();
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kProgram);
  if (const char* option = Kernel_FirstOption(argc, argv)) return Kernel_BadArgument(kProgram, option);
  // Exactly one parameter file; the message says whether it was missing or one too many.
  if (argc != 2) return Kernel_UsageError(kProgram, argc < 2 ? "no parameter file given" : "one parameter file only");
  std::string why;
  // The submission's result is the exit code itself: 0 sent, 1 bad file, 2 no spooler, 3 refused.
  int code = Progs_Metra(argv[1], kSpoolerWaitMs, &why);
  // Every outcome other than sent also writes its reason to standard error.
  if (code != kMetraSent) Kernel_PrintError("vekmetra", why);
  return code;
}
