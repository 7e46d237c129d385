// The long-sheet joining dialog opened from the panel: the computation from
// typed, read and clicked marks, 設定 and 取消, and what reaches the record.
#include "exprn/join/long_join.h"

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "exprn/join/tests/join_dialog_fixture.h"
#include "tools/devlink/dev_records.h"

using namespace jointest;

namespace {

class LongJoinDialog : public JoinDialogTest {
 protected:
  HWND OpenJoin() { return Open(kExPrnButtonLongSheet); }
  void TypeMarks(HWND dialog, const char* px, const char* py, const char* qx, const char* qy) {
    Type(dialog, kJoinOriginX, px);
    Type(dialog, kJoinOriginX + 1, py);
    Type(dialog, kJoinDirectionX, qx);
    Type(dialog, kJoinDirectionX + 1, qy);
  }
  std::vector<DevOrder> Readings(FakeDevMain& devmain, int kind) {
    std::vector<DevOrder> out;
    for (const DevOrder& o : devmain.Seen())
      if (o.head.kind == kind) out.push_back(o);
    return out;
  }
  bool SendPoint(FakeDevMain& devmain, double x, double y) {
    DevStatusMsg read{};
    read.kind = kDevStatusKind;
    read.state = kDevStateRead;
    read.code = kDevCodeCoordinate;
    read.read_x = x;
    read.read_y = y;
    const size_t before = devmain.Seen().size();
    if (!devmain.SendStatus(read)) return false;
    struct Wait {
      FakeDevMain* devmain;
      size_t before;
    } wait{&devmain, before};
    Ui_PumpUntil([](void* w) {
      auto* p = static_cast<Wait*>(w);
      return p->devmain->Seen().size() > p->before;
    }, &wait, 5000);
    Ui_Pump();
    return true;
  }
};

TEST_F(LongJoinDialog, TypedMarksComputeTheOriginAndTheRadioAloneDoesNotRecompute) {
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  HWND dialog = OpenJoin();
  ASSERT_NE(dialog, 0u);
  // No "150_leng" in the machine's ini.
  EXPECT_EQ(Field(dialog, kJoinDistance), "0.00");
  EXPECT_EQ(Field(dialog, kJoinResultX), "11.000");
  EXPECT_EQ(FocusId(), kJoinOriginX);
  EXPECT_EQ(Readings(devmain, kDevOrderCoordBegin).size(), 1u);

  Type(dialog, kJoinDistance, "10");
  TypeMarks(dialog, "100", "200", "100", "300");
  Press(dialog, kJoinAlongHorizontal);  // leaves the last field: computed with 図郭縦軸
  EXPECT_EQ(Field(dialog, kJoinResultX), "100.000");
  EXPECT_EQ(Field(dialog, kJoinResultY), "210.000");
  EXPECT_EQ(Field(dialog, kJoinResultAngle), "0.00000");
  Press(dialog, kJoinAlongHorizontal);
  EXPECT_EQ(Field(dialog, kJoinResultAngle), "0.00000");
  Type(dialog, kJoinOriginX, "100");
  Press(dialog, kJoinDirectionX);
  EXPECT_EQ(Field(dialog, kJoinResultAngle), "90.00000");
  EXPECT_TRUE(Boxes().empty());
  Press(dialog, IDCANCEL);
  EXPECT_EQ(Readings(devmain, kDevOrderCoordEnd).size(), 1u);
}

// 設定 writes the joining's fields and nothing else; the panel learns the
// frame file changed.
TEST_F(LongJoinDialog, ConfirmingWritesExactlyTheJoiningFields) {
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  const VekSheetRecord before = sheet_;
  HWND dialog = OpenJoin();
  ASSERT_NE(dialog, 0u);
  Type(dialog, kJoinDistance, "10");
  TypeMarks(dialog, "100", "200", "100", "300");
  Press(dialog, kJoinAlongHorizontal);
  Press(dialog, IDOK);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(VekExPrn_Changed(), 1);
  const auto* a = reinterpret_cast<const unsigned char*>(&before);
  const auto* b = reinterpret_cast<const unsigned char*>(&sheet_);
  std::set<size_t> changed;
  for (size_t i = 0; i < sizeof before; ++i)
    if (a[i] != b[i]) changed.insert(i);
  for (size_t i : changed) {
    const bool allowed = (i >= 1185 && i < 1225) || (i >= 1227 && i < 1357) || (i >= 1720 && i < 1760) ||
                         (i >= 1763 && i < 1891);
    EXPECT_TRUE(allowed) << "byte " << i;
  }
  EXPECT_EQ(+sheet_.print.x_offset, 100);
  EXPECT_EQ(+sheet_.print.y_offset, 210);
  EXPECT_NEAR(+sheet_.print.angle, M_PI / 2, 1e-12);
  EXPECT_EQ(+sheet_.print.committed_y_offset, 210);
  EXPECT_EQ(+sheet_.print.placement_kind, 5);
}

// The end messages the panel receives, recorded in front of its own
// procedure.
std::vector<WPARAM>& PanelEnds() {
  static std::vector<WPARAM> ends;
  return ends;
}
LONG_PTR g_panel_proc = 0;
LRESULT RecordPanelEnd(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == VekExPrnPanelMsg) PanelEnds().push_back(wp);
  return CallWindowProcA(reinterpret_cast<WNDPROC>(g_panel_proc), hwnd, msg, wp, lp);
}

