// kzm_100 MID NETID: the print-sheet setting program's stand-in; it shows
// the machine's standard inputs.
#include "outside/progs/machine_arg.h"
#include "outside/progs/progs.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"

namespace {

// The usage text gives the exit codes: 0 done, 1 no standard inputs, 2 a wrong argument.
const KernelProgram kProgram = {
    "kzm_100",
    "usage: kzm_100 MID NETID\n"
    "  Prints the standard inputs of print objects 1..9 of machine MID and shows them in a box.\n"
    "  Exit codes: 0 done, 1 no print object of MID has standard inputs, 2 a wrong argument.\n"};

// The box caption is the half-width name of the spooler button that starts the program.
constexpr char kCaption[] = "印刷ｼｰﾄ設定";

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // The spooler's 印刷ｼｰﾄ設定 starts it: its box shows on the operator's
  // display.
  UiX11_Install();
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kProgram);
  if (const char* option = Kernel_FirstOption(argc, argv)) return Kernel_BadArgument(kProgram, option);
  // MID and NETID are both required; more or fewer arguments is a usage error.
  if (argc != 3) return Kernel_UsageError(kProgram, "MID and NETID are needed");
  const int mid = Progs_MachineArg(argv[1]);
  if (!mid) return Kernel_BadArgument(kProgram, argv[1]);
  char* end = nullptr;
  // NETID is parsed only to check that it is a whole number, so an empty value or one like "12x"
  // is refused; its value is not used.
  std::strtol(argv[2], &end, 10);
  if (!*argv[2] || *end) return Kernel_BadArgument(kProgram, argv[2]);
  const std::string inputs = Progs_StdInputsText(mid);
  // An empty text means no print object of the machine has standard inputs. The box is shown
  // first, and Kernel_PrintError's return value becomes the exit code.
  if (inputs.empty()) {
    const std::string why = "machine " + std::to_string(mid) + " has no print object with standard inputs";
    Progs_ShowOutcome(kCaption, "印刷ｼｰﾄの標準入力がありません。", why, true);
    return Kernel_PrintError("kzm_100", why);
  }
  // The inputs go to stdout as well as to the box, so the output can also be read by a caller.
  std::fputs(inputs.c_str(), stdout);
  std::fflush(stdout);
  const std::string headline = "装置 " + std::to_string(mid) + " の印刷オブジェクトの標準入力です。";
  Progs_ShowOutcome(kCaption, headline.c_str(), inputs, false);
  return 0;
}
