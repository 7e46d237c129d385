// The pick dialog driven from the panel with real clicks on the monitor,
// against the real manager's request handler in-process.
#include "exprn/pickdraw/pick_draw.h"

#include "exprn/cutdraw/cut_pen_dialog.h"
#include "exprn/cutdraw/cutdraw_ids.h"
#include "exprn/cutdraw/tests/cutpick_fixture.h"
#include "exprn/pickdraw/pick_select.h"

using cutpicktest::Beeps;
using cutpicktest::Boxes;

namespace {

class PickDrawDialog : public cutpicktest::CutPickDialogTest {
 protected:
  void SetUp() override {
    CutPickDialogTest::SetUp();
    CutPickDlg_Register();
  }
  HWND OpenPick() {
    HWND dialog = Open(kExPrnButtonPick);
    EXPECT_NE(dialog, 0u);
    return dialog;
  }
  CutWorkStore* Store() { return Pick_State().store.get(); }
  int Groups() { return Store()->GroupCount(); }
  std::vector<int32_t> Picked() {
    std::vector<int32_t> out;
    for (int i = 1; i <= Store()->ElementCount(); ++i) out.push_back(Store()->Element(i));
    return out;
  }
};

// Line 16 and circle 17 are the only figures about (150, 40).
TEST_F(PickDrawDialog, CursorClicksOnOneSpotTakeOneElementAfterTheOther) {
  OpenPick();
  Click(150, 40);
  ASSERT_EQ(Groups(), 1);
  Click(150, 40);
  ASSERT_EQ(Groups(), 2);
  std::vector<int32_t> picked = Picked();
  std::sort(picked.begin(), picked.end());
  EXPECT_EQ(picked, (std::vector<int32_t>{16, 17}));
  EXPECT_EQ(Beeps(), 0);
  Click(150, 40);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Groups(), 2);
}

TEST_F(PickDrawDialog, NextCandidateReplacesThePickAndWraps) {
  HWND dialog = OpenPick();
  Press(dialog, kPickNext);  // no group yet: nothing
  Press(dialog, kPickBackSkip);
  EXPECT_EQ(Groups(), 0);
  EXPECT_EQ(Beeps(), 0);
  EXPECT_TRUE(Boxes().empty());

  Click(150, 40);
  ASSERT_EQ(Groups(), 1);
  const int32_t first = Picked()[0];
  Press(dialog, kPickNext);
  ASSERT_EQ(Groups(), 1);
  ASSERT_EQ(Picked().size(), 1u);
  const int32_t second = Picked()[0];
  EXPECT_NE(second, first);
  Press(dialog, kPickNext);
  EXPECT_EQ(Picked(), (std::vector<int32_t>{first}));
}

TEST_F(PickDrawDialog, LeavingThePolygonDropsTwoVerticesAndPicksThree) {
  HWND dialog = OpenPick();
  Press(dialog, kPickPolygon);
  Click(140, 30);
  Click(190, 30);
  Press(dialog, kPickRect);
  EXPECT_EQ(Groups(), 0);
  EXPECT_EQ(Store()->VertexCount(), 0);
  EXPECT_EQ(Beeps(), 0);

  Press(dialog, kPickPolygon);
  Click(140, 30);
  Click(190, 30);
  Click(165, 60);
  Press(dialog, kPickRect);
  ASSERT_EQ(Groups(), 1);
  EXPECT_EQ(Store()->Group(1).record_count, 3);
  EXPECT_EQ(Store()->VertexCount(), 0);
}

TEST_F(PickDrawDialog, RegionsAndTheirShapesAreTakenOnceAndNeverPicked) {
  HWND dialog = OpenPick();
  Press(dialog, kPickRect);
  Click(145, 35);
  Click(185, 55);
  ASSERT_EQ(Groups(), 1);
  std::vector<int32_t> picked = Picked();
  std::sort(picked.begin(), picked.end());
  EXPECT_EQ(picked, (std::vector<int32_t>{16, 17}));
  CutRegion rect;
  Store()->ReadRecord(1, 1, &rect);
  EXPECT_EQ(MonitorKind(rect.outline), 6);

  // A first corner and BackSkip: only the rubber band goes.
  Click(10, 10);
  EXPECT_TRUE(Mon_RubberActive(WndMon_Get()));
  Press(dialog, kPickBackSkip);
  EXPECT_FALSE(Mon_RubberActive(WndMon_Get()));
  EXPECT_EQ(Groups(), 1);

  // The cursor finds what the rectangle holds, and the rectangle's own
  // figure on its upper side: nothing to take.
  Press(dialog, kPickCursor);
  Click(150, 40);
  Click(170, 55);
  EXPECT_EQ(Beeps(), 2);
  EXPECT_EQ(Groups(), 1);
  EXPECT_EQ(Store()->ElementCount(), 2);

  // The same rectangle again: its every hit the first group holds, so it
  // takes nothing, beeps and leaves no group behind for BackSkip.
  Press(dialog, kPickRect);
  Click(145, 35);
  Click(185, 55);
  EXPECT_EQ(Beeps(), 3);
  EXPECT_EQ(Groups(), 1);
  EXPECT_EQ(Store()->ElementCount(), 2);

  Press(dialog, kPickBackSkip);
  EXPECT_EQ(Groups(), 0);
  EXPECT_EQ(MonitorKind(rect.outline), 0);
  Press(dialog, IDOK);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "図形を選択していません。");
  EXPECT_TRUE(IsWindow(dialog));
}

