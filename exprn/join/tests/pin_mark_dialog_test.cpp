// The joining marks dialog opened from the panel on a long sheet: its
// settings, the side chosen by a click, the preview and what 開始 sends.
#include "exprn/join/pin_mark.h"
#include "exprn/join/pin_mark_draw.h"

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "exprn/join/tests/join_dialog_fixture.h"
#include "exprn/manual/manual_core.h"
#include "exprn/manual/manual_element.h"
#include "exprn/manual/tests/device_link_test.h"

using namespace jointest;

namespace {

using ordertest::Steps;
using Step = std::pair<int, int>;

// Side turns the combo's zero-based selection into a side number from 1, so a combo with no
// selection (CB_ERR, -1) gives 0.
class PinMarkDialog : public JoinDialogTest {
 protected:
  HWND OpenMarks() { return Open(kExPrnButtonJoinMarks); }
  std::string Ini() {
    std::ifstream in(dir_ + "/ini/VEK102.INI", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  int Side(HWND dialog) { return static_cast<int>(SendDlgItemMessageA(dialog, kPinMarkSideList, CB_GETCURSEL, 0, 0)) + 1; }
};

// The defaults are type 1, side 2, size and distance 10.0, and stockers 1 and 8. Cancel still
// saves them.
TEST_F(PinMarkDialog, WithoutSettingsTheDefaultsShowAndCancelWritesTheSixKeys) {
  HWND dialog = OpenMarks();
  ASSERT_NE(dialog, 0u);
  EXPECT_EQ(IsDlgButtonChecked(dialog, kPinMarkType1), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(Side(dialog), 2);  // 右
  EXPECT_EQ(Field(dialog, kPinMarkSize), "10.0");
  EXPECT_EQ(Field(dialog, kPinMarkDistance), "10.0");
  EXPECT_EQ(ManualCore_SelectedData(dialog, kPinMarkStocker, -1), 1);
  EXPECT_EQ(ManualCore_SelectedData(dialog, kPinMarkDotStocker, -1), 8);
  Press(dialog, IDCANCEL);
  EXPECT_FALSE(IsWindow(dialog));
  const std::string ini = Ini();
  // Each search starts where the previous key was found, so the six keys must appear in this
  // order.
  size_t at = 0;
  for (const char* key : {"150_no=1", "150_dir=2", "150_size=10.000000", "150_leng=10.000000", "150_m_stocker=1",
                          "150_h_stocker=8"}) {
    const size_t found = ini.find(key, at);
    ASSERT_NE(found, std::string::npos) << key << " in\n" << ini;
    at = found;
  }
}

// The diagonals split the frame: a click chooses the side of its triangle
// and the list follows; the centre lies on both diagonals: 上.
TEST_F(PinMarkDialog, AClickOnTheMonitorChoosesTheSide) {
  HWND dialog = OpenMarks();
  ASSERT_NE(dialog, 0u);
  // The preview slots are captured here so the test can show that clicks change only the side and
  // do not redraw the slots.
  const std::vector<int32_t> before(PinMark_OpenSlots(), PinMark_OpenSlots() + kPinMarkSlots);
  const struct {
    double x, y;
    int side;
  } clicks[] = {{200, 10, 3}, {390, 50, 2}, {10, 50, 1}, {200, 90, 4}};
  for (const auto& c : clicks) {
    Click(c.x, c.y);
    EXPECT_EQ(Side(dialog), c.side) << c.x << "," << c.y;
  }
  EXPECT_EQ(std::vector<int32_t>(PinMark_OpenSlots(), PinMark_OpenSlots() + kPinMarkSlots), before);
  Press(dialog, IDCANCEL);
  EXPECT_NE(Ini().find("150_dir=4"), std::string::npos);
}

// Type 1 fills the circle and stroke slots (dots are never written); type 2
// rewrites the same slots, its strokes twice each.
TEST_F(PinMarkDialog, ThePreviewSlots) {
  HWND dialog = OpenMarks();
  ASSERT_NE(dialog, 0u);
  const int32_t* slots = PinMark_OpenSlots();
  ASSERT_NE(slots, nullptr);
  const std::vector<int32_t> first(slots, slots + kPinMarkSlots);
  // In the type 1 preview, slots 0 to 9 are filled and slots 10 and 11 are -1.
  for (int i = 0; i < 10; ++i) EXPECT_GT(first[i], 0) << i;
  EXPECT_EQ(first[10], -1);
  EXPECT_EQ(first[11], -1);
  Press(dialog, kPinMarkType2);
  // After switching to type 2, the slot values must be identical to those of type 1.
  EXPECT_EQ(std::vector<int32_t>(slots, slots + kPinMarkSlots), first);
  Press(dialog, IDCANCEL);
}

TEST_F(PinMarkDialog, StartDrawsTheMarksWithTheMonitorsAttributesAndCloses) {
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  HWND dialog = OpenMarks();
  ASSERT_NE(dialog, 0u);
  Press(dialog, IDOK);
  EXPECT_FALSE(IsWindow(dialog));
  const std::vector<Step> steps = Steps(devmain);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.front(), Step(4, -1));
  EXPECT_EQ(steps.back(), Step(6, -1));
  // The expected count is 53 steps: the open, the mark pen, ten elements of four steps, the dot
  // pen, two point elements of four steps, the closing switch and the end.
  EXPECT_EQ(steps.size(), 1u + 1 + 10 * 4 + 1 + 2 * 4 + 1 + 1);
  for (const DevOrder& o : devmain.Seen())
    if (FakeDevMain::SubCode(o) == kDevManualElement) {
      ManualElement e;
      std::memcpy(&e, o.manual.element, sizeof e);
      EXPECT_GT(e.attribute, 0) << e.kind;
    }
  EXPECT_TRUE(Boxes().empty());
}

// A size of 0.05 is below a tenth, so the dialog closes without sending any order to the device.
TEST_F(PinMarkDialog, ASizeBelowATenthSendsNothingAndCloses) {
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  HWND dialog = OpenMarks();
  ASSERT_NE(dialog, 0u);
  Type(dialog, kPinMarkSize, "0.05");
  Press(dialog, IDOK);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_TRUE(devmain.Seen().empty());
}

// Enter moves the focus from size to distance and then to the OK button, rather than confirming
// the dialog.
TEST_F(PinMarkDialog, EnterMovesFromSizeToDistanceToStart) {
  HWND dialog = OpenMarks();
  ASSERT_NE(dialog, 0u);
  SetFocus(GetDlgItem(dialog, kPinMarkSize));
  Ui_Pump();
  Enter(dialog);
  EXPECT_EQ(FocusId(), kPinMarkDistance);
  Enter(dialog);
  EXPECT_EQ(FocusId(), static_cast<int>(IDOK));
  Press(dialog, IDCANCEL);
}

}  // namespace
