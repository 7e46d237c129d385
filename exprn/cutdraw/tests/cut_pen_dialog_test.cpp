// The pen dialog after a cut: pen boxes from the print sheet and the
// result, the print sheet written and the job sent, the device's states.
#include "exprn/cutdraw/cut_pen_dialog.h"

#include <cstring>

#include "drawlib/prog_dlg.h"
#include "exprn/cutdraw/cut_draw.h"
#include "exprn/cutdraw/cutdraw_ids.h"
#include "exprn/cutdraw/tests/cutpick_fixture.h"
#include "maker/settings/settings.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "tools/cut/cut_work_store.h"
#include "tools/devlink/testing/fake_dev_main.h"

using cutpicktest::Boxes;

namespace {

// Fixture for the pen dialog that follows a cut. Every test goes through CutC, so the pen dialog
// runs inside the modal hook while the cut dialog waits behind it.
class CutPenDialog : public cutpicktest::CutPickDialogTest {
 protected:
  void SetUp() override {
    CutPickDialogTest::SetUp();
    RegisterCut();
  }
  // Cuts by the circle C (only line 14, pen 1, inside) and runs the steps
  // in the pen dialog.
  void CutC(std::function<void(HWND)> steps, const char* drawing = "C:\\exprn\\CUTPICK.DRW") {
    HWND dialog = Open(kExPrnButtonCut, drawing);
    ASSERT_NE(dialog, 0u);
    // 円形 with clicks at (100,25) and (115,25) makes the circle C. One group must exist, or ｶｯﾄ終了
    // would show a box and no pen dialog would open.
    Press(dialog, kCutCircle);
    Click(100, 25);
    Click(115, 25);
    ASSERT_EQ(CutDraw_Store()->GroupCount(), 1);
    bool ran = false;
    // The hook is set before IDOK because the pen dialog is modal. ran proves that the steps
    // actually ran, and the cut dialog is gone once the pen dialog closes.
    InModal([&](HWND pen) {
      ran = true;
      steps(pen);
    });
    Press(dialog, IDOK);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(IsWindow(dialog));
  }
  // A device that keeps the order and takes it.
  static FakeDevMain::Script Keep(DevOrder* order) {
    // The fake device main program copies the whole order for later checks, replies 0 and returns
    // true, so the job is accepted.
    return [order](DevOrder* o) {
      *order = *o;
      o->print.reply = 0;
      return true;
    };
  }
  // Pen n is box kCutPenFirstBox + n - 1: pen 1 is 28101 and pen 10 is 28110.
  static bool Checked(HWND pen, int n) { return IsDlgButtonChecked(pen, kCutPenFirstBox + n - 1) == BST_CHECKED; }
  static bool Enabled(HWND pen, int id) { return IsWindowEnabled(GetDlgItem(pen, id)) != FALSE; }
  // Sends a device state over the status pipe, then pumps for 200 ms with a predicate that never
  // ends early, so the dialog has time to react.
  bool Report(int16_t state) {
    const bool ok = devlinktest::Report(DevLink_StatusPipeName(), devlinktest::Status(state));
    Ui_PumpUntil([](void*) { return false; }, nullptr, 200);
    return ok;
  }
};

TEST_F(CutPenDialog, UnsetPensAreDisabledAndUsedPensChecked) {
  CutC([](HWND pen) {
    EXPECT_TRUE(Enabled(pen, kCutPenFirstBox));
    EXPECT_TRUE(Checked(pen, 1));
    for (int n = 2; n <= 4; ++n) {
      EXPECT_TRUE(Enabled(pen, kCutPenFirstBox + n - 1)) << n;
      EXPECT_FALSE(Checked(pen, n)) << n;
    }
    for (int n = 5; n <= 10; ++n) EXPECT_FALSE(Enabled(pen, kCutPenFirstBox + n - 1)) << n;
  });
}

TEST_F(CutPenDialog, StartWithoutAPenShowsTheInformationBoxOnly) {
  CutC([](HWND pen) {
    // Clearing pen 1 leaves no pen checked, so 開始 gives the box and no job starts.
    ASSERT_TRUE(Ui_ClickItem(pen, kCutPenFirstBox));  // pen 1 off
    ASSERT_TRUE(Ui_ClickItem(pen, IDOK));
    Ui_Pump();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "VEKﾍﾟﾝが指示されていません。");
    EXPECT_EQ(Boxes()[0].title, "印刷 ﾒｯｾｰｼﾞ");
    EXPECT_EQ(CutPen_Drawing(), 0);
    EXPECT_EQ(ProgDlg_Window(), 0u);
  });
}

