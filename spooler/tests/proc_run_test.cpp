#include "spooler/proc_run.h"

#include <gtest/gtest.h>

namespace {

// Runs the kernel's test child from the program folder; it exits with the
// code given as its last argument.
TEST(VekProcRunIntegration, RunsCommandLinesAndGivesExitCodes) {
  struct Case {
    const char* command;
    int wait;
    int result;
    int exit_code;
  } cases[] = {
      {"KERNELTEST-CHILD.EXE \"a b\" 7", 1, 0, 7},
      {"C:\\ANY\\kerneltest-child.exe -1", 1, 0, -1},
      {"kerneltest-child 9", 0, 0, 0},  // no wait: 0 as the exit code
      {"NO-SUCH-PROGRAM.EXE", 1, -9447, 0},
      {"", 1, -9446, 0},
  };
  for (const auto& c : cases) {
    int code = 1234;
    EXPECT_EQ(VekProc_RunCommand(c.command, c.wait, &code), c.result) << c.command;
    EXPECT_EQ(code, c.exit_code) << c.command;
  }
  EXPECT_EQ(VekProc_RunCommand(nullptr, 1, nullptr), -9446);
}

}  // namespace
