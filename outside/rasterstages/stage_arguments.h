// The start and end every one-file raster stage's main shares, so that the
// stages answer --help, refuse options and report a failure alike.
#pragma once

#include <string>

#include "platform/kernel/program_usage.h"

// --help alone shows the usage, an option is refused by name, and exactly
// one file must follow (`needed` says which kind when it does not). False
// means main returns *exit_code: 0 after the usage, bad_arguments else.
bool RastStage_OneFileArgument(int argc, char** argv, const KernelProgram& program, const char* needed,
                               int bad_arguments, int* exit_code);

// Says why (CP932) on standard error when rc is a failure; returns rc.
int RastStage_Report(const KernelProgram& program, int rc, const std::string& why);
