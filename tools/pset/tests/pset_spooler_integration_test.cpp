// The spooler's "用紙標定" button runs the real vekpset on its head job:
// the placement taken comes back into the job's save file, a cancelled run
// leaves it byte for byte, and the frame file goes either way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/user/window.h"
#include "toolframe/tests/spooler_tool_test.h"

namespace {

using tftest::WaitSeconds;
constexpr UINT kPaperToolCommand = 115;

template <typename T>
T SavedAt(const std::string& bytes, size_t offset) {
  T value{};
  if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

class PSetSpoolerIntegration : public tftest::SpoolerToolTest {
 protected:
  PSetSpoolerIntegration() : SpoolerToolTest("vekpset-spool", 102, {"vekpset"}) {}
  void SetUp() override {
    SpoolerToolTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Run("vekframe", {"drawing", dir_, "SAMPLE", "400", "300"}).code, 0);
  }
  // The spooler with a script for the tools it starts, and its two-sheet
  // job waiting (強制待機).
  void StartWithJob(const std::string& script) {
    StartSpooler(script);
    const std::string drawing = dir_ + "/SAMPLE.DRW";
    ThrowJob({drawing, drawing});
  }
  void PressPaperTool() { PressButton(kPaperToolCommand); }
  // Whether the main dialog takes the paper tool's button again, as it
  // does once the tool's end has come back (the controls stay greyed while
  // a tool works on the frame file).
  bool ButtonEnabled() const { return IsWindowEnabled(GetDlgItem(dialog_, kPaperToolCommand)) != FALSE; }
};

TEST_F(PSetSpoolerIntegration, ThePlacementTakenComesBackIntoTheJob) {
  StartWithJob("click=20006;digitize=300:100;digitize=150:300;click=1;ok");
  PressPaperTool();
  const size_t first = kNode, second = 2 * kNode + kSaveRecord;
  std::string after;
  ASSERT_TRUE(WaitSeconds(
      [&] {
        after = progrun::ReadFile(SaveFile());
        return after.size() == before_.size() && SavedAt<int16_t>(after, first + 1355) == 3;
      },
      60))
      << SpoolerErrors();
  EXPECT_NEAR(SavedAt<double>(after, first + 1720), 300, 1e-9);
  EXPECT_NEAR(SavedAt<double>(after, first + 1728), 100, 1e-9);
  EXPECT_NEAR(SavedAt<double>(after, first + 1736), M_PI / 2, 1e-9);
  EXPECT_NEAR(SavedAt<double>(after, first + 1744), 0.5, 1e-9);
  EXPECT_NEAR(SavedAt<double>(after, first + 1752), 0.5, 1e-9);
  EXPECT_EQ(after.substr(first + 1720, 42), after.substr(first + 1185, 42));  // committed
  EXPECT_EQ(after.substr(second + 1720, 171), before_.substr(second + 1720, 171));
  EXPECT_TRUE(WaitSeconds([&] { return !ToolRunning() && FrameFiles() == 0; }, 20));
  EXPECT_TRUE(WaitSeconds([&] { return ButtonEnabled(); }, 20));
}

TEST_F(PSetSpoolerIntegration, ACancelledRunLeavesTheJobAsItWas) {
  StartWithJob("click=20006;digitize=300:100;digitize=150:300;click=1;cancel");
  PressPaperTool();
  ASSERT_TRUE(WaitSeconds([&] { return FrameFiles() > 0 || ToolRunning(); }, 30));
  EXPECT_FALSE(ButtonEnabled());
  ASSERT_TRUE(WaitSeconds([&] { return !ToolRunning() && FrameFiles() == 0; }, 60));
  EXPECT_EQ(progrun::ReadFile(SaveFile()), before_);
  EXPECT_TRUE(WaitSeconds([&] { return ButtonEnabled(); }, 20));
}

}  // namespace
