// vekprnsheet: writes a print sheet for a machine and a drawing, for tests
// and demonstrations of the plot driver.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "driver/plot/prnsheet_make.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "toolframe/printsheet/print_sheet_file.h"

namespace {

const KernelProgram kProgram{
    "vekprnsheet",
    "usage: vekprnsheet MID DRAWING OUT.PS [field=value ...]\n"
    "       writes the print sheet of DRAWING on machine MID: the sheet defaults, the\n"
    "       drawing placed on the machine's paper, then the fields: copies=N items=0..7\n"
    "       mode=N (output mode) double=0|1 binding=SIDE/MM rip=0|1 edge=N book=COUNT/INDEX\n"
    "       stamp=ROW/COLUMN start=N pens=0|1 machinepens=0|1 material=N clip=N\n"
    "       colour=0|1|2 (machine's, colour, monochrome) text=SINGLE/DOUBLE (text print\n"
    "       modes 0..9 of every font kind) title=TEXT\n"};

// Writes the sheet. The sheet library says why a write failed on standard
// output; this program's output is the file alone, so that line goes to
// standard error beside the program's own message.
int makeSheet(const char* path, const VekPrintCondition* sheet) {
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  if (saved >= 0) ::dup2(STDERR_FILENO, STDOUT_FILENO);
  const int made = VekPrn_MakePrintSheet(path, sheet);
  const DWORD error = GetLastError();
  std::fflush(stdout);
  if (saved >= 0) {
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
  }
  SetLastError(error);
  return made;
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kProgram);
  if (const char* option = Kernel_FirstOption(argc, argv)) return Kernel_BadArgument(kProgram, option);
  if (argc < 4) return Kernel_UsageError(kProgram, "MID, DRAWING and OUT.PS are needed");
  char* end = nullptr;
  const long mid = std::strtol(argv[1], &end, 10);
  if (!*argv[1] || *end || mid <= 0) return Kernel_BadArgument(kProgram, argv[1]);
  // A sheet that could not be written is said before any work.
  if (!Kernel_OutputPath(kProgram.name, argv[3])) return kExitFailed;
  VekPrintCondition sheet{};
  std::string error;
  if (!VekPrnSheet_Defaults(mid, argv[2], &sheet, &error)) return Kernel_PrintError(kProgram.name, error);
  for (int i = 4; i < argc; ++i)
    if (!VekPrnSheet_SetField(&sheet, argv[i], &error)) return Kernel_UsageError(kProgram, error);
  if (!VekPrnSheet_Place(&sheet, &error)) return Kernel_PrintError(kProgram.name, error);
  if (!makeSheet(argv[3], &sheet))
    return Kernel_PrintPathError(kProgram.name, "write", argv[3], GetLastError());
  return 0;
}
