/*
 * Tests how print-condition sheets are converted between versions 200 and 300, and how
 * VekPrn_SheetDefaults fills a sheet, by comparing records byte for byte. Sheet300 builds a random
 * record with both version words at 300, a chosen output code and a text in each of the seven text
 * fields. Each test runs one conversion, checks the named fields, and then walks the raw bytes
 * through Bytes, so a change at any offset outside the expected ones fails. The fixed offsets
 * (512..514, 1632, 1650, 1788 and others) are the record's layout as the tests pin it down.
 */
#include "toolframe/printsheet/sheet_versions.h"

#include <gtest/gtest.h>

#include "toolframe/printsheet/tests/test_support.h"

namespace {

constexpr VekPrnTextField kAllTexts[] = {
    kVekPrnTextName,     kVekPrnTextName2,       kVekPrnTextBlockName, kVekPrnTextTopTitle,
    kVekPrnTextBottomTitle, kVekPrnTextPagePrefix, kVekPrnTextPageSuffix};

std::string Field(const VekPrintCondition& sheet, VekPrnTextField f) {
  // The whole capacity is taken, bytes after the terminator included, so comparisons cover the
  // full field and not just its C string.
  return std::string(VekPrn_TextField(&sheet, f), VekPrn_TextCapacity(f));
}

// A version-300 sheet of an output code with a text in each of the seven
// fields (rest random).
VekPrintCondition Sheet300(int code, unsigned seed) {
  std::mt19937 rng(seed);
  VekPrintCondition sheet = RandomSheet(rng);
  sheet.version_first = 300;
  sheet.version_second = 300;
  sheet.output_code = static_cast<uint16_t>(code);
  // One text for each entry of kAllTexts, in the same order.
  const char* texts[] = {"図面ABC", "DRAWING-2", "表示名", "上タイトル", "下タイトル", "P-", "頁"};
  for (int i = 0; i < 7; ++i) VekPrn_SetText(&sheet, kAllTexts[i], texts[i]);
  return sheet;
}

TEST(SheetVersions, DownConversionOfSecondWord200ChangesNothing) {
  VekPrintCondition sheet = Sheet300(4, 1);
  // With the second version word already 200, down-conversion is expected to leave every byte as
  // it was.
  sheet.version_second = 200;
  const VekPrintCondition before = sheet;
  VekPrn_PrintSheetToVer200(5, &sheet);
  EXPECT_EQ(std::memcmp(&sheet, &before, sizeof sheet), 0);
}

TEST(SheetVersions, DownConversionByOutputCode) {
  // Codes 1, 6 and 7 convert the first three texts and clear several_names. Codes 4, 2 and 12
  // convert all seven and set several_names to 1.
  const struct { int code; int converted; uint8_t several; } cases[] = {
      {1, 3, 0}, {6, 3, 0}, {7, 3, 0}, {4, 7, 1}, {2, 7, 1}, {12, 7, 1}};
  for (const auto& c : cases) {
    VekPrintCondition sheet = Sheet300(c.code, 10 + c.code);
    sheet.several_names = 7;
    sheet.remote = 5;
    const VekPrintCondition before = sheet;
    VekPrn_PrintSheetToVer200(0, &sheet);
    EXPECT_EQ(+sheet.version_first, 200);
    EXPECT_EQ(+sheet.version_second, 200);
    EXPECT_EQ(+sheet.several_names, c.several) << c.code;
    EXPECT_EQ(+sheet.remote, 0);
    size_t changed_to = 0;
    for (int i = 0; i < 7; ++i) {
      VekPrnTextField f = kAllTexts[i];
      std::string text = std::string(VekPrn_TextField(&before, f));
      if (i < c.converted) {
        // A converted field starts with a length byte and then the text. "P-" becomes the byte 2
        // followed by 'P' and '-'.
        EXPECT_EQ(static_cast<unsigned char>(Field(sheet, f)[0]), text.size()) << c.code << " " << f;
        EXPECT_EQ(Field(sheet, f).substr(1, text.size()), text);
        changed_to = f + VekPrn_TextCapacity(f);
      } else {
        EXPECT_EQ(Field(sheet, f), Field(before, f)) << c.code << " " << f;
      }
    }
    // Outside the version words, 514, 1788 and the converted texts nothing moves.
    for (size_t i = 0; i < sizeof sheet; ++i) {
      // Bytes allowed to change: 0 and 1, 512..514, 1788, and the bytes of each converted text
      // field.
      bool allowed = i < 2 || (i >= 512 && i < 515) || i == 1788;
      for (int t = 0; t < c.converted; ++t) {
        allowed = allowed || (i >= size_t(kAllTexts[t]) &&
                              i < kAllTexts[t] + VekPrn_TextCapacity(kAllTexts[t]));
      }
      if (!allowed) {
        // ASSERT stops at the first differing byte, so a wrong case gives one message, not
        // thousands.
        ASSERT_EQ(Bytes(sheet)[i], Bytes(before)[i]) << c.code << " byte " << i;
      }
    }
    EXPECT_GT(changed_to, 0u);
  }
}

TEST(SheetVersions, DownThenUpRestoresEveryText) {
  // Code 1 converts only three texts, so only those can come back. Code 4 round-trips all seven.
  for (int code : {1, 4}) {
    const VekPrintCondition original = Sheet300(code, 20 + code);
    VekPrintCondition sheet = original;
    VekPrn_PrintSheetToVer200(0, &sheet);
    VekPrn_PrintSheetToVer300(3, &sheet);
    const int texts = code == 1 ? 3 : 7;
    for (int i = 0; i < texts; ++i) {
      EXPECT_EQ(Field(sheet, kAllTexts[i]), Field(original, kAllTexts[i]))
          << "code " << code << " field " << kAllTexts[i];
    }
  }
}

TEST(SheetVersions, UpgradeOfVersion200SheetForMachine) {
  std::mt19937 rng(30);
  VekPrintCondition sheet = RandomSheet(rng);
  sheet.version_first = 200;
  sheet.version_second = 200;
  sheet.output_code = 1;
  sheet.block.drawing_kind_id = 0x1234;
  sheet.remote = 3;
  // A nonzero value here keeps the upgrade from copying the text modes (the 1632 to 1650 copy
  // tested below).
  sheet.block.tail.modes_kind10.single_byte = 9;  // no text-mode copy
  // Rows: holder kind > 0 with bad numbers, and one with holder kind 0.
  for (int n = 1; n <= 10; ++n) {
    VekPenAttrRow* row = VekPrn_PenRow(&sheet, n);
    row->holder_kind = n == 4 ? 0 : static_cast<int16_t>(n);
    row->pen_number = -2;
    // Row 4 has holder kind 0 and is expected to stay as written. The other rows get pen_number 0,
    // and a holder_pen of 0 becomes 1 while 5 stays.
    row->holder_pen = n % 2 == 0 ? 0 : 5;
  }
  const int m = 8042;
  VekPrn_PrintSheetToVer300(m, &sheet);
  EXPECT_EQ(+sheet.version_first, 300);
  EXPECT_EQ(+sheet.version_second, 300);
  EXPECT_EQ(+sheet.machine_id, m);
  EXPECT_EQ(+sheet.block.second_machine_id, m);
  EXPECT_EQ(+sheet.background_marks[0], 1);
  EXPECT_EQ(+sheet.calc_pen_mode2, 1);
  // Equals the low byte of drawing_kind_id 0x1234.
  EXPECT_EQ(+sheet.several_names, 0x34);
  // Bytes 27..68 are expected at 562..603, and 69..196 at 605..732.
  EXPECT_EQ(std::memcmp(Bytes(sheet) + 27, Bytes(sheet) + 562, 42), 0);
  EXPECT_EQ(std::memcmp(Bytes(sheet) + 69, Bytes(sheet) + 605, 128), 0);
  EXPECT_EQ(+sheet.committed_mirror, sheet.mirror);
  EXPECT_EQ(+sheet.block.tail.pen_mode, 2);
  EXPECT_EQ(+sheet.remote, 0);
  EXPECT_EQ(+sheet.image_clip_kind, -1);  // the defaults were set
  EXPECT_EQ(+sheet.output_code, 1);
  for (int n = 1; n <= 10; ++n) {
    const VekPenAttrRow* row = VekPrn_PenRow(&sheet, n);
    if (n == 4) {
      EXPECT_EQ(+row->pen_number, -2);
      EXPECT_EQ(+row->holder_pen, 0);
    } else {
      EXPECT_EQ(+row->pen_number, 0) << n;
      EXPECT_EQ(+row->holder_pen, n % 2 == 0 ? 1 : 5) << n;
    }
  }
}

TEST(SheetVersions, TextModesCopiedForNameOnlyCodesEvenAt300) {
  const struct { int code; int second_first; bool copied; } cases[] = {
      {6, 0, true}, {1, 0, true}, {7, 0, true}, {6, 3, false}, {4, 0, false}};
  for (const auto& c : cases) {
    VekPrintCondition sheet = Sheet300(c.code, 40 + c.code);
    sheet.block.tail.modes_kind10.single_byte = static_cast<int16_t>(c.second_first);
    const VekPrintCondition before = sheet;
    VekPrn_PrintSheetToVer300(9, &sheet);
    if (c.copied) {
      // The 16 bytes at 1632 are expected at 1650. Putting the old 1650 bytes back lets the next
      // line prove that nothing else changed.
      EXPECT_EQ(std::memcmp(Bytes(sheet) + 1650, Bytes(before) + 1632, 16), 0) << c.code;
      std::memcpy(Bytes(sheet) + 1650, Bytes(before) + 1650, 16);
    }
    // A version-300 sheet is otherwise left alone.
    EXPECT_EQ(std::memcmp(&sheet, &before, sizeof sheet), 0) << c.code;
  }
}

TEST(SheetVersions, LengthByte255AtPagePrefixStaysInItsField) {
  // After down-conversion, byte 1008 starts the page-prefix field. Sheet a gets a normal length of
  // 3 as a control, sheet b the largest length byte, 255.
  VekPrintCondition a = Sheet300(4, 50);
  VekPrn_PrintSheetToVer200(0, &a);
  VekPrintCondition b = a;
  Bytes(a)[1008] = 3;
  Bytes(b)[1008] = 255;
  VekPrn_PrintSheetToVer300(1, &a);
  VekPrn_PrintSheetToVer300(1, &b);
  for (size_t i = 0; i < sizeof a; ++i) {
    // Only bytes 1008..1018 may differ, so the 255 length must not spill out of the field. Byte
    // 1018 of b is expected to be zero.
    if (i < 1008 || i > 1018) {
      ASSERT_EQ(Bytes(a)[i], Bytes(b)[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(Bytes(b)[1018], 0);
}

TEST(SheetVersions, DefaultsByKind) {
  // Kinds 1, 8, 4 and 12 return 1 and set the output code to the kind; 4 and 12 also set
  // class2_flag. Kind 0 returns 1 and kind 13 returns 0, and both keep the code 99.
  const struct { int kind; int result; int code; uint8_t flag1053; } cases[] = {
      {1, 1, 1, 0}, {8, 1, 8, 0}, {4, 1, 4, 1}, {12, 1, 12, 1}, {0, 1, 99, 0}, {13, 0, 99, 0}};
  for (const auto& c : cases) {
    VekPrintCondition sheet{};
    sheet.output_code = 99;
    // Poisoned bytes show that the defaults overwrite them: 207 and 210 cleared, 211..215 set to
    // 1, 3, 3, 4, 1, 367 cleared, and job_max_x zeroed. The checks apply to every kind, including
    // 13.
    std::memset(Bytes(sheet) + 207, 0xAA, 4);
    Bytes(sheet)[367] = 0xFF;
    sheet.job_max_x = 123.0;
    EXPECT_EQ(VekPrn_SheetDefaults(c.kind, &sheet), c.result) << c.kind;
    EXPECT_EQ(+sheet.output_code, c.code);
    EXPECT_EQ(+sheet.block.body.pages.class2_flag, c.flag1053);
    EXPECT_EQ(+sheet.version_first, 300);
    EXPECT_EQ(+sheet.version_second, 300);
    EXPECT_EQ(+sheet.block.version, 300);
    const unsigned char expect211[] = {1, 3, 3, 4, 1};
    EXPECT_EQ(std::memcmp(Bytes(sheet) + 211, expect211, 5), 0);
    EXPECT_EQ(Bytes(sheet)[207] | Bytes(sheet)[210] | Bytes(sheet)[367], 0);
    EXPECT_EQ(+sheet.job_start + sheet.job_end, 2);
    EXPECT_EQ(+sheet.job_max_x, 0.0);
    EXPECT_EQ(+sheet.image_clip_kind, -1);
  }
}

}  // namespace
