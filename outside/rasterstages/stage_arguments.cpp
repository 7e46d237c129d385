/*
 * Shared start and end of a one-file stage's main: RastStage_OneFileArgument checks argv and, when
 * it returns false, leaves the code main returns; RastStage_Report prints the reason of a failure.
 */
#include "outside/rasterstages/stage_arguments.h"

#include "platform/kernel/text.h"

bool RastStage_OneFileArgument(int argc, char** argv, const KernelProgram& program, const char* needed,
                               int bad_arguments, int* exit_code) {
  if (argc == 2 && Kernel_IsHelpArgument(argv[1])) {
    *exit_code = Kernel_ShowUsage(program);
    return false;
  }
  if (const char* option = Kernel_FirstOption(argc, argv)) {
    Kernel_BadArgument(program, option);
    *exit_code = bad_arguments;
    return false;
  }
  if (argc != 2) {
    Kernel_UsageError(program, needed);
    *exit_code = bad_arguments;
    return false;
  }
  return true;
}

int RastStage_Report(const KernelProgram& program, int rc, const std::string& why) {
  // Zero prints nothing; when the CP932 reason cannot be converted to UTF-8, it is printed as it
  // stands.
  if (rc != 0) Kernel_PrintError(program.name, Kernel_Cp932ToUtf8(why).value_or(why));
  return rc;
}
