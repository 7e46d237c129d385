// Combo entries chosen by their data, and the path helpers.
#include "tools/controls/ctl_lists.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/tests/ui_test_env.h"

namespace {

// Tests the combo- and list-box helpers on a dialog built from a template with a drop-down combo
// (id 10), a single-selection list (11) and a multiple-selection list (12), and tests the path
// helpers without a dialog. Each test gets a fresh dialog, which TearDown destroys.
class CtlLists : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    user::DialogTemplateBuilder b;
    b.Style(WS_POPUP | WS_CAPTION).Rect(0, 0, 200, 100).Font(9, "ＭＳ Ｐゴシック");
    b.AddItem(kDlgAtomComboBox, "", 10, CBS_DROPDOWNLIST, 10, 10, 120, 80);
    b.AddItem(kDlgAtomListBox, "", 11, 0, 10, 40, 120, 40);
    b.AddItem(kDlgAtomListBox, "", 12, LBS_MULTIPLESEL, 10, 60, 120, 40);
    std::vector<BYTE> block = b.Build();
    dialog_ = CreateDialogIndirectParamA(0, block.data(), 0, nullptr, 0);
    ASSERT_NE(dialog_, 0u);
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    UiTest::TearDown();
  }
  // The combo's current selection index, or -1 when nothing is selected.
  int Selected() { return static_cast<int>(SendDlgItemMessageA(dialog_, 10, CB_GETCURSEL, 0, 0)); }
  HWND dialog_ = 0;
};

TEST_F(CtlLists, EntriesAreChosenAndReadByTheirData) {
  EXPECT_EQ(Ctl_CbGetSelData(dialog_, 10), 0);  // nothing selected
  // The combo is unsorted, so the entries keep this order and data 20 sits at index 2.
  for (int data : {30, 10, 20}) ASSERT_EQ(Ctl_CbAddItem(dialog_, 10, data, "x"), 0);
  EXPECT_EQ(Ctl_CbSelectData(dialog_, 10, 20), 0);
  EXPECT_EQ(Ctl_CbGetSelData(dialog_, 10), 20);
  // A failed choice leaves index 0 selected, while the Or form below selects the fallback index 2
  // and still reports the miss.
  EXPECT_EQ(Ctl_CbSelectData(dialog_, 10, 99), kCtlNoSuchData);
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(Ctl_CbSelectDataOr(dialog_, 10, 99, 2), kCtlNoSuchData);
  EXPECT_EQ(Selected(), 2);
  Ctl_CbReset(dialog_, 10);
  EXPECT_EQ(Ctl_CbGetSelData(dialog_, 10), 0);
  EXPECT_EQ(Ctl_LbAddItem(dialog_, 11, 5, "a"), 0);
  EXPECT_EQ(SendDlgItemMessageA(dialog_, 11, LB_GETITEMDATA, 0, 0), 5);
  EXPECT_EQ(Ctl_LbReset(dialog_, 11), 0);
  EXPECT_EQ(SendDlgItemMessageA(dialog_, 11, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Ctl_LbAddItem(dialog_, 11, 6, "b"), 0);  // the list takes entries again
  EXPECT_EQ(SendDlgItemMessageA(dialog_, 11, LB_GETITEMDATA, 0, 0), 6);
  // Id 99 names no control in the dialog, so the add is refused.
  EXPECT_EQ(Ctl_CbAddItem(dialog_, 99, 1, "no control"), kCtlAddRefused);
}

TEST_F(CtlLists, ListEntriesAreChosenAndReadByTheirDataInBothSelectionKinds) {
  EXPECT_EQ(Ctl_LbGetSelData(dialog_, 11), 0);  // nothing selected
  for (int data : {30, 10, 20}) ASSERT_EQ(Ctl_LbAddItem(dialog_, 11, data, "x"), 0);
  // Adding entries selects none of them, so there is no data to read yet.
  EXPECT_EQ(Ctl_LbGetSelData(dialog_, 11), 0);
  EXPECT_EQ(Ctl_LbSelectData(dialog_, 11, 20), 0);
  EXPECT_EQ(Ctl_LbGetSelData(dialog_, 11), 20);
  EXPECT_EQ(Ctl_LbSelectData(dialog_, 11, 99), kCtlLbNoSuchData);
  // After the failed choice the first entry, data 30, is the one selected.
  EXPECT_EQ(SendDlgItemMessageA(dialog_, 11, LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Ctl_LbGetSelData(dialog_, 11), 30);

  // A multiple-selection list gets every entry with the data selected.
  for (int data : {7, 8, 7}) ASSERT_EQ(Ctl_LbAddItem(dialog_, 12, data, "y"), 0);
  EXPECT_EQ(Ctl_LbSelectData(dialog_, 12, 7), 0);
  // Both entries with data 7 are selected and the one with 8 is not.
  EXPECT_EQ(SendDlgItemMessageA(dialog_, 12, LB_GETSELCOUNT, 0, 0), 2);
  EXPECT_NE(SendDlgItemMessageA(dialog_, 12, LB_GETSEL, 2, 0), 0);
  EXPECT_EQ(Ctl_LbSelectData(dialog_, 99, 7), kCtlLbNoCount);
}

TEST(CtlPaths, NameAndExistence) {
  char out[16];
  EXPECT_EQ(Path_NameExt("C:\\DIR\\表.DRW", out, sizeof out), 0);
  EXPECT_STREQ(out, "表.DRW");
  // The name with its extension needs 20 bytes plus a terminator, more than the 16-byte buffer, so
  // the call fails with the same code as a null path.
  EXPECT_EQ(Path_NameExt("C:\\DIR\\A_VERY_LONG_NAME.DRW", out, sizeof out), -9229);
  EXPECT_EQ(Path_NameExt(nullptr, out, sizeof out), -9229);
  EXPECT_EQ(Path_Exists(nullptr), 0);
  EXPECT_EQ(Path_Exists("/"), 1);
  EXPECT_EQ(Path_Exists("/no/such/path"), 0);
}

}  // namespace