// After a computation, 設定 ends with result 1 and the frame marked changed;
// 取消 ends with result 0, the record as it was and nothing changed.
TEST_F(LongJoinDialog, TheEndTellsThePanelWhetherTheRecordChanged) {
  const struct {
    int button;
    WPARAM end;
    int changed;
  } cases[] = {{IDOK, (1 << 16) | kLongJoinTemplate, 1}, {IDCANCEL, kLongJoinTemplate, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
    VekExPrn_ClearChanged();
    const VekSheetRecord before = sheet_;
    HWND dialog = OpenJoin();
    ASSERT_NE(dialog, 0u);
    PanelEnds().clear();
    g_panel_proc =
        SetWindowLongPtrA(window_->Panel(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordPanelEnd));
    Type(dialog, kJoinDistance, "10");
    TypeMarks(dialog, "100", "200", "100", "300");
    Press(dialog, kJoinAlongHorizontal);
    ASSERT_EQ(Field(dialog, kJoinResultY), "210.000");  // computed
    Press(dialog, c.button);
    EXPECT_FALSE(IsWindow(dialog));
    SetWindowLongPtrA(window_->Panel(), GWLP_WNDPROC, g_panel_proc);
    EXPECT_EQ(PanelEnds(), std::vector<WPARAM>{c.end});
    EXPECT_EQ(VekExPrn_Changed(), c.changed);
    if (!c.changed) {
      EXPECT_EQ(std::memcmp(&before, &sheet_, sizeof before), 0);
    }
    CloseWindow();
    sheet_ = before;
  }
}

TEST_F(LongJoinDialog, MissingCoincidingAndNonFiniteMarksShowTheMask) {
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  const VekSheetRecord before = sheet_;
  HWND dialog = OpenJoin();
  ASSERT_NE(dialog, 0u);
  Press(dialog, IDOK);
  Type(dialog, kJoinOriginX, "100");
  Type(dialog, kJoinOriginX + 1, "200");
  Press(dialog, IDOK);
  Type(dialog, kJoinDirectionX, "100");
  Type(dialog, kJoinDirectionX + 1, "200");
  Press(dialog, IDOK);
  // "nan" and "1e999" are no numbers: their fields count as empty.
  Type(dialog, kJoinDirectionX, "nan");
  Type(dialog, kJoinDirectionX + 1, "1e999");
  Press(dialog, IDOK);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "未入力項目があります [0]", "未入力項目があります [0x3]",
                         "同一点が入力されている為、計算できません", "同一点が入力されている為、計算できません",
                         "未入力項目があります [0xf]", "未入力項目があります [0x3]"}));
  EXPECT_TRUE(IsWindow(dialog));
  // A computed joining cancelled leaves the record as it was.
  Type(dialog, kJoinDirectionX, "100");
  Type(dialog, kJoinDirectionX + 1, "300");
  Press(dialog, IDCANCEL);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(VekExPrn_Changed(), 0);
  EXPECT_EQ(std::memcmp(&before, &sheet_, sizeof before), 0);
}

// Points read from the device fill the pair of the focus field and move the
// focus on; each is followed by the request for the next; with no focus
// field a point is ignored.
TEST_F(LongJoinDialog, DevicePointsFillThePairsAndMoveTheFocus) {
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  HWND dialog = OpenJoin();
  ASSERT_NE(dialog, 0u);
  Type(dialog, kJoinDistance, "10");
  Press(dialog, kJoinOriginX);
  ASSERT_TRUE(SendPoint(devmain, 100, 200));
  EXPECT_EQ(Field(dialog, kJoinOriginX), "100.000");
  EXPECT_EQ(Field(dialog, kJoinOriginX + 1), "200.000");
  EXPECT_EQ(FocusId(), kJoinDirectionX);
  ASSERT_TRUE(SendPoint(devmain, 100, 300));
  EXPECT_EQ(Field(dialog, kJoinDirectionX), "100.000");
  EXPECT_EQ(Field(dialog, kJoinDirectionX + 1), "300.000");
  EXPECT_EQ(FocusId(), IDOK);
  EXPECT_EQ(Field(dialog, kJoinResultY), "210.000");
  ASSERT_TRUE(SendPoint(devmain, 5, 5));
  EXPECT_EQ(Field(dialog, kJoinOriginX), "100.000");
  EXPECT_EQ(Readings(devmain, kDevOrderCoordNext).size(), 3u);
  Press(dialog, IDOK);
  EXPECT_EQ(+sheet_.print.y_offset, 210);
}

