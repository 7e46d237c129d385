// drvvkftt RECORD PDFPROP: the PDF maker's build of the FTF engine.
#include "outside/engines/engine_program.h"
#include "outside/engines/engines.h"

namespace {

// Name and usage text for Engine_Main; its exit codes are the engines' shared ones.
const KernelProgram kProgram = {
    "drvvkftt",
    "usage: drvvkftt RECORD PDFPROP\n"
    "  Lays out the FTF file of the sheet record file RECORD (one 3210-byte FTF sheet) and hands the\n"
    "  page script to DRVVKPRT.EXE with the PDF property file PDFPROP.\n"
    "  Exit codes: 0 handed on, 1 bad parameters or input, 2 the output failed or was stopped.\n"};

}  // namespace

int main(int argc, char** argv) {
  // Both arguments are required (2 to 2), so args[0] and args[1] always exist; a third is refused
  // by name.
  return Engine_Main(kProgram, argc, argv, 2, 2,
                     [](char** args, int, std::string* why) { return Engine_DrvVkFtt(args[0], args[1], why); });
}
