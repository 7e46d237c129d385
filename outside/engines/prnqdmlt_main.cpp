// prnqdmlt PARAM: the PDF maker's build of the document print engine.
#include "outside/engines/engine_program.h"
#include "outside/engines/engines.h"

namespace {

// Same form as prnqdml's usage text, but here exit code 2 also covers output that failed or was
// stopped.
const KernelProgram kProgram = {
    "prnqdmlt",
    "usage: prnqdmlt PARAM\n"
    "  Prints the document of the parameter file PARAM (PSHEET, PROPERTY, DRVNAME, QDMLNAME) as\n"
    "  prnqdml does, one page job of its own pages, and hands the page script to DRVVKPRT.EXE with\n"
    "  the PDF property file PROPERTY.\n"
    "  Exit codes: 0 handed on, 1 bad parameters or input, 2 the output failed or was stopped.\n"};

}  // namespace

// Differs from prnqdml only in calling Engine_PrnQdmlT, which its usage says hands the page script
// to DRVVKPRT.EXE with the PDF property file.
int main(int argc, char** argv) {
  return Engine_Main(kProgram, argc, argv, 1, 1,
                     [](char** args, int, std::string* why) { return Engine_PrnQdmlT(args[0], why); });
}