// A point read while the operator has left the point fields for the
// distance or a direction radio is ignored, as with no focus field.
TEST_F(LongJoinDialog, APointReadOutsideThePointFieldsIsIgnored) {
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  HWND dialog = OpenJoin();
  ASSERT_NE(dialog, 0u);
  for (int elsewhere : {kJoinDistance, kJoinAlongHorizontal}) {
    Press(dialog, kJoinOriginX);
    Press(dialog, elsewhere);
    ASSERT_TRUE(SendPoint(devmain, 100, 200));
    EXPECT_EQ(Field(dialog, kJoinOriginX), "") << elsewhere;
    EXPECT_EQ(Field(dialog, kJoinOriginX + 1), "") << elsewhere;
    EXPECT_EQ(FocusId(), elsewhere);
  }
  EXPECT_EQ(Readings(devmain, kDevOrderCoordNext).size(), 2u);
  Press(dialog, IDCANCEL);
}

TEST_F(LongJoinDialog, OfflineAtOpeningStillComputesTypedMarks) {
  FakeDevMain devmain(kMid, FakeDevMain::AnswerBy({{{kDevOrderCoordBegin, -1}, 1}}));
  HWND dialog = OpenJoin();
  ASSERT_NE(dialog, 0u);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"ﾌﾟﾛｯﾀがｵﾌﾗｲﾝの為､座標ﾘｰﾄﾞはできません"});
  TypeMarks(dialog, "100", "200", "100", "300");
  Press(dialog, IDOK);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(+sheet_.print.y_offset, 300 - 100);
  // No reading was started, so none is ended.
  EXPECT_TRUE(Readings(devmain, kDevOrderCoordEnd).empty());
}

// Enter runs 22005 -> 22006 -> 22007 -> 22008 -> 設定, which clears the
// focus field; then Enter in 22003 goes to 22005.
TEST_F(LongJoinDialog, TheEnterKeyWalksTheFields) {
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  HWND dialog = OpenJoin();
  ASSERT_NE(dialog, 0u);
  ASSERT_EQ(FocusId(), kJoinOriginX);
  for (int want : {kJoinOriginX + 1, kJoinDirectionX, kJoinDirectionX + 1, static_cast<int>(IDOK)}) {
    Enter(dialog);
    EXPECT_EQ(FocusId(), want);
  }
  SetFocus(GetDlgItem(dialog, kJoinDistance));
  Ui_Pump();
  Enter(dialog);
  EXPECT_EQ(FocusId(), kJoinOriginX);
}

}  // namespace

namespace {

// Both rows open their dialogs on a long sheet; each joining gets a block of
// its own, which the panel frees when the next one opens and when it closes
// (the sanitizer build sees a leak or a double free).
TEST_F(LongJoinDialog, BothRowsOpenTheirDialogsAndEachJoiningItsOwnBlock) {
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  HWND marks = Open(kExPrnButtonJoinMarks);
  ASSERT_NE(marks, 0u);
  char title[64] = {};
  GetWindowTextA(marks, title, sizeof title);
  EXPECT_STREQ(title, "接合ﾏｰｸ描画");
  Press(marks, IDCANCEL);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(Ui_ClickItem(window_->Panel(), kExPrnButtonLongSheet));
    Ui_Pump();
    HWND join = VekExPrn_OpenFunctionDialog();
    ASSERT_NE(join, 0u);
    GetWindowTextA(join, title, sizeof title);
    EXPECT_STREQ(title, "長尺シート接合");
    Type(join, kJoinOriginX, "1");
    Press(join, IDCANCEL);
  }
  ASSERT_TRUE(Ui_ClickItem(window_->Panel(), kExPrnButtonLongSheet));
  Ui_Pump();
  EXPECT_NE(VekExPrn_OpenFunctionDialog(), 0u);
  CloseWindow();
  EXPECT_EQ(VekExPrn_Changed(), 0);
}

}  // namespace

namespace {

// The monitor shows the machine's frame in device millimetres: a click is
// a device point, taken as it is (no snapping) into the focus field's pair.
TEST_F(LongJoinDialog, MonitorClicksFillThePairsAndCompute) {
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  HWND dialog = OpenJoin();
  ASSERT_NE(dialog, 0u);
  Click(100, 200);
  EXPECT_NEAR(std::stod(Field(dialog, kJoinOriginX)), 100, 2);
  EXPECT_NEAR(std::stod(Field(dialog, kJoinOriginX + 1)), 200, 2);
  EXPECT_EQ(FocusId(), kJoinDirectionX);
  Click(100, 300);
  EXPECT_NEAR(std::stod(Field(dialog, kJoinDirectionX + 1)), 300, 2);
  EXPECT_EQ(FocusId(), static_cast<int>(IDOK));
  EXPECT_EQ(Field(dialog, kJoinResultX), Field(dialog, kJoinOriginX));
  // With no focus field a click does nothing.
  const std::string before = Field(dialog, kJoinOriginX);
  Click(500, 500);
  EXPECT_EQ(Field(dialog, kJoinOriginX), before);
  Press(dialog, IDCANCEL);
}

}  // namespace
