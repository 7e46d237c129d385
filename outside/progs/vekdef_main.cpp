// vekdef MID [KEY=VALUE...]: the default settings program's stand-in.
#include "outside/progs/machine_arg.h"
#include "outside/progs/progs.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"

namespace {

// Usage and exit codes: 1 for a setting that could not be stored, 2 for argument errors found
// before any setting is touched.
const KernelProgram kProgram = {
    "vekdef",
    "usage: vekdef MID [KEY=VALUE...]\n"
    "  Sets the given defaults of machine MID, then prints them: [SPL] SplMode, ProgressBar,\n"
    "  VekPen and [DEF] Count, HardInner of the machine's ini file, and shows them in a box.\n"
    "  Exit codes: 0 done, 1 an unknown key, a bad value or a failed write, 2 a wrong argument.\n"};

constexpr char kCaption[] = "ＶＥＫデフォルト設定";

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // The spooler's system menu starts it: its box shows on the operator's
  // display.
  UiX11_Install();
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kProgram);
  if (argc < 2) return Kernel_UsageError(kProgram, "no machine id given");
  // A result of 0 means the machine id was not accepted.
  const int mid = Progs_MachineArg(argv[1]);
  if (!mid) return Kernel_BadArgument(kProgram, argv[1]);
  // Assignments are applied in order; the first failure stops the run with exit 1, and the ones
  // stored before it stay stored.
  for (int i = 2; i < argc; ++i) {
    std::string why;
    if (!Progs_SetDefault(mid, argv[i], &why)) {
      Progs_ShowOutcome(kCaption, "既定値を設定できません。", why, true);
      return Kernel_PrintError("vekdef", why);
    }
  }
  // Read back after the writes, so both standard output and the box show the stored values.
  const std::string values = Progs_DefaultsText(mid);
  std::fputs(values.c_str(), stdout);
  // Flushed before the box, which can wait for the operator, so the printed values are out first.
  std::fflush(stdout);
  // The wording depends on whether any KEY=VALUE was given: set versus only shown.
  const std::string headline =
      "装置 " + std::to_string(mid) + (argc > 2 ? " の既定値を設定しました。" : " の既定値です。");
  Progs_ShowOutcome(kCaption, headline.c_str(), values, false);
  return 0;
}
