// Dialog and list helpers: kind lists, the walk by kind, edit numbers, the
// stocker list and the information box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/devdef/device_def.h"
#include "exprn/dlg_helpers.h"
#include "exprn/sheet_kinds.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "toolframe/printsheet/sheet_links.h"
#include "toolframe/printsheet/sheet_record.h"
#include "toolframe/tests/ui_test_env.h"

namespace {

// Fills the list with 0x7777 before copying the input, so any slot Normalize leaves unwritten
// shows up in the result. The output ends at the first -1, or after 20 entries if none is found.
std::vector<int32_t> Normalized(std::vector<int32_t> in) {
  int32_t list[kSheetKindListSize];
  std::fill(list, list + kSheetKindListSize, 0x7777);
  std::copy(in.begin(), in.end(), list);
  SheetKinds_Normalize(list);
  std::vector<int32_t> out;
  for (int i = 0; i < kSheetKindListSize; ++i) {
    out.push_back(list[i]);
    if (list[i] == -1) break;
  }
  return out;
}

TEST(SheetKinds, NormalizeExpandsEveryKindWithinTheList) {
  EXPECT_EQ(Normalized({12, -2, -1}), (std::vector<int32_t>{12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, -1}));
  // Two "every kind" entries need 22 kinds: the list keeps 19 and its end.
  std::vector<int32_t> two = Normalized({-2, -2, -1});
  ASSERT_EQ(two.size(), 20u);
  EXPECT_EQ(two[11], 1);
  EXPECT_EQ(two[18], 8);
  EXPECT_EQ(two[19], -1);
  EXPECT_EQ(Normalized({-3, 1, 12, -1}), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, -1}));
}

// The blocks' kinds are 1, 1, 3, 1. Excluding kind 1 from block 0 skips block 1 and stops at block
// 2. From block 2, block 3 is skipped and the cursor becomes null. With -2, any kind matches, so
// the cursor moves to block 1.
TEST(SheetKinds, NextOfKindsSkipsTheKindsLeftOut) {
  std::vector<VekSheetRecord> block(4);
  std::memset(block.data(), 0, sizeof(VekSheetRecord) * block.size());
  const int kinds[] = {1, 1, 3, 1};
  for (int i = 0; i < 4; ++i) block[i].print.output_code = static_cast<uint16_t>(kinds[i]);
  VekSheet_LinkBlock(block.data(), 4);
  VekSheetRecord* cursor = &block[0];
  SheetList_NextOfKinds(&cursor, -3, 1, -1);
  EXPECT_EQ(cursor, &block[2]);
  SheetList_NextOfKinds(&cursor, -3, 1, -1);
  EXPECT_EQ(cursor, nullptr);
  cursor = &block[0];
  SheetList_NextOfKinds(&cursor, -2, -1);
  EXPECT_EQ(cursor, &block[1]);
  VekSheet_UnlinkBlock(block.data());
}

// Each test gets a fresh dialog with edits 100..102, stacked 12 units apart, and a drop-down list
// 200. The dialog is destroyed before the base environment is torn down.
class DlgHelpers : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    user::DialogTemplateBuilder b;
    b.Style(WS_POPUP | WS_CAPTION).Rect(0, 0, 300, 200).Font(9, "ＭＳ Ｐゴシック");
    for (int id = 100; id < 103; ++id) b.AddItem(kDlgAtomEdit, "", id, WS_TABSTOP, 10, 12 * (id - 99), 80, 10);
    b.AddItem(kDlgAtomComboBox, "", 200, CBS_DROPDOWNLIST, 100, 10, 120, 100);
    std::vector<BYTE> block = b.Build();
    dialog_ = CreateDialogIndirectParamA(0, block.data(), 0, nullptr, 0);
    ASSERT_NE(dialog_, 0u);
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    UiTest::TearDown();
  }
  HWND dialog_ = 0;
};

