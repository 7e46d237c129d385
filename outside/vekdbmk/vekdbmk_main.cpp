// vekdbmk: the drawing down-level converter the spooler starts as
// "VEKDBMK.EXE" before the pen tools work on a drawing.
#include "outside/vekdbmk/dbmk.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

const KernelProgram kVekdbmk{
    "vekdbmk",
    "usage: vekdbmk SOURCE TARGET LEVEL [PARAMETERS] /D0|/D1\n"
    "           writes the drawing SOURCE as TARGET at drawing-database level LEVEL (0 clears\n"
    "           a STEP extension level); exit 0 done, 1 bad arguments, 2 unreadable SOURCE,\n"
    "           3 TARGET not written\n"
    "       vekdbmk --help\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekdbmk);
  // The converter's contract gives 1 for bad arguments, an unknown option too.
  if (const char* option = Kernel_FirstOption(argc, argv)) {
    Kernel_BadArgument(kVekdbmk, option);
    return kDbmkBadArguments;
  }
  DbmkRequest request;
  std::string why;
  if (!Dbmk_ParseArguments(argc - 1, argv + 1, &request, &why)) {
    Kernel_UsageError(kVekdbmk, why);
    return kDbmkBadArguments;
  }
  const int code = Dbmk_Convert(request, &why);
  if (code != kDbmkDone) Kernel_PrintError(kVekdbmk.name, why);
  return code;
}
