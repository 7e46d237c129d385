// Numbers in edit fields, and the information lines of a sheet record.
#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/dlg_edit.h"
#include "toolframe/dlg_show.h"
#include "toolframe/printsheet/print_condition.h"
#include "toolframe/tests/ui_test_env.h"

namespace {

// Builds one dialog from an in-memory template with six edit fields (ids 100 to 105) and six
// static fields (ids 200 to 205), so each test can write and read field texts by id.
class DlgFieldsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    user::DialogTemplateBuilder b;
    b.Style(WS_POPUP | WS_CAPTION).Rect(0, 0, 300, 200).Font(9, "ＭＳ Ｐゴシック");
    // The item's y position is 10 * (id - 99): id 100 sits at 10 and id 105 at 60. The statics
    // from 200 are stacked the same way.
    for (int id = 100; id < 106; ++id) b.AddItem(kDlgAtomEdit, "", id, WS_TABSTOP, 10, 10 * (id - 99), 80, 10);
    for (int id = 200; id < 206; ++id) b.AddItem(kDlgAtomStatic, "", id, 0, 100, 10 * (id - 199), 180, 10);
    std::vector<BYTE> block = b.Build();
    // Created modeless, with no owner and no dialog procedure; the assertion ends the test on
    // failure, so dialog_ is nonzero in every test body.
    dialog_ = CreateDialogIndirectParamA(0, block.data(), 0, nullptr, 0);
    ASSERT_NE(dialog_, 0u);
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    UiTest::TearDown();
  }
  // Reads into a zero-filled 512-byte buffer, so a failed read gives the empty string and longer
  // texts are cut at 511 bytes.
  std::string Text(int id) {
    char text[512] = {};
    GetDlgItemTextA(dialog_, id, text, sizeof text);
    return text;
  }
  HWND dialog_ = 0;
};

TEST_F(DlgFieldsTest, EditNumbersReadWriteAndNormalize) {
  // The comma reads as a thousands separator, so "1,234.5" gives 1234.5, and an empty field reads
  // as 0.
  SetDlgItemTextA(dialog_, 100, "1,234.5");
  EXPECT_DOUBLE_EQ(DlgEdit_ReadNumber(dialog_, 100), 1234.5);
  SetDlgItemTextA(dialog_, 100, "");
  EXPECT_EQ(DlgEdit_ReadNumber(dialog_, 100), 0.0);

  double shown = 0;
  // The arguments are the low bound, high bound, decimals, value and shown value. 1.23456 at 3
  // decimals is written as "1.235", and shown reports the rounded value, not the input.
  EXPECT_EQ(DlgEdit_WriteNumber(dialog_, 101, -10, 10, 3, 1.23456, &shown), 0);
  EXPECT_EQ(Text(101), "1.235");
  EXPECT_DOUBLE_EQ(shown, 1.235);
  // 99 is above the bound 10, so 10 is written and the call still returns 0.
  EXPECT_EQ(DlgEdit_WriteNumber(dialog_, 101, -10, 10, 0, 99, &shown), 0);  // clamped
  EXPECT_EQ(Text(101), "10");
  // Eleven decimals are refused with a nonzero code, and the field keeps its earlier "10".
  EXPECT_EQ(DlgEdit_WriteNumber(dialog_, 101, -10, 10, 11, 1, &shown), -9381);
  EXPECT_EQ(Text(101), "10");

  // The user's edit shows as modified once, and the field is rewritten.
  SetDlgItemTextA(dialog_, 102, "7.777");
  // Sets the modified flag as a user's typing would, so Normalize reports modified as 1.
  SendDlgItemMessageA(dialog_, 102, EM_SETMODIFY, TRUE, 0);
  double value = 0;
  int modified = -1;
  // With no given value, the field's own text 7.777 is read, clamped into 0..5 to give 5, and
  // written back at 2 decimals as "5.00".
  EXPECT_EQ(DlgEdit_Normalize(dialog_, 102, 0, 5, 2, nullptr, &value, &modified), 0);
  EXPECT_DOUBLE_EQ(value, 5.0);
  EXPECT_EQ(modified, 1);
  EXPECT_EQ(Text(102), "5.00");
  const double given = 1.005;
  // A given value takes the place of the field's text: 1.005 at one decimal shows "1.0", and
  // modified reads 0 this time.
  EXPECT_EQ(DlgEdit_Normalize(dialog_, 102, 0, 5, 1, &given, &value, &modified), 0);
  EXPECT_EQ(modified, 0);
  EXPECT_EQ(Text(102), "1.0");

  SetDlgItemTextA(dialog_, 103, "abc");
  // The field is focused first. EM_GETSEL packs the selection start in the low word and the end in
  // the high word, so 0 and 3 cover all of "abc".
  SetFocus(GetDlgItem(dialog_, 103));
  DlgEdit_SelectAll(dialog_, 103);
  LRESULT sel = SendDlgItemMessageA(dialog_, 103, EM_GETSEL, 0, 0);
  EXPECT_EQ(LOWORD(static_cast<uintptr_t>(sel)), 0);
  EXPECT_EQ(HIWORD(static_cast<uintptr_t>(sel)), 3);
  EXPECT_EQ(Dlg_GetFocusId(), 103);
  SetDlgItemTextA(dialog_, 104, "2.5e1");
  // Exponent notation is accepted: "2.5e1" reads as 25.
  EXPECT_DOUBLE_EQ(Dlg_GetItemDouble(dialog_, 104), 25.0);
  // Texts that are no finite number read as 0, as "abc" does.
  for (const char* text : {"nan", "-nan(1)", "INF", "-infinity", "1e999", "abc"}) {
    // "1e999" lies beyond a double's range, so the case is an overflow, not just text that fails
    // to parse.
    SetDlgItemTextA(dialog_, 104, text);
    EXPECT_EQ(Dlg_GetItemDouble(dialog_, 104), 0.0) << text;
  }
}

