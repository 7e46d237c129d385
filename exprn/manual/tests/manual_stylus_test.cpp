// The stylus move dialog on a placed drawing, against a scripted device:
// one session for the dialog's life, a move and an execute per 開始, and
// the present position following only the moves the device took.
#include "exprn/manual/manual_stylus.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "exprn/manual/tests/manual_dialog_fixture.h"
#include "tools/monitor/monitor.h"
#include "tools/monitor/wnd_mon.h"

using namespace manualtest;

namespace {

class ManualStylusDialog : public ManualDrawingTest {
 protected:
  HWND Open() { return OpenOn(2, kExPrnButtonStylus); }
  void Target(HWND dialog, const char* x, const char* y) {
    Type(dialog, kStylusTargetX, x);
    Type(dialog, kStylusTargetY, y);
  }
  std::pair<std::string, std::string> Present(HWND dialog) {
    return {Field(dialog, kStylusPresentX), Field(dialog, kStylusPresentY)};
  }
  static std::vector<std::pair<double, double>> Moves(FakeDevMain& devmain) {
    std::vector<std::pair<double, double>> out;
    for (const DevOrder& o : devmain.Seen())
      if (o.head.kind == kDevOrderManual && o.manual.sub_command == kDevManualMove) {
        double xy[2];
        std::memcpy(xy, o.bytes + 1026, sizeof xy);
        out.push_back({xy[0], xy[1]});
      }
    return out;
  }
};

using P = std::pair<std::string, std::string>;

TEST_F(ManualStylusDialog, MovesByADistanceAddUpAndTheSessionSpansTheDialog) {
  FakeDevMain devmain(exprntest::kMid, Device());
  HWND dialog = Open();
  ASSERT_NE(dialog, 0u);
  EXPECT_EQ(Present(dialog), P("0.0000", "0.0000"));
  Click(dialog, kStylusByDistance);
  EXPECT_EQ(Field(dialog, kStylusCaptionX), "DX");
  Target(dialog, "10", "-5");
  Click(dialog, IDOK);
  EXPECT_EQ(Present(dialog), P("10.0000", "-5.0000"));
  Target(dialog, "10", "-5");
  Click(dialog, IDOK);
  EXPECT_EQ(Present(dialog), P("20.0000", "-10.0000"));
  // Switching the mode empties the fields.
  Type(dialog, kStylusTargetX, "3");
  Click(dialog, kStylusToPosition);
  EXPECT_EQ(Field(dialog, kStylusTargetX), "");
  EXPECT_EQ(Field(dialog, kStylusCaptionY), " Y");
  // Enter in the Y field moves at once.
  Type(dialog, kStylusTargetX, "1.5");
  Type(dialog, kStylusTargetY, "2");
  SendMessageA(dialog, WM_CHAR, 13, 0);
  Ui_Pump();
  EXPECT_EQ(Present(dialog), P("1.5000", "2.0000"));
  Click(dialog, IDCANCEL);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(Operation(devmain), (std::vector<Step>{{4, -1}, {5, 50}, {5, 3}, {5, 4}, {5, 3}, {5, 4}, {5, 3},
                                                   {5, 4}, {5, 50}, {6, -1}}));
  EXPECT_EQ(Moves(devmain), (std::vector<std::pair<double, double>>{{10, -5}, {20, -10}, {1.5, 2}}));
  EXPECT_TRUE(exprntest::Boxes().empty());
}

// A pick with the focus on a target moves at once to where the picked
// point is drawn (snapped to the drawing's corner (200, 100), mapped by the
// placement); in mode 移動量 the mapped point is added to the position.
// With the focus moved on from a target to another control a pick moves
// nothing.
TEST_F(ManualStylusDialog, APickMovesAtOnceToThePickedPointOnTheDevice) {
  FakeDevMain devmain(exprntest::kMid, Device());
  HWND dialog = Open();
  ASSERT_NE(dialog, 0u);
  ASSERT_EQ(WndMon_SetPointer(2), 0);  // a snapping pointer
  auto pick = [&](int focus) {
    SetFocus(GetDlgItem(dialog, focus));
    Ui_Pump();
    int px = 0, py = 0;
    ASSERT_EQ(Mon_WorldToClient(WndMon_Get(), 199.8, 99.8, &px, &py), 0);
    SendMessageA(dialog, WM_MON_CLICK, 0, MAKELPARAM(px, py));
    Ui_Pump();
  };
  const auto corner = OnDevice(200, 100);
  pick(kStylusTargetX);
  Click(dialog, kStylusByDistance);
  pick(kStylusTargetY);
  SetFocus(GetDlgItem(dialog, kStylusTargetX));  // a target, then the radio
  pick(kStylusByDistance);
  const auto moves = Moves(devmain);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_NEAR(moves[0].first, corner.first, 1e-9);
  EXPECT_NEAR(moves[0].second, corner.second, 1e-9);
  EXPECT_NEAR(moves[1].first, 2 * corner.first, 1e-9);
  EXPECT_NEAR(moves[1].second, 2 * corner.second, 1e-9);
  char shown[32];
  std::snprintf(shown, sizeof shown, "%.4f", 2 * corner.first);
  EXPECT_EQ(Present(dialog).first, shown);
  EXPECT_TRUE(exprntest::Boxes().empty());
  Click(dialog, IDCANCEL);
}

// A move the device refuses leaves the position where the stylus is; a
// target that is no finite number moves nothing.
TEST_F(ManualStylusDialog, RefusedMovesAndUnreadableTargetsLeaveThePosition) {
  struct Case {
    int refused_sub;
    const char *x, *y;
    const char* box;
    size_t moves;
  } cases[] = {
      {kDevManualMove, "10", "20", "装置がｽﾀｲﾗｽ移動を受け付けませんでした", 1},
      {kDevManualExecute, "10", "20", "装置がｽﾀｲﾗｽ移動を受け付けませんでした", 1},
      {0, "inf", "20", "未設定項目があります", 0},
      {0, "10", "", "未設定項目があります", 0},
  };
  for (const Case& c : cases) {
    FakeDevMain devmain(exprntest::kMid, Device({{{kDevOrderManual, c.refused_sub}, 1}}));
    HWND dialog = Open();
    ASSERT_NE(dialog, 0u);
    exprntest::Boxes().clear();
    Target(dialog, c.x, c.y);
    Click(dialog, IDOK);
    EXPECT_EQ(Present(dialog), P("0.0000", "0.0000")) << c.x << " " << c.refused_sub;
    EXPECT_EQ(exprntest::Boxes(), std::vector<std::string>{c.box}) << c.x << " " << c.refused_sub;
    EXPECT_EQ(Moves(devmain).size(), c.moves);
    CloseWindow();
  }
}

// Offline at the opening: the box, the dialog ends, and no session is closed
// that was never opened.
TEST_F(ManualStylusDialog, AnOfflineOpeningEndsTheDialog) {
  FakeDevMain devmain(exprntest::kMid, Device({{{kDevOrderManualBegin, -1}, 1}}));
  HWND dialog = Open();
  Ui_Pump();
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(VekExPrn_OpenFunctionDialog(), 0u);
  EXPECT_EQ(exprntest::Boxes(), std::vector<std::string>{"ﾌﾟﾛｯﾀがｵﾌﾗｲﾝの為､実行できません"});
  EXPECT_EQ(Operation(devmain), (std::vector<Step>{{4, -1}}));
}

}  // namespace
