/*
 * Table tests of Shift-JIS helpers: counting characters under a wide and a strict lead-byte set,
 * classifying byte positions, case conversion, case-insensitive search, trimming trailing ASCII
 * and full-width blanks, and conversion to full width. Each helper is also given a null pointer, a
 * dangling lead byte at the end, or a buffer that is too small, where that applies.
 */
#include "toolframe/sjis.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The two counts differ only in which bytes lead a pair: "\x80" "A" is one character in the wide
// set and two in the strict one; `half + full` is what `Sjis_CountHalfFull` returns.
struct CountCase {
  const char* text;
  int wide;    // Sjis_CountChars
  int strict;  // Sjis_CountCharsStrict
  int half;
  int full;
};

TEST(SjisCount, Table) {
  const CountCase cases[] = {
      {"\xB6\xDE" "A1", 4, 4, 4, 0},  // ｶﾞA1: half-width katakana are single bytes
      {"\x95\x5C" "A", 2, 2, 1, 1},   // 表A
      {"\x80" "A", 1, 2, 2, 0},       // 0x80 leads only in the wide set
      {"\xFD" "AB", 2, 3, 3, 0},      // so does 0xFD
      {"a\x82", 1, 1, 1, 0},          // a lone lead byte ends the text
      {"a\x80", 1, 2, 2, 0},
      {"\xEA\xA4\xF0\x40", 2, 2, 0, 2},
      {"", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sjis_CountChars(c.text), c.wide) << c.text;
    EXPECT_EQ(Sjis_CountCharsStrict(c.text), c.strict) << c.text;
    // Preset to -1 so an output left unwritten fails the check.
    int half = -1, full = -1;
    EXPECT_EQ(Sjis_CountHalfFull(c.text, &half, &full), c.half + c.full) << c.text;
    EXPECT_EQ(half, c.half) << c.text;
    EXPECT_EQ(full, c.full) << c.text;
  }
  EXPECT_EQ(Sjis_CountChars(nullptr), 0);
}

TEST(SjisCharKindAt, Table) {
  // Index 4 is the dangling lead byte and 5 the terminator; both classify as beyond the end, as do
  // -1 and a null text.
  const char* text = "a\x95\x5C" "b\x82";  // a 表 b, then a dangling lead byte
  const int expected[] = {kSjisSingle, kSjisLead, kSjisTrail, kSjisSingle, kSjisBeyondEnd, kSjisBeyondEnd};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Sjis_CharKindAt(text, i), expected[i]) << i;
  EXPECT_EQ(Sjis_CharKindAt(text, -1), kSjisBeyondEnd);
  EXPECT_EQ(Sjis_CharKindAt(nullptr, 0), kSjisBeyondEnd);
}

TEST(SjisCase, ConvertsLettersNeverTrailBytes) {
  char text[64] = "abZ\x82\x81\x82\x60\x83\x41\x83\x61";  // a b Z ａ Ａ ア ヂ
  // Mode 1 uppercases and mode 0 lowercases ASCII and full-width letters; the katakana pairs come
  // through both calls unchanged although their trail bytes equal ASCII letters.
  Sjis_CaseConvert(text, 1);
  EXPECT_STREQ(text, "ABZ\x82\x60\x82\x60\x83\x41\x83\x61");
  Sjis_CaseConvert(text, 0);
  EXPECT_STREQ(text, "abz\x82\x81\x82\x81\x83\x41\x83\x61");
}

TEST(SjisStrIStr, FindsWithoutCaseAtCharacterBoundaries) {
  const char* text = "Hello \x82\x76\x82\x6E";  // Hello ＷＯ
  EXPECT_EQ(Sjis_StrIStr(text, "hELLO"), text);
  EXPECT_EQ(Sjis_StrIStr(text, "\x82\x97\x82\x8F"), text + 6);  // ｗｏ
  // A match must start on a character boundary, so the trail byte "A" is not found for "a".
  const char* katakana = "x\x83\x41";  // xア: its trail byte is "A"
  EXPECT_EQ(Sjis_StrIStr(katakana, "a"), nullptr);
  EXPECT_EQ(Sjis_StrIStr(text, "xyz"), nullptr);
  EXPECT_EQ(Sjis_StrIStr(static_cast<const char*>(nullptr), "a"), nullptr);
}

