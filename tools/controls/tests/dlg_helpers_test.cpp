// Dialog helpers: edit numbers, the stocker list and the information box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/devdef/device_def.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "toolframe/tests/ui_test_env.h"
#include "tools/controls/dlg_helpers.h"

namespace {

// Tests dialog helpers on a template dialog with three edit fields stacked one below the other
// (ids 100 to 102) and a drop-down combo (id 200) that the stocker list fills. The message-box
// test installs a responder, so no box is shown.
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

TEST_F(DlgHelpers, EditDoublesSkipDisabledFieldsAndStopAtEmptyOnes) {
  double values[3] = {7, 8, 9};
  EnableWindow(GetDlgItem(dialog_, 100), FALSE);
  SetDlgItemTextA(dialog_, 100, "1.5");
  SetDlgItemTextA(dialog_, 101, "");
  // The disabled first field is skipped, so its 1.5 is never read; the empty second field stops
  // the pass with 0 and both values stay as they were.
  EXPECT_EQ(Dlg_GetEditDoubles(dialog_, 100, 2, values), 0);
  EXPECT_EQ(values[0], 7);
  EXPECT_EQ(values[1], 8);
  SetDlgItemTextA(dialog_, 101, "-2.25");
  SetDlgItemTextA(dialog_, 102, "3");
  // Every enabled field now holds a number, so the pass reads them all and gives 1; the disabled
  // field's value stays 7.
  EXPECT_EQ(Dlg_GetEditDoubles(dialog_, 100, 3, values), 1);
  EXPECT_EQ(values[0], 7);
  EXPECT_EQ(values[1], -2.25);
  EXPECT_EQ(values[2], 3);
}

TEST_F(DlgHelpers, EditDoublesLeaveNumbersThatAreNotFinite) {
  // NaN, the infinities, an overflowing exponent and text that is not a number each leave the
  // stored value alone.
  for (const char* text : {"nan", "-NAN", "inf", "-Infinity", "1e999", "abc"}) {
    double values[1] = {4.5};
    SetDlgItemTextA(dialog_, 100, text);
    Dlg_GetEditDoubles(dialog_, 100, 1, values);
    EXPECT_EQ(values[0], 4.5) << text;
  }
}

TEST_F(DlgHelpers, PenListSelectsTheStockerOrTheFirstEntry) {
  // A zeroed record with the device definition placed at byte 134; a pen count of 4 gives four
  // entries.
  std::vector<uint8_t> record(3210, 0);
  VekDeviceDef device{};
  device.common.model_code = 50;
  device.common.device_class = 1;
  device.pen.pen_count = 4;
  std::memcpy(record.data() + 134, &device, sizeof device);
  // Stocker 7 lies beyond the four pens, so the first entry is selected.
  ASSERT_EQ(PenList_Fill(dialog_, 7, record.data(), 200, 0), 1);
  EXPECT_EQ(SendDlgItemMessageA(dialog_, 200, CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(SendDlgItemMessageA(dialog_, 200, CB_GETCURSEL, 0, 0), 0);
  ASSERT_EQ(PenList_Fill(dialog_, 3, record.data(), 200, 1), 1);
  // With the last argument 1, an extra entry comes before the pens, and stocker 3 is found by its
  // item data, not by its index.
  EXPECT_EQ(SendDlgItemMessageA(dialog_, 200, CB_GETCOUNT, 0, 0), 5);  // "描画なし" first
  EXPECT_EQ(Dlg_ComboItemData(dialog_, 200, SendDlgItemMessageA(dialog_, 200, CB_GETCURSEL, 0, 0)), 3);
  char text[64] = "";
  SendDlgItemMessageA(dialog_, 200, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::string(text), "３" + std::string(18, ' '));

  device.common.device_class = 2;
  std::memcpy(record.data() + 134, &device, sizeof device);
  // Device class 2 gets no list: the result is 0 and the combo is left empty.
  EXPECT_EQ(PenList_Fill(dialog_, 1, record.data(), 200, 1), 0);
  EXPECT_EQ(SendDlgItemMessageA(dialog_, 200, CB_GETCOUNT, 0, 0), 0);
}

// What the responder last received: the box's text, its caption and its style flags.
struct Shown {
  std::string text, caption;
  UINT type = 0;
};
Shown g_shown;

int Respond(HWND, const char* text, const char* caption, UINT type) {
  g_shown = {text, caption, type};
  return IDOK;
}

TEST_F(DlgHelpers, InfoBoxShowsItsTextVerbatim) {
  Ui_SetMsgBoxResponder(Respond);
  // The text holds printf conversions; the responder must receive them unchanged, so the helper
  // does not format its text.
  EXPECT_EQ(Msg_PrintInfo(dialog_, "100%s%n"), IDOK);
  Ui_SetMsgBoxResponder(nullptr);
  EXPECT_EQ(g_shown.text, "100%s%n");
  EXPECT_EQ(g_shown.caption, "印刷 ﾒｯｾｰｼﾞ");
  EXPECT_TRUE(g_shown.type & MB_ICONINFORMATION);
}

}  // namespace
