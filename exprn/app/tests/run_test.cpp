/*
 * Runs the tool's start and end calls on frames written in the fixture's root. A frame whose first
 * drawing is missing opens with the label in the sheet list yet is written back unchanged. A frame
 * whose only record has no machine gives no list.
 */
#include "exprn/app/exprn_run.h"

#include "exprn/app/info_file.h"
#include "exprn/app/tests/exprn_fixture.h"
#include "platform/kernel/tests/program_run.h"
#include "tools/frame/frame_file.h"

using exprntest::ExPrnWindowTest;

namespace {

class ExPrnRun : public ExPrnWindowTest {};

TEST_F(ExPrnRun, AMissingFirstDrawingIsLabelledInTheListAndWrittenBackByItsName) {
  sheets_[0] = exprntest::Sheet("C:\\exprn\\GONE.DRW", "JOBNAME", 3);
  sheets_[1] = exprntest::Sheet("C:\\exprn\\PLAIN.DRW", "PLAIN", 1);
  ASSERT_EQ(FrameExeFile_Write("C:\\exprn\\R.WF", sheets_, 2), 1);
  const std::string before = progrun::ReadFile(dir_ + "/exprn/R.WF");
  VekSheetRecord* head = nullptr;
  int count = 0;
  // A 0 return with a count of 2 means the list was read and a window may be built over it.
  ASSERT_EQ(VekExPrn_Init("C:\\exprn\\R.WF", &head, &count), 0);
  ASSERT_EQ(count, 2);
  {
    VekFrameExPrnWindow window(head, count);
    HWND combo = GetDlgItem(window.SheetList(), kExPrnSheetCombo);
    char shown[64] = {};
    SendMessageA(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(shown));
    EXPECT_STREQ(shown, kInfoFileNoSheetLabel);
    SendMessageA(window.Panel(), WM_CLOSE, 0, 0);
  }
  // Ending with 1 rewrites the frame and frees the list; the file still matches its old bytes.
  EXPECT_EQ(VekExPrn_Term(1, &head), 1);
  EXPECT_EQ(head, nullptr);
  EXPECT_EQ(progrun::ReadFile(dir_ + "/exprn/R.WF"), before);
}

TEST_F(ExPrnRun, ARecordWithoutAMachineRunsNothing) {
  VekSheetRecord blank;
  std::memset(&blank, 0, sizeof blank);
  ASSERT_EQ(FrameExeFile_Write("C:\\exprn\\B.WF", &blank, 1), 1);
  VekSheetRecord* head = nullptr;
  int count = 0;
  // An all-zero record has no machine, so the call returns 1 and hands back no list and a count of
  // 0.
  EXPECT_EQ(VekExPrn_Init("C:\\exprn\\B.WF", &head, &count), 1);
  EXPECT_EQ(head, nullptr);
  EXPECT_EQ(count, 0);
}

}  // namespace