// A second group figure holds line 2 with line 14: with the group pointer
// 次候補 steps from the sample's group 20 to it, then wraps back.
TEST_F(PickDrawDialog, WithTheGroupPointerNextCandidateStepsThroughTheGroups) {
  DrawDbDrawing d;
  CutSample_Build(&d);
  DrawDbBytes group(4, 0);
  const int16_t kind = 13, layer = 1;
  std::memcpy(group.data(), &kind, 2);
  std::memcpy(group.data() + 2, &layer, 2);
  const std::string name = "SECOND          ";
  group.insert(group.end(), name.begin(), name.end());
  group.resize(60, 0);
  for (int32_t m : {2, 14}) group.insert(group.end(), reinterpret_cast<uint8_t*>(&m), reinterpret_cast<uint8_t*>(&m) + 4);
  ASSERT_EQ(DrawDb_Append(&d, group), 21);
  std::string error;
  ASSERT_TRUE(DrawDb_Save("C:\\exprn\\CUTPICK.DRW", d, &error)) << error;

  HWND dialog = OpenPick();
  ASSERT_EQ(WndMon_SetPointer(6), 0);
  ASSERT_EQ(WndMon_GetPointerKind(), 6);
  Click(20, 80);  // line 2 alone
  EXPECT_EQ(Picked(), (std::vector<int32_t>{20, 1, 2}));
  Press(dialog, kPickNext);
  EXPECT_EQ(Picked(), (std::vector<int32_t>{21, 2, 14}));
  Press(dialog, kPickNext);
  EXPECT_EQ(Picked(), (std::vector<int32_t>{20, 1, 2}));
  EXPECT_EQ(Groups(), 1);
}

TEST_F(PickDrawDialog, StartWithoutAPenShowsTheErrorBox) {
  HWND dialog = OpenPick();
  Press(dialog, kPickRect);
  Click(145, 35);
  Click(185, 55);  // line 16 (pen 1) and circle 17 (pen 2)
  ASSERT_EQ(Groups(), 1);
  bool ran = false;
  InModal([&ran](HWND pen) {
    ran = true;
    EXPECT_EQ(IsDlgButtonChecked(pen, kPickPenFirstBox), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(pen, kPickPenFirstBox + 1), static_cast<UINT>(BST_CHECKED));
    ASSERT_TRUE(Ui_ClickItem(pen, kPickPenFirstBox));
    ASSERT_TRUE(Ui_ClickItem(pen, kPickPenFirstBox + 1));
    ASSERT_TRUE(Ui_ClickItem(pen, IDOK));
    Ui_Pump();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "VEKﾍﾟﾝが指示されていません。");
    EXPECT_EQ(Boxes()[0].title, "印刷 エラー");
    EXPECT_EQ(CutPen_Drawing(), 0);
  });
  Press(dialog, IDOK);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(PickDrawDialog, PickedElementsAreHighlightedAndOthersNot) {
  HWND dialog = OpenPick();
  const TestPng before = Snapshot("pick-before.png");
  Press(dialog, kPickRect);
  Click(10, 10);
  Click(60, 40);
  ASSERT_EQ(Groups(), 1);
  const TestPng after = Snapshot("pick-rect.png");
  // Line 1 (0,20)-(70,20), picked whole: also where it leaves R. Text 10
  // (55..75, 32..36, its midpoint outside R) stays as it was, right of R.
  // The line is dashed: each stretch is probed along its length.
  for (double from : {1.0, 25.0, 61.0}) {
    int changed = 0;
    for (double x = from; x < from + 8; x += 0.5) changed += Changed(before, after, x, 20, 1);
    EXPECT_GT(changed, 0) << from;
  }
  for (double x : {64.0, 68.0, 72.0}) EXPECT_EQ(Changed(before, after, x, 34, 1), 0) << x;
}

}  // namespace
