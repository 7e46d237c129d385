// Running the system programs the converters stand on (pdfinfo, pdftoppm,
// the office suite) by absolute path, from an argv, never through a shell.
#pragma once

#include <string>
#include <vector>

enum : int {
  kNativeNotStarted = -1000,
  kNativeTimedOut = -1001,
};

// Runs the program and waits up to `seconds` (0: without a limit); a
// program still running then is killed. Its exit code, or a kNative* code.
// `output_path` (native) takes its standard output when given.
int Conv_RunNative(const std::string& program, const std::vector<std::string>& argv, unsigned seconds,
                   const std::string& output_path = std::string());

// The native form of a suite path that exists; empty when it does not.
std::string Conv_NativePath(const std::string& suite_path);