// Field 100 is disabled, so its "1.5" is never read and values[0] stays 7. With 101 empty, the
// result is 0 and values[1] keeps 8. Once 101 and 102 hold numbers, the result is 1 and both are
// stored.
TEST_F(DlgHelpers, EditDoublesSkipDisabledFieldsAndStopAtEmptyOnes) {
  double values[3] = {7, 8, 9};
  EnableWindow(GetDlgItem(dialog_, 100), FALSE);
  SetDlgItemTextA(dialog_, 100, "1.5");
  SetDlgItemTextA(dialog_, 101, "");
  EXPECT_EQ(Dlg_GetEditDoubles(dialog_, 100, 2, values), 0);
  EXPECT_EQ(values[0], 7);
  EXPECT_EQ(values[1], 8);
  SetDlgItemTextA(dialog_, 101, "-2.25");
  SetDlgItemTextA(dialog_, 102, "3");
  EXPECT_EQ(Dlg_GetEditDoubles(dialog_, 100, 3, values), 1);
  EXPECT_EQ(values[0], 7);
  EXPECT_EQ(values[1], -2.25);
  EXPECT_EQ(values[2], 3);
}

// Each text is either not finite, overflows to infinity ("1e999"), or is not a number, and each
// must leave the 4.5 already in place.
TEST_F(DlgHelpers, EditDoublesLeaveNumbersThatAreNotFinite) {
  for (const char* text : {"nan", "-NAN", "inf", "-Infinity", "1e999", "abc"}) {
    double values[1] = {4.5};
    SetDlgItemTextA(dialog_, 100, text);
    Dlg_GetEditDoubles(dialog_, 100, 1, values);
    EXPECT_EQ(values[0], 4.5) << text;
  }
}

// The device definition sits at byte 134 of a 3210-byte record and has 4 pens. Stocker 7 has no
// entry, so entry 0 is selected. With the final argument 1, an extra first entry makes 5, stocker
// 3 is selected by its item data, and entry 3 must be padded with 18 spaces. A device of class 2
// gives 0 and leaves the list empty.
TEST_F(DlgHelpers, PenListSelectsTheStockerOrTheFirstEntry) {
  std::vector<uint8_t> record(3210, 0);
  VekDeviceDef device{};
  device.common.model_code = 50;
  device.common.device_class = 1;
  device.pen.pen_count = 4;
  std::memcpy(record.data() + 134, &device, sizeof device);
  ASSERT_EQ(PenList_Fill(dialog_, 7, record.data(), 200, 0), 1);
  EXPECT_EQ(SendDlgItemMessageA(dialog_, 200, CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(SendDlgItemMessageA(dialog_, 200, CB_GETCURSEL, 0, 0), 0);
  ASSERT_EQ(PenList_Fill(dialog_, 3, record.data(), 200, 1), 1);
  EXPECT_EQ(SendDlgItemMessageA(dialog_, 200, CB_GETCOUNT, 0, 0), 5);  // "描画なし" first
  EXPECT_EQ(Dlg_ComboItemData(dialog_, 200, SendDlgItemMessageA(dialog_, 200, CB_GETCURSEL, 0, 0)), 3);
  char text[64] = "";
  SendDlgItemMessageA(dialog_, 200, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::string(text), "３" + std::string(18, ' '));

  device.common.device_class = 2;
  std::memcpy(record.data() + 134, &device, sizeof device);
  EXPECT_EQ(PenList_Fill(dialog_, 1, record.data(), 200, 1), 0);
  EXPECT_EQ(SendDlgItemMessageA(dialog_, 200, CB_GETCOUNT, 0, 0), 0);
}

struct Shown {
  std::string text, caption;
  UINT type = 0;
};
Shown g_shown;

// Records what would have been shown and answers IDOK without opening a box.
int Respond(HWND, const char* text, const char* caption, UINT type) {
  g_shown = {text, caption, type};
  return IDOK;
}

TEST_F(DlgHelpers, InfoBoxShowsItsTextVerbatim) {
  Ui_SetMsgBoxResponder(Respond);
  // The text contains format directives, so the box must show them literally rather than expand
  // them.
  EXPECT_EQ(Msg_PrintInfo(dialog_, "100%s%n"), IDOK);
  Ui_SetMsgBoxResponder(nullptr);
  EXPECT_EQ(g_shown.text, "100%s%n");
  EXPECT_EQ(g_shown.caption, "印刷 ﾒｯｾｰｼﾞ");
  EXPECT_TRUE(g_shown.type & MB_ICONINFORMATION);
}

}  // namespace
