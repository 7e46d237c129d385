// Rounding, whole numbers in fields, path names, and dialog 2100.
#include "tools/frame/tool_helpers.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "tools/monitor/tests/monitor_fixture.h"
#include "tools/frame/std_sheet_dialog.h"

// Halves round away from zero: -2.5 at 0 decimals gives -3. 1.0049 becomes 100.49 and rounds to
// 1.0. The point (10, 0) lies 10/√2 = √50 from the diagonal. The coinciding points (1, 1) are
// expected to give |4 - 1| = 3.
TEST(ToolMath, RoundingPowersAndLineDistance) {
  struct Case { double in; int n; double out; };
  for (Case c : {Case{1.125, 2, 1.13}, Case{-1.125, 2, -1.13}, Case{2.5, 0, 3}, Case{-2.5, 0, -3}, Case{1.0049, 2, 1.0}}) {
    double v = c.in;
    Math_RoundDecimals(&v, c.n);
    EXPECT_DOUBLE_EQ(v, c.out) << c.in;
  }
  EXPECT_EQ(Math_Pow10(0), 1);
  EXPECT_EQ(Math_Pow10(6), 1000000);
  EXPECT_DOUBLE_EQ(Math_DegToRad(180), M_PI);
  EXPECT_NEAR(Math_PointLineDistance(0, 0, 10, 10, 10, 0), std::sqrt(50.0), 1e-9);
  EXPECT_NEAR(Math_PointLineDistance(1, 1, 1, 1, 5, 4), 3, 1e-12);
}

// "C:\DIR\B.TXT" is 12 characters and does not fit the 8-byte buffer, so the call gives 0. A null
// stream has no size to measure.
TEST(ToolPaths, ReplaceNameKeepsDriveAndFolderWithinTheBuffer) {
  char out[32];
  ASSERT_EQ(Path_ReplaceName("C:\\DIR\\表\\A.DRW", "B.TXT", out, sizeof out), 1);
  EXPECT_STREQ(out, "C:\\DIR\\表\\B.TXT");
  char tiny[8];
  EXPECT_EQ(Path_ReplaceName("C:\\DIR\\A.DRW", "B.TXT", tiny, sizeof tiny), 0);
  EXPECT_EQ(VekDos_OpenFileSize(nullptr), 0);
}

// mkstemp makes a unique file. A second delete of the same name must report 0.
TEST(ToolPaths, DeletingAFileSaysWhetherItWent) {
  char name[] = "/tmp/vek-delete-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(VekDos_DeleteFile(name), 1);
  EXPECT_NE(access(name, F_OK), 0);
  EXPECT_EQ(VekDos_DeleteFile(name), 0);  // already gone
  EXPECT_EQ(VekDos_DeleteFile(nullptr), 0);
}

namespace {

class StdSheetDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    montest::UseRoot();
    StdSheet_RegisterTemplate();
  }
};

// The control ids that Drive clicks. 0 skips size or orientation.
struct Choice {
  int size_id;  // 0: none
  int orientation_id;
  bool ok;
};

// Runs as the dialog hook. It clicks the size, then the orientation, then OK or Cancel.
void Drive(HWND dialog, int, void* context) {
  const Choice* c = static_cast<const Choice*>(context);
  if (c->size_id) Ui_ClickItem(dialog, c->size_id);
  if (c->orientation_id) Ui_ClickItem(dialog, c->orientation_id);
  Ui_ClickItem(dialog, c->ok ? IDOK : IDCANCEL);
}

}  // namespace

// The paper starts at kind 7, orientation 9 and number 9, so any field the dialog writes shows.
// Cancel sets kind 0 and leaves the 9s. OK with only an orientation also gives kind 0.
TEST_F(StdSheetDialog, ChoiceGoesIntoThePaperAndCancelLeavesKindZero) {
  struct Case { Choice choice; int kind, orientation, number; };
  for (const Case& c : {Case{{kStdSheetIdB0 + 4, 0, true}, 3, 2, 4}, Case{{kStdSheetIdA0 + 1, kStdSheetIdPortrait, true}, 2, 1, 1},
                        Case{{kStdSheetIdA0, 0, false}, 0, 9, 9}, Case{{0, kStdSheetIdPortrait, true}, 0, 1, 9}}) {
    VekPaperDesc paper{};
    paper.paper_kind = 7;
    paper.size.series.orientation = 9;
    paper.size.series.number = 9;
    // The hook takes a void pointer, so the const is cast away. Drive only reads the choice.
    Ui_SetDialogHook(Drive, const_cast<Choice*>(&c.choice));
    EXPECT_EQ(DialogBoxParamA(0, MAKEINTRESOURCEA(kStdSheetTemplate), 0, StdSheet_Proc, reinterpret_cast<LPARAM>(&paper)), 1);
    // Clearing the hook keeps later dialogs from being clicked through.
    Ui_SetDialogHook(nullptr, nullptr);
    EXPECT_EQ(paper.paper_kind, c.kind);
    EXPECT_EQ(paper.size.series.orientation, c.orientation);
    EXPECT_EQ(paper.size.series.number, c.number);
  }
}

// "abc" and an empty field both read 0, because strtol finds no digits. -42 comes back unchanged
// after being written.
TEST_F(StdSheetDialog, WholeNumbersInFields) {
  HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 20, 0, 0, 0, nullptr);
  HWND field = CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 100, 20, parent, static_cast<HMENU>(7), 0, nullptr);
  for (const char* text : {"abc", ""}) {
    SetWindowTextA(field, text);
    EXPECT_EQ(DlgEdit_ReadLong(parent, 7), 0) << text;
  }
  DlgEdit_WriteInt(parent, 7, -42);
  EXPECT_EQ(DlgEdit_ReadLong(parent, 7), -42);
  DestroyWindow(parent);
}
