// The selection lists of the manual dialogs: names padded "%-20s", numbers
// as item data, the current value selected or else the first entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exprn/manual/manual_names.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/tests/ui_test_env.h"
#include "tools/controls/dlg_helpers.h"

namespace {

// Builds a dialog from an in-memory template with one drop-down list, kList, so ManualList_Fill
// works on a real combo box.
class ManualList : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    user::DialogTemplateBuilder b;
    b.Style(WS_POPUP | WS_CAPTION).Rect(0, 0, 200, 100).Font(12, "ＭＳ ゴシック");
    b.AddItem(kDlgAtomComboBox, "", kList, CBS_DROPDOWNLIST, 10, 10, 120, 100);
    std::vector<BYTE> block = b.Build();
    dialog_ = CreateDialogIndirectParamA(0, block.data(), 0, nullptr, 0);
    ASSERT_NE(dialog_, 0u);
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    UiTest::TearDown();
  }
  struct Entry {
    std::string text;
    intptr_t number;
    bool operator==(const Entry&) const = default;
  };
  // Reads every entry in list order as its text and its item data; 64 chars holds a name padded to
  // 20.
  std::vector<Entry> Entries() {
    std::vector<Entry> out;
    const int n = static_cast<int>(SendDlgItemMessageA(dialog_, kList, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[64] = "";
      SendDlgItemMessageA(dialog_, kList, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      out.push_back({text, Dlg_ComboItemData(dialog_, kList, i)});
    }
    return out;
  }
  intptr_t Selected() {
    auto at = SendDlgItemMessageA(dialog_, kList, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives a negative index when nothing is selected, reported here as -1.
    return at < 0 ? -1 : Dlg_ComboItemData(dialog_, kList, static_cast<int>(at));
  }
  static constexpr int kList = 300;
  HWND dialog_ = 0;
};

TEST_F(ManualList, FontsEndWithRomAndTheCurrentValueIsSelected) {
  ManualList_Fill(dialog_, kList, FontName, 0, 99);
  const std::string pad(12, ' ');
  // Each name is padded to 20 by the "%-20s" form; ROM carries 99 as data, not its position 3.
  EXPECT_EQ(Entries(), (std::vector<Entry>{{"標準体  " + pad, 0}, {"明朝体  " + pad, 1}, {"高品位体" + pad, 2},
                                           {"ROM     " + pad, 99}}));
  EXPECT_EQ(Selected(), 99);
}

TEST_F(ManualList, AValueNotInTheListSelectsTheFirstEntry) {
  ManualList_Fill(dialog_, kList, LineTypeName, 0, 3);
  EXPECT_EQ(Entries().size(), 5u);
  EXPECT_EQ(Selected(), 3);
  // 9 is not a line type, so the first entry (data 0) is selected; the count staying 5 shows the
  // list was cleared before refilling.
  ManualList_Fill(dialog_, kList, LineTypeName, 0, 9);
  EXPECT_EQ(Entries().size(), 5u);  // filled anew, not added to
  EXPECT_EQ(Selected(), 0);
  // 7 is not a side, so the first entry is selected, and its data is 1.
  ManualList_Fill(dialog_, kList, SideName, 1, 7);
  EXPECT_EQ(Entries().size(), 4u);
  EXPECT_EQ(Selected(), 1);
}

}  // namespace
