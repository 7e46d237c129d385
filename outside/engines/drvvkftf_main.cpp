// drvvkftf RECORD [PPT | /PMP:SCRIPT]: the FTF print engine's stand-in.
#include "outside/engines/engine_program.h"
#include "outside/engines/engines.h"

namespace {

// Name and usage text for Engine_Main; both command forms share one second-argument slot.
const KernelProgram kProgram = {
    "drvvkftf",
    "usage: drvvkftf RECORD [PPT]\n"
    "       drvvkftf RECORD /PMP:SCRIPT\n"
    "  Lays out the FTF file of the sheet record file RECORD (one 3210-byte FTF sheet) and prints it\n"
    "  through DRVVKPRN.EXE on the printer of the printer property file PPT, else the sheet's; with\n"
    "  /PMP: writes the page script to SCRIPT instead and runs nothing.\n"
    "  Exit codes: 0 printed (or written), 1 bad parameters or input, 2 no printer, printing failed,\n"
    "  stopped, or the script not written.\n"};

}  // namespace

int main(int argc, char** argv) {
  // One or two arguments are taken, so args[1] may be read only when count is 2.
  return Engine_Main(kProgram, argc, argv, 1, 2, [](char** args, int count, std::string* why) {
    // A missing second argument becomes nullptr, which the engine reads as "": no property file,
    // so the sheet's printer is used.
    return Engine_DrvVkFtf(args[0], count > 1 ? args[1] : nullptr, why);
  });
}
