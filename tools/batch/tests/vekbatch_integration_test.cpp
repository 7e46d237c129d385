// vekbatch as a program in a fresh suite root with the real manager: where
// its dialog stands on the screens the host lays out for.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "toolframe/tests/beside_monitor.h"
#include "toolframe/tests/program_root_test.h"

namespace {

using VekbatchIntegration = ProgramRootTest;

// The dialog stands right of the monitor without covering any of it, its
// controls inside the window, at 1280 x 1024 and 1024 x 768 alike.
TEST_F(VekbatchIntegration, TheDialogStandsBesideTheMonitorWithinTheWindow) {
  ASSERT_EQ(Run("vekframe", {"drawing", dir_, "B", "400", "300"}).code, 0);
  const progrun::Outcome made = Run("vekframe", {"new", dir_ + "/B.WF", "102", dir_ + "/B.DRW"});
  ASSERT_EQ(made.code, 0) << made.err;
  // The machine's line, the paper row's right end, the list, the lowest row.
  ExpectBesideMonitorOnScreens(dir_ + "/beside.png", {16201, 16215, 16217, 16205, 16212}, 16201, 16212,
                               [&](const std::string& script) { return Tool("vekbatch", dir_ + "/B.WF", script).out; });
}

}  // namespace
