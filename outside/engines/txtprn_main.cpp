// txtprn TEXT PARAM: the text print engine.
#include "outside/engines/engine_program.h"
#include "outside/engines/engines.h"

namespace {

// The program's name and usage text for Engine_Main; the usage gives the exit codes 0 printed, 1
// bad parameters or input, 2 no printer, failed or stopped.
const KernelProgram kProgram = {
    "txtprn",
    "usage: txtprn TEXT PARAM\n"
    "  Prints the CP932 text file TEXT as the spooler's parameter file PARAM says (OUTPUT_ID PRINTER,\n"
    "  SHEETFILE, PROPERTYFILE, TERMINATE): on the property file's printer, else the machine's, else\n"
    "  the default printer, with the print sheet's paper, copies and title.\n"
    "  Exit codes: 0 printed, 1 bad parameters or input, 2 no printer, printing failed or stopped.\n"};

}  // namespace

int main(int argc, char** argv) {
  // args[0] is TEXT and args[1] PARAM, as the usage names them; Engine_TxtPrn's code and its
  // reason in why go back through Engine_Main.
  return Engine_Main(kProgram, argc, argv, 2, 2,
                     [](char** args, int, std::string* why) { return Engine_TxtPrn(args[0], args[1], why); });
}
