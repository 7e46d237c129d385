// vekprint: what the print layer sees — printers, papers, default settings
// and jobs.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/print/vekprint.h"

namespace {

const KernelProgram kProgram = {
    "vekprint",
    "usage: vekprint list            printers (file printers, then CUPS queues)\n"
    "       vekprint caps NAME       papers: codes, sizes, printable areas\n"
    "       vekprint devmode NAME    the printer's default settings\n"
    "       vekprint jobs NAME       the printer's jobs\n"};

}  // namespace

// Dispatches on the first argument. Each command takes exactly its own operands, and the first
// surplus word is the one reported as a bad argument.
int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kProgram);
  if (argc < 2) return Kernel_UsageError(kProgram, "a command is missing");
  std::string command = argv[1];
  if (command == "list") {
    if (argc != 2) return Kernel_BadArgument(kProgram, argv[2]);
    return VekPrint_List(stdout, stderr);
  }
  if (command == "caps" || command == "devmode" || command == "jobs") {
    if (argc < 3) return Kernel_UsageError(kProgram, "a printer name is missing");
    if (argc > 3) return Kernel_BadArgument(kProgram, argv[3]);
    // Only caps, devmode and jobs reach this point, so the last branch of the nested choice is
    // always jobs.
    int rc = command == "caps" ? VekPrint_Caps(argv[2], stdout) : command == "devmode" ? VekPrint_DevMode(argv[2], stdout)
                                                                                       : VekPrint_Jobs(argv[2], stdout);
    // Any nonzero result from the three reports is taken as an unknown printer. The name is shown
    // as UTF-8 when it converts from CP932, and as its raw bytes otherwise.
    if (rc != 0) {
      auto name = Kernel_Cp932ToUtf8(argv[2]);
      return Kernel_PrintError("vekprint", "no printer named '" + (name ? *name : std::string(argv[2])) + "'");
    }
    return 0;
  }
  return Kernel_BadArgument(kProgram, argv[1]);
}