TEST(SjisTrimRight, AsciiAndFullWidthBlanks) {
  struct Case {
    const char* text;
    const char* after;
  } cases[] = {
      {"ab \x81\x40 ", "ab"},
      {"\x81\x40\x81\x40", ""},
      {"a\x95\x5C ", "a\x95\x5C"},
      {"a \x82", "a \x82"},  // blanks before a dangling lead byte are not trailing
      {"abc", "abc"},
  };
  for (const auto& c : cases) {
    char buffer[32];
    // `Sjis_TrimRight` edits in place, so each case is first copied into a writable buffer.
    std::snprintf(buffer, sizeof buffer, "%s", c.text);
    Sjis_TrimRight(buffer);
    EXPECT_STREQ(buffer, c.after) << c.text;
  }
}

TEST(SjisToFullWidth, HalfWidthKatakanaWithSoundMark) {
  char out[32];
  // 0 means converted; the half-width sound mark becomes a separate full-width mark after the
  // katakana.
  ASSERT_EQ(Sjis_ToFullWidth("\xB6\xDE" "A1", out, sizeof out), 0);
  EXPECT_STREQ(out, "\x83\x4A\x81\x4A\x82\x60\x82\x50");  // カ ゛ Ａ １
  EXPECT_STREQ(out, "カ゛Ａ１");
}

TEST(SjisToFullWidth, SingleByteTable) {
  struct Case {
    unsigned char byte;
    const char* full;
  } cases[] = {
      {0x7E, "\x81\x60"},  // ～
      {0x5C, "\x81\x8F"},  // ￥
      {0x60, "\x81\x65"},  // ‘
      {0x22, "\x81\x68"},  // ”
      {0x27, "\x81\x66"},  // ’
      {0x2D, "\x81\x7C"},  // －
      {0x20, "\x81\x40"}, {0x01, "\x81\x40"}, {0x7F, "\x81\x40"}, {0x80, "\x81\x40"},
      {0xA0, "\x81\x40"}, {0xFD, "\x81\x40"},
      {0xFE, "\x83\x90"},  // ヰ
      {0xFF, "\x83\x91"},  // ヱ
      {0xA1, "\x81\x42"},  // 。
      {0xB1, "\x83\x41"},  // ア
      {0xDD, "\x83\x93"},  // ン
      {0xDF, "\x81\x4B"},  // ゜
  };
  for (const auto& c : cases) {
    // A one-byte text and its terminator.
    char text[2] = {static_cast<char>(c.byte), 0};
    char out[8];
    ASSERT_EQ(Sjis_ToFullWidth(text, out, sizeof out), 0) << int(c.byte);
    EXPECT_STREQ(out, c.full) << std::hex << int(c.byte);
  }
}

TEST(SjisToFullWidth, CopiesDoubleByteAndRefusesSmallBuffers) {
  char out[8];
  ASSERT_EQ(Sjis_ToFullWidth("\x95\x5C" "a\x82", out, sizeof out), 0);
  EXPECT_STREQ(out, "\x95\x5C\x82\x81");  // the dangling lead byte ends the text
  char small[4];
  // "ab" needs 2 * 2 + 1 = 5 bytes, so a 4-byte buffer fails with -1 and is left empty, while
  // exactly 5 bytes succeeds.
  EXPECT_EQ(Sjis_ToFullWidth("ab", small, sizeof small), -1);
  EXPECT_STREQ(small, "");
  char exact[5];
  EXPECT_EQ(Sjis_ToFullWidth("ab", exact, sizeof exact), 0);
  EXPECT_EQ(Sjis_ToFullWidth(nullptr, out, sizeof out), -1);
}

}  // namespace