TEST_F(CutPenDialog, TheJobNamesTheFilesWrittenAndTheDeviceStatesAreFollowed) {
  DevOrder order{};
  FakeDevMain device(cutpicktest::kMid, Keep(&order));
  CutC([&](HWND pen) {
    // Index 2 is pen 3; with pen 1 already checked, the job carries pens 1 and 3.
    ASSERT_TRUE(Ui_ClickItem(pen, kCutPenFirstBox + 2));  // pen 3 too
    ASSERT_TRUE(Ui_ClickItem(pen, IDOK));
    Ui_Pump();
    // While the job runs every control is disabled, 閉じる included, so the steps must see the job
    // end before the hook can close the dialog.
    EXPECT_EQ(CutPen_Drawing(), 1);
    EXPECT_NE(ProgDlg_Window(), 0u);
    EXPECT_FALSE(Enabled(pen, IDOK));
    EXPECT_FALSE(Enabled(pen, IDCANCEL));
    EXPECT_FALSE(Enabled(pen, kCutPenFirstBox));
    // The print sheet (.PSC) and the cut drawing (.C01) sit beside the source drawing in C:\exprn.
    EXPECT_STREQ(order.print.sheet_path, "C:\\exprn\\CUTPICK.PSC");
    EXPECT_STREQ(order.print.drawing_path, "C:\\exprn\\CUTPICK.C01");

    // The print sheet is the sheet's but for byte 211 and the pen mask.
    VekPrintCondition written{};
    ASSERT_EQ(VekPrn_QueryPrintingSheet(order.print.sheet_path, &written), 1);
    VekPrintCondition want = sheet_.print;
    want.pen_select_mode = 1;
    // Pen n is bit n: pens 1 and 3 give 2 + 8 = 10, the low byte checked at 220. Byte 211 is
    // pen_select_mode, which is 1.
    const uint16_t mask = (1 << 1) | (1 << 3);
    std::memcpy(want.pen_use_bits, &mask, 2);
    EXPECT_EQ(std::memcmp(&written, &want, sizeof want), 0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&written);
    EXPECT_EQ(bytes[211], 1);
    EXPECT_EQ(bytes[220], 10);

    // State 5 keeps the job running and shows no box.
    ASSERT_TRUE(Report(5));  // still the target of the states
    EXPECT_TRUE(Boxes().empty());
    // State 9 is not a state the dialog handles: it shows a box naming it and the job keeps
    // running.
    ASSERT_TRUE(Report(9));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "VekDlg_PenConform NotFound state=9");
    EXPECT_EQ(CutPen_Drawing(), 1);
    // State 3 ends the job: the state returns to 0, the progress window closes, and 開始 and 閉じる are
    // enabled again.
    ASSERT_TRUE(Report(3));
    EXPECT_EQ(CutPen_Drawing(), 0);
    EXPECT_EQ(ProgDlg_Window(), 0u);
    EXPECT_TRUE(Enabled(pen, IDOK));
    EXPECT_TRUE(Enabled(pen, IDCANCEL));
    // The boxes come back as the result's pens set them.
    EXPECT_TRUE(Checked(pen, 1));
    // Pen 3 was checked by hand and is cleared again, because the boxes are reset from the
    // result's pens; focus moves to 閉じる.
    EXPECT_FALSE(Checked(pen, 3));
    EXPECT_EQ(GetFocus(), GetDlgItem(pen, IDCANCEL));
  });
}

TEST_F(CutPenDialog, WithoutTheDeviceMainProgramTheMadeUpEndBringsTheControlsBack) {
  CutC([&](HWND pen) {
    ASSERT_TRUE(Ui_ClickItem(pen, IDOK));
    // No device main program takes the job. The test pumps until the state drops to 0 or 5 s pass,
    // and no box may appear on the way.
    Ui_PumpUntil([](void*) { return CutPen_Drawing() == 0; }, nullptr, 5000);
    EXPECT_EQ(CutPen_Drawing(), 0);
    EXPECT_TRUE(Enabled(pen, IDOK));
    EXPECT_TRUE(Enabled(pen, kCutPenFirstBox));
    EXPECT_TRUE(Boxes().empty());
  });
}

TEST_F(CutPenDialog, ADrawingOnAFloppyWritesBothFilesIntoTheTemporaryFolder) {
  DevOrder order{};
  FakeDevMain device(cutpicktest::kMid, Keep(&order));
  CutC([&](HWND pen) {
    ASSERT_TRUE(Ui_ClickItem(pen, IDOK));
    Ui_Pump();
    ASSERT_TRUE(Report(3));
  }, "B:\\CUTPICK.DRW");
  // B: maps to dir_/floppy. Both written paths must start with the temporary folder and end in
  // .WF.
  char temp[MAX_PATH] = "";
  ASSERT_TRUE(VekIni_GetTmpDir(0, temp));
  const std::string folder = std::string(temp) + "\\";
  for (const char* path : {order.print.sheet_path, order.print.drawing_path}) {
    const std::string p = path;
    EXPECT_EQ(p.substr(0, folder.size()), folder) << p;
    EXPECT_EQ(p.substr(p.size() - 3), ".WF") << p;
  }
  // The very files written: the cut drawing and the print sheet.
  const DrawDbDrawing d = Load(order.print.drawing_path);
  EXPECT_GE(DrawDb_ElementCount(d), 2);
  VekPrintCondition written{};
  EXPECT_EQ(VekPrn_QueryPrintingSheet(order.print.sheet_path, &written), 1);
  EXPECT_EQ(written.pen_select_mode, 1);
  // Nothing is written beside the drawing on the floppy.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/floppy/CUTPICK.C01"));
}

}  // namespace
