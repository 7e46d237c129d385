// txtprnt TEXT PARAM: the PDF maker's build of the text print engine.
#include "outside/engines/engine_program.h"
#include "outside/engines/engines.h"

namespace {

// Same parameter file as txtprn, but the output is FTF handed to DRVVKPRT.EXE rather than a
// printer, and code 2 covers a failed or stopped hand-on.
const KernelProgram kProgram = {
    "txtprnt",
    "usage: txtprnt TEXT PARAM\n"
    "  Turns the CP932 text file TEXT into FTF for the print sheet of the parameter file PARAM\n"
    "  (OUTPUT_ID PRINTER, SHEETFILE, PROPERTYFILE, TERMINATE; the property file is the PDF\n"
    "  property file), lays it out as the FTF engine does and hands the page script to DRVVKPRT.EXE.\n"
    "  Exit codes: 0 handed on, 1 bad parameters or input, 2 the output failed or was stopped.\n"};

}  // namespace

int main(int argc, char** argv) {
  // args[0] is TEXT and args[1] PARAM; Engine_TxtPrnT's result and reason go back through
  // Engine_Main unchanged.
  return Engine_Main(kProgram, argc, argv, 2, 2,
                     [](char** args, int, std::string* why) { return Engine_TxtPrnT(args[0], args[1], why); });
}