TEST_F(DlgFieldsTest, FitValuesAndResult) {
  // The angle pi/2 is expected back as "90.00000", so it is shown in degrees. The four values use
  // 3, 3, 5 and 6 decimals, and field 204 is left untouched.
  DlgShow_FitValues(dialog_, 1.5, -2.25, std::numbers::pi / 2, 1.0, 0.5, 200, 201, 202, 203, 0);
  EXPECT_EQ(Text(200), "1.500");
  EXPECT_EQ(Text(201), "-2.250");
  EXPECT_EQ(Text(202), "90.00000");
  EXPECT_EQ(Text(203), "1.000000");
  EXPECT_EQ(Text(204), "");
  // XY4 writes four decimals with a leading space: 3.0 shows as " 3.0000".
  DlgShow_XY4(dialog_, 200, 3.0, 201, 4.0);
  EXPECT_EQ(Text(200), " 3.0000");

  // Only x_offset and placement_kind are set in the zeroed record. x_offset shows in field 200 at
  // three decimals, and field 205 names the placement for kinds 6 and 3.
  VekPrintCondition sheet{};
  sheet.x_offset = 10;
  sheet.placement_kind = 6;
  DlgShow_FitResult(dialog_, 200, 0, 0, 0, 0, 205, &sheet);
  EXPECT_EQ(Text(200), "10.000");
  EXPECT_EQ(Text(205), "＜斜交＞");
  sheet.placement_kind = 3;
  DlgShow_FitResult(dialog_, 0, 0, 0, 0, 0, 205, &sheet);
  EXPECT_EQ(Text(205), "＜直交＞");
}

// Fixed fields filled to their last byte (no terminator, a lead byte at the
// end) are read to their length and never split a character.
TEST_F(DlgFieldsTest, SheetInfoReadsFixedFieldsToTheirLength) {
  std::vector<unsigned char> record(kSheetRecordSize, 0);
  std::string name;
  // 17 two-byte characters fill 34 bytes and the 35th is a lone lead byte, so the expected name
  // stops at 34 bytes rather than split a character.
  for (int i = 0; i < 17; ++i) name += "図";
  name += '\x90';  // a lone lead byte in the 35th byte
  std::memcpy(&record[kSheetRecSheetName], name.data(), 35);
  // The 'Z' bytes directly after the name check that the reader stops at the field's 35-byte
  // length instead of looking for a terminator.
  std::memset(&record[kSheetRecSheetName + 35], 'Z', 2);  // the next field follows at once
  const double width = 210, height = 297;
  std::memcpy(&record[kSheetRecFrameWidth], &width, 8);
  std::memcpy(&record[kSheetRecFrameHeight], &height, 8);
  std::memcpy(&record[kSheetRecDeviceName], "PLOTTER-A", 10);
  std::memcpy(&record[kSheetRecDeviceShortName], "ABCDEFGHIJK", 11);  // 11 bytes, no zero
  const float dev_w = 600.0f, dev_h = 900.5f;
  std::memcpy(&record[kSheetRecDevicePaperWidth], &dev_w, 4);
  std::memcpy(&record[kSheetRecDevicePaperHeight], &dev_h, 4);
  VekPrintCondition sheet{};
  VekPaper_SetSeries(&sheet.paper, kVekPaperKindA, 1, 4);
  sheet.paper.feed_kind = 1;
  std::memcpy(&record[kSheetRecPrintSheet], &sheet, sizeof sheet);

  // Field 200 gets the device short name and the paper's height x width, 201 the sheet name and
  // frame height x width, 202 the device name, and 203 the feed text with the size.
  DlgShow_SheetInfo(dialog_, record.data(), 200, 201, 202, 203);
  EXPECT_EQ(Text(200), "ABCDEFGHIJK  900.5x600.0");
  EXPECT_EQ(Text(201), name.substr(0, 34) + " 297.0x210.0 =A4縦");
  EXPECT_EQ(Text(202), "PLOTTER-A");
  EXPECT_EQ(Text(203).substr(0, 8), "自動給紙");
  EXPECT_NE(Text(203).find("297.0x210.0 =A4縦"), std::string::npos);

  SetDlgItemTextA(dialog_, 204, "keep");
  // With every field id 0, nothing may be written; the untouched text in 204 is what the check
  // looks at.
  DlgShow_SheetInfo(dialog_, record.data(), 0, 0, 0, 0);
  EXPECT_EQ(Text(204), "keep");
}

}  // namespace
