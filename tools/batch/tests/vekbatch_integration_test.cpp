// vekbatch as a program in a fresh suite root with the real manager: where
// its dialog stands on the screens the host lays out for.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <iterator>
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
  const int controls[] = {16201, 16215, 16217, 16205, 16212};
  for (const char* screen : {"1280x1024", "1024x768"}) {
    SCOPED_TRACE(screen);
    const std::string png = dir_ + "/beside.png";
    std::string script = "snapshot=" + png;
    for (int id : controls) script += ";place=" + std::to_string(id);
    setenv("VEK_SCREEN", screen, 1);
    const std::string out = Tool("vekbatch", dir_ + "/B.WF", script + ";100").out;
    unsetenv("VEK_SCREEN");
    BesideMonitor measure;
    ASSERT_TRUE(MeasureBesideMonitor(png, out, {std::begin(controls), std::end(controls)}, 16201, 16212, &measure));
    ExpectBesideMonitor(measure);
  }
}

}  // namespace
