#include "outside/veklseat/lseat_command.h"

#include "outside/veklseat/lseat_cut.h"
#include "platform/kernel/process.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

const KernelProgram kVeklseat{
    "veklseat",
    "usage: veklseat INF\n"
    "The cutting program of the long-sheet division: reads the parameter file INF (the\n"
    "drawing, its print sheet, the division table and the part list's path), writes one\n"
    "drawing <name>_Pnn.001 and one print sheet <name>_Pnn.PS per part beside the part list\n"
    "and then the list itself. Exit code: 0 done, 1 a bad parameter file, table or print\n"
    "sheet, 2 a wrong argument, 3 a part that cannot be written (none is left), 4 a drawing\n"
    "that cannot be opened, 5 the drawing-database manager ended while the parts were cut\n"
    "(none is left).\n"
    "       veklseat --help\n"};

}  // namespace

int LSeat_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVeklseat);
  if (const char* option = Kernel_FirstOption(argc, argv)) return Kernel_BadArgument(kVeklseat, option);
  if (argc != 2) return Kernel_UsageError(kVeklseat, argc < 2 ? "no parameter file" : "one parameter file only");
  // The cutter works for the division that started it and writes into its
  // work folder: it ends with it, so a division killed leaves nothing there
  // writing while the next one clears the folder.
  if (!Kernel_EndWithParent()) return Kernel_PrintError(kVeklseat.name, "the program that started it has ended");
  std::string message;
  const int code = LSeat_Run(argv[1], &message);
  if (code != kLSeatOk) Kernel_PrintError(kVeklseat.name, message);
  return code == kLSeatOk ? 0 : code;
}
