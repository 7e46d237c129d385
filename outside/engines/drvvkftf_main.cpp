// drvvkftf RECORD [PPT]: the FTF print engine's stand-in.
#include "outside/engines/engine_program.h"
#include "outside/engines/engines.h"

namespace {

const KernelProgram kProgram = {
    "drvvkftf",
    "usage: drvvkftf RECORD [PPT]\n"
    "  Checks the sheet record file RECORD (one 3210-byte FTF sheet) and its FTF file, then prints\n"
    "  one page that lists them on the printer of the printer property file PPT, else the sheet's.\n"
    "  Exit codes: 0 printed, 1 bad parameters or input, 2 no printer, printing failed or stopped.\n"};

}  // namespace

int main(int argc, char** argv) {
  return Engine_Main(kProgram, argc, argv, 1, 2, [](char** args, int count, std::string* why) {
    return Engine_DrvVkFtf(args[0], count > 1 ? args[1] : nullptr, why);
  });
}
