// The command-line manners the four engine mains share: usage, a wrong
// argument refused by name, the reason of a failed run on standard error.
#pragma once

#include <functional>
#include <string>

#include "platform/kernel/codepage.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"

// Runs `run` with the arguments after the program name when there are
// min_args to max_args of them; its exit code.
inline int Engine_Main(const KernelProgram& program, int argc, char** argv, int min_args, int max_args,
                       const std::function<int(char** args, int count, std::string* why)>& run) {
  Kernel_InitProcess(argc, argv);
  // Its windows (a message box included) show on the operator's display.
  UiX11_Install();
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(program);
  if (const char* option = Kernel_FirstOption(argc, argv)) return Kernel_BadArgument(program, option);
  if (argc - 1 < min_args) return Kernel_UsageError(program, "too few arguments");
  if (argc - 1 > max_args) return Kernel_BadArgument(program, argv[max_args + 1]);
  std::string why;
  const int code = run(argv + 1, argc - 1, &why);
  // The reason names the paths as given, in the suite's text.
  if (code != 0) Kernel_PrintError(program.name, Kernel_CodePageToUtf8(932, why, nullptr).value_or(why));
  return code;
}
