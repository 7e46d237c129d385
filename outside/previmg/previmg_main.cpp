// previmg: the program the spooler runs as "PREVIMG.EXE" after an image job.
#include <string>
#include <vector>

#include "outside/previmg/previmg.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

// The usage text says -1 reaches the shell as 255, because an exit status keeps only its low eight
// bits.
const KernelProgram kPrevimg{
    "previmg",
    "usage: previmg LIST\n"
    "           runs RASTCTL.EXE of the program folder on LIST (every argument passed on) and exits with its code\n"
    "           (-1, that is 255, when it cannot be started)\n"
    "       previmg --help\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kPrevimg);
  if (const char* option = Kernel_FirstOption(argc, argv)) return Kernel_BadArgument(kPrevimg, option);
  // A list is required; every argument after the program name then goes on unchanged, so a list
  // with embedded newlines stays one argument.
  if (argc < 2) return Kernel_UsageError(kPrevimg, "no list given");
  return PrevImg_Run(std::vector<std::string>(argv + 1, argv + argc));
}
