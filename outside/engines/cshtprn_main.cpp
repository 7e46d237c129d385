// cshtprn PARAM: the calculation-sheet print engine's stand-in.
#include "outside/engines/engine_program.h"
#include "outside/engines/engines.h"

namespace {

// The program's name and usage text, shown on help or a usage error; its exit codes 0, 1 and 2 are
// kEnginePrinted, kEngineBadInput and kEngineNotPrinted.
const KernelProgram kProgram = {
    "cshtprn",
    "usage: cshtprn PARAM\n"
    "  Checks the spooler's parameter file PARAM (PRINTFLG, SHEETID, K3S or TEXT, SHEETREC,\n"
    "  PROPERTYFILE, EOF) and the files it names, then prints one page that lists them on the\n"
    "  sheet's printer (PRINTFLG VIEW: the list on standard output).\n"
    "  Exit codes: 0 printed, 1 bad parameters or input, 2 no printer, printing failed or stopped.\n"};

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument is taken, so args[0] is always the parameter file; a second one is
  // refused by Engine_Main before the engine runs.
  return Engine_Main(kProgram, argc, argv, 1, 1,
                     [](char** args, int, std::string* why) { return Engine_CshtPrn(args[0], why); });
}
