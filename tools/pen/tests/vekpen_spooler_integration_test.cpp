// The spooler's pen-group button runs the real pen tool on its head job: the
// rows set come back into the job's save file after OK, a cancelled run
// leaves the job as it was, and the frame file goes either way. Which tool
// runs follows the job's print sheet: pens from the drawing on a machine that
// answers pen widths give vekpenwd, sheets with their own print-condition
// files vekpenau.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/paths.h"
#include "toolframe/printsheet/sheet_record.h"
#include "toolframe/tests/spooler_tool_test.h"

namespace {

namespace fs = std::filesystem;
using tftest::WaitSeconds;
constexpr UINT kPenGroupCommand = 122;

class VekPenSpoolerIntegration : public tftest::SpoolerToolTest {
 protected:
  VekPenSpoolerIntegration() : SpoolerToolTest("vekpen-spool", 103, {"vekpen", "vekpenwd", "vekpenau"}) {}
  void SetUp() override {
    SpoolerToolTest::SetUp();
    if (HasFatalFailure()) return;
    fs::create_directories(root_ + "/data");
    ASSERT_EQ(Run("vekframe", {"pensample", root_ + "/data"}).code, 0);
  }
  // Throws PENS.DRW as a job of `sheets` sheets; with a sample frame named,
  // each sheet goes with that frame's first print sheet, as another
  // spooler hands on a sheet set up on its side.
  void StartWithJob(const std::string& script, int sheets = 2, const std::string& sheet_frame = "") {
    StartSpooler(script);
    std::string sheet = root_ + "/data/PENS.DRW";
    if (!sheet_frame.empty()) {
      const std::string print_sheet = dir_ + "/S1.PS";
      const progrun::Outcome made = Run("vekframe", {"printsheet", root_ + "/data/" + sheet_frame, "1", print_sheet});
      ASSERT_EQ(made.code, 0) << made.err;
      sheet += "=" + print_sheet;
    }
    ThrowJob(std::vector<std::string>(sheets, sheet));
  }
  void PressPenGroups() { PressButton(kPenGroupCommand); }
};

TEST_F(VekPenSpoolerIntegration, RowsSetAfterOkComeBackIntoTheJob) {
  StartWithJob("select=12001:#0;select=12003:0;select=12006:0;select=12009:1;click=12012;ok");
  PressPenGroups();
  const size_t groups = kNode + 2486;
  std::string after;
  ASSERT_TRUE(WaitSeconds(
      [&] {
        after = progrun::ReadFile(SaveFile());
        return after.size() == before_.size() && after[groups] == 1;
      },
      60))
      << SpoolerErrors();
  int16_t row[3];
  std::memcpy(row, after.data() + groups + 1, 6);
  EXPECT_EQ(row[0], 0);
  EXPECT_EQ(row[1], 0);
  EXPECT_EQ(row[2], 1);
  // The combined entry was the chosen one: the second sheet has the row too.
  EXPECT_EQ(after[2 * kNode + kSaveRecord + 2486], 1);
  EXPECT_TRUE(WaitSeconds([&] { return !ToolRunning() && FrameFiles() == 0; }, 20));
}

TEST_F(VekPenSpoolerIntegration, ACancelledRunLeavesTheJobAsItWas) {
  StartWithJob("select=12001:#0;select=12003:0;select=12006:0;select=12009:1;click=12012;cancel");
  PressPenGroups();
  ASSERT_TRUE(WaitSeconds([&] { return FrameFiles() > 0 || ToolRunning(); }, 30));
  ASSERT_TRUE(WaitSeconds([&] { return !ToolRunning() && FrameFiles() == 0; }, 60));
  EXPECT_EQ(progrun::ReadFile(SaveFile()), before_);
}

// Record 1623 = 1 (pens from the drawing) on machine 103, which answers pen
// widths: the line-width tool runs, its width list read from the drawing.
TEST_F(VekPenSpoolerIntegration, PensFromTheDrawingRunTheLineWidthTool) {
  const std::string widths = dir_ + "/w.txt";
  StartWithJob("dump=" + widths + ";ok", 2, "FPENWD.WF");
  PressPenGroups();
  ASSERT_TRUE(WaitSeconds([&] { return !progrun::ReadFile(widths).empty(); }, 60))
      << SpoolerErrors();
  EXPECT_NE(progrun::ReadFile(widths).find("12006[1]=   1 (0.13) \n"), std::string::npos)
      << progrun::ReadFile(widths);
  EXPECT_TRUE(WaitSeconds([&] { return !ToolRunning() && FrameFiles() == 0; }, 30));
}

// Multi-sheet kind 2 (record 2825) with a print-condition file beside the
// job's drawing: the tool for print-condition files gets the list, and OK
// puts the new colour into that .PSH. The job's drawing is the spooler's own
// copy, so the sample's .PSH goes beside that copy.
TEST_F(VekPenSpoolerIntegration, PrintConditionSheetsRunThePrintConditionTool) {
  StartWithJob("select=12004:1;color=0,128,0;click=12007;ok", 1, "FPENAU.WF");
  VekSheetRecord record;
  std::memcpy(&record, before_.data() + kNode, sizeof record);
  char drawing[MAX_PATH] = "";
  VekSheet_DrawingPath(&record, drawing, sizeof drawing);
  std::string windows_psh = drawing;
  windows_psh = windows_psh.substr(0, windows_psh.rfind('.')) + ".PSH";
  const std::string psh = Kernel_MapPath(windows_psh, PathMust::MayCreate).value_or("");
  ASSERT_TRUE(fs::copy_file(root_ + "/data/PENS.PSH", psh)) << drawing;
  PressPenGroups();
  ASSERT_TRUE(WaitSeconds([&] { return progrun::ReadFile(psh).find("PEN 1 0 128 0 0.25") != std::string::npos; }, 60))
      << progrun::ReadFile(psh) << SpoolerErrors();
  EXPECT_TRUE(WaitSeconds([&] { return !ToolRunning() && FrameFiles() == 0; }, 30));
}

}  // namespace
