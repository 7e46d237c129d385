// prnqdml PARAM: the document print engine's stand-in.
#include "outside/engines/engine_program.h"
#include "outside/engines/engines.h"

namespace {

// The name and usage text Engine_Main shows for --help. The text gives exit codes 0, 1 and 2.
const KernelProgram kProgram = {
    "prnqdml",
    "usage: prnqdml PARAM\n"
    "  Checks the spooler's parameter file PARAM (PSHEET, PROPERTY, DRVNAME, QDMLNAME) and the files\n"
    "  it names, then prints one page that lists them on the sheet's printer.\n"
    "  Exit codes: 0 printed, 1 bad parameters or input, 2 no printer, printing failed or stopped.\n"};

}  // namespace

// The lambda passes the first argument, the parameter file, to Engine_PrnQdml, which fills why
// when it fails.
int main(int argc, char** argv) {
  return Engine_Main(kProgram, argc, argv, 1, 1,
                     [](char** args, int, std::string* why) { return Engine_PrnQdml(args[0], why); });
}
