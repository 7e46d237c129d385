/*
 * Checks that the print-condition accessors land on the byte offsets the layout fixes, by reading
 * raw bytes with At and comparing them. The tests cover the paper description, the output-class
 * table and the placement commit. They also cover transform copies, pen rows, text print modes and
 * the bounds and character-boundary cutting of the text fields. Several tests start from
 * RandomSheet so that every untouched byte can be compared against a saved copy.
 */
#include "toolframe/printsheet/print_condition.h"

#include <gtest/gtest.h>

#include "toolframe/printsheet/fixed_text.h"
#include "toolframe/printsheet/tests/test_support.h"

namespace {

// Uses memcpy because packed fields may sit at unaligned offsets; the offset counts from the start
// of the sheet.
template <typename T>
T At(const VekPrintCondition& sheet, size_t offset) {
  T value;
  std::memcpy(&value, Bytes(sheet) + offset, sizeof value);
  return value;
}

TEST(PrintCondition, PaperDescriptionBytes) {
  VekPrintCondition sheet{};
  VekPaper_SetCustom(&sheet.paper, 420.0f, 297.0f);
  // The custom form stores kind 1 at 544, then the width and height as floats at 546 and 550.
  EXPECT_EQ(At<int16_t>(sheet, 544), 1);
  EXPECT_EQ(At<float>(sheet, 546), 420.0f);
  EXPECT_EQ(At<float>(sheet, 550), 297.0f);

  // The series form reuses the same bytes as 16-bit words, so 546 now holds 2 rather than float
  // bytes.
  VekPaper_SetSeries(&sheet.paper, kVekPaperKindA, 2, 4);  // A4 landscape
  EXPECT_EQ(At<int16_t>(sheet, 544), 2);
  EXPECT_EQ(At<uint16_t>(sheet, 546), 2);
  EXPECT_EQ(At<uint16_t>(sheet, 548), 4);
}

TEST(PrintCondition, OutputClass) {
  const int class2[] = {2, 3, 4, 5, 9, 12};
  const int class1[] = {1, 6, 7, 8, 10, 11};
  for (int code : class2) EXPECT_EQ(VekPrn_OutputClass(code), 2) << code;
  for (int code : class1) EXPECT_EQ(VekPrn_OutputClass(code), 1) << code;
  // Codes outside both lists come back unchanged, as the 0, 13 and -4 checks show.
  EXPECT_EQ(VekPrn_OutputClass(0), 0);
  EXPECT_EQ(VekPrn_OutputClass(13), 13);
  EXPECT_EQ(VekPrn_OutputClass(-4), -4);
}

TEST(PrintCondition, CommitCopiesWorkingPlacementOnly) {
  std::mt19937 rng(3);
  VekPrintCondition sheet = RandomSheet(rng);
  const VekPrintCondition before = sheet;
  VekPrn_CommitPlacement(&sheet);
  const VekPrintCondition& s = sheet;
  EXPECT_EQ(std::memcmp(Bytes(s) + 27, Bytes(s) + 562, 42), 0);  // 27..68 from 562..603
  EXPECT_EQ(std::memcmp(Bytes(s) + 69, Bytes(s) + 605, 128), 0);
  EXPECT_EQ(Bytes(s)[217], Bytes(s)[604]);
  for (size_t i = 0; i < sizeof sheet; ++i) {
    // The committed bytes are 27..196 plus 217; 27 + 42 = 69 and 69 + 128 = 197, so the two copies
    // adjoin.
    const bool committed = (i >= 27 && i < 197) || i == 217;
    if (!committed) {
      ASSERT_EQ(Bytes(s)[i], Bytes(before)[i]) << "byte " << i;
    }
  }
}

TEST(PrintCondition, TransformsCopiedByValue) {
  VekPrintCondition sheet{};
  double m[16];
  for (int i = 0; i < 16; ++i) m[i] = i * 1.5 - 3;
  // The working transform starts at 605, so element 5 lies at 605 + 40 = 645.
  VekPrn_SetTransform(&sheet, m);
  EXPECT_EQ(At<double>(sheet, 605 + 8 * 5), m[5]);
  double back[16];
  VekPrn_GetTransform(&sheet, back);
  EXPECT_EQ(std::memcmp(back, m, sizeof m), 0);
  VekPrn_SetCommittedTransform(&sheet, m);
  // The committed transform starts at 69, so element 15 lies at 69 + 120 = 189, inside the
  // committed range.
  EXPECT_EQ(At<double>(sheet, 69 + 8 * 15), m[15]);
  VekPrn_GetCommittedTransform(&sheet, back);
  EXPECT_EQ(std::memcmp(back, m, sizeof m), 0);
}

TEST(PrintCondition, PenRowsAndTextModes) {
  VekPrintCondition sheet{};
  // Rows are numbered 1..10; 0 and 11 give null.
  EXPECT_EQ(VekPrn_PenRow(&sheet, 0), nullptr);
  EXPECT_EQ(VekPrn_PenRow(&sheet, 11), nullptr);
  VekPenAttrRow* row = VekPrn_PenRow(&sheet, 3);
  ASSERT_NE(row, nullptr);
  row->holder_kind = 16;
  VekPenRow_SetGroupThickness(row, 2, -7);
  VekPenRow_SetGroupColour(row, 4, 9);
  // Within row 3, holder_kind is at 2, thickness of group 2 at 14 and colour of group 4 at 26.
  EXPECT_EQ(At<int16_t>(sheet, 787 + 68 + 2), 16);
  EXPECT_EQ(At<int16_t>(sheet, 787 + 68 + 14), -7);
  EXPECT_EQ(At<int16_t>(sheet, 787 + 68 + 26), 9);
  EXPECT_EQ(VekPenRow_GroupThickness(row, 2), -7);
  EXPECT_EQ(VekPenRow_GroupColour(row, 4), 9);

  // Kind 98 and 99 share 1644/1646; the second set starts at 1650.
  const struct { int kind; size_t offset; } modes[] = {
      {0, 1632}, {1, 1636}, {2, 1640}, {98, 1644}, {99, 1644}, {10, 1650}, {11, 1654}, {12, 1658}};
  for (const auto& m : modes) {
    VekPrintCondition s{};
    ASSERT_EQ(VekPrn_SetTextPrintMode(&s, m.kind, -5, 6), 1);
    EXPECT_EQ(At<int16_t>(s, m.offset), -5) << m.kind;
    EXPECT_EQ(At<int16_t>(s, m.offset + 2), 6) << m.kind;
    int a = 0, b = 0;
    ASSERT_EQ(VekPrn_TextPrintMode(&s, m.kind, &a, &b), 1);
    EXPECT_EQ(a, -5);
    EXPECT_EQ(b, 6);
  }
  int a = 42;
  // Kind 3 has no mode slot: 0 is returned, a keeps 42, and the null second pointer is accepted on
  // this path.
  EXPECT_EQ(VekPrn_TextPrintMode(&sheet, 3, &a, nullptr), 0);
  EXPECT_EQ(a, 42);
}

TEST(PrintCondition, TextCapacities) {
  const struct { VekPrnTextField field; size_t capacity; } fields[] = {
      {kVekPrnTextName, 25},        {kVekPrnTextName2, 21},       {kVekPrnTextBlockName, 17},
      {kVekPrnTextTopTitle, 81},    {kVekPrnTextBottomTitle, 81}, {kVekPrnTextPagePrefix, 11},
      {kVekPrnTextPageSuffix, 11},  {kVekPrnTextInfo1, 30},       {kVekPrnTextInfo2, 30},
      {kVekPrnTextInfo3, 30}};
  for (const auto& f : fields) {
    std::mt19937 rng(f.field);
    VekPrintCondition sheet = RandomSheet(rng);
    const VekPrintCondition before = sheet;
    const std::string long_text(200, 'x');
    // The stored length is capacity minus one, e.g. 24 for the 25-byte name.
    EXPECT_EQ(VekPrn_SetText(&sheet, f.field, long_text.c_str()), f.capacity - 1);
    for (size_t i = 0; i < sizeof sheet; ++i) {
      // Each enum value is its field's byte offset, so every byte outside [field, field +
      // capacity) must be unchanged.
      if (i < size_t(f.field) || i >= f.field + f.capacity) {
        ASSERT_EQ(Bytes(sheet)[i], Bytes(before)[i]) << f.field << " touched " << i;
      }
    }
    char out[300];
    EXPECT_EQ(VekPrn_GetText(&sheet, f.field, out, sizeof out), f.capacity - 1);
    EXPECT_EQ(std::string(out), long_text.substr(0, f.capacity - 1));
  }
}

TEST(PrintCondition, TextsCutOnCharacterBoundary) {
  VekPrintCondition sheet{};
  // "表" is 0x95 0x5C: a cut must never keep its lead byte alone.
  std::string text = "x";
  for (int i = 0; i < 20; ++i) text += "表";
  // The field has room for 24 bytes: x plus 11 two-byte characters is 23, and a 12th character
  // would need 25.
  EXPECT_EQ(VekPrn_SetText(&sheet, kVekPrnTextName, text.c_str()), 23u);  // x + 11 characters
  EXPECT_EQ(Bytes(sheet)[2 + 23], 0);

  // A field without a zero reads to its end and no further; a small output
  // is cut before a lead byte whose trail does not fit.
  std::memset(sheet.name2, 'a', sizeof sheet.name2);
  char out[64];
  // All 21 bytes are read even though no zero ends them.
  EXPECT_EQ(VekPrn_GetText(&sheet, kVekPrnTextName2, out, sizeof out), 21u);
  VekPrn_SetText(&sheet, kVekPrnTextName, "ab表");
  // An out of 4 holds 3 bytes and the zero; ab plus the lead byte would split the character, so
  // only ab is kept.
  EXPECT_EQ(VekPrn_GetText(&sheet, kVekPrnTextName, out, 4), 2u);
  EXPECT_STREQ(out, "ab");
  // A null field reads as empty and returns 0.
  EXPECT_EQ(FixedText_Get(nullptr, 5, out, sizeof out), 0u);
  EXPECT_STREQ(out, "");
}

}  // namespace
