/*
 * Tests the CP932 string helpers. In CP932 a lead byte starts a two-byte character, and its trail
 * byte may have the value of an ASCII character such as "\" or "A". Each helper must walk from the
 * start of the text by whole characters, so a trail byte is never taken for a separator or a
 * match, and a lead byte right before the end is kept as it is. Each helper reports errors with
 * its own negative codes, and several of them empty their output on failure.
 */
#include "spooler/vek_str.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// "ソ" is 83 5C in CP932: its trail byte has the value of "\".
constexpr const char* kSo = "ソ";

// Walking from index 0 is what tells a trail 5C from a real "\". In "aソb", index 4 is the
// terminating zero and -1 lies before the text, and both give -9209. In "\x81\x81\x81", byte 2
// follows a complete pair, so it is a lead byte.
TEST(VekStrTest, CharKindWalksFromTheStart) {
  // Every case relies on the literals being stored in CP932; this assertion stops the test if they
  // are not.
  ASSERT_STREQ(kSo, "\x83\x5C");
  struct Case {
    const char* text;
    int index;
    int kind;
  } cases[] = {
      {"aソb", 0, kVekStrSingle}, {"aソb", 1, kVekStrLead},  {"aソb", 2, kVekStrTrail},
      {"aソb", 3, kVekStrSingle}, {"aソb", 4, -9209},        {"a", -1, -9209},
      {"\x83", 0, kVekStrLead},   // one-byte text of a lead byte
      {"a\x83", 1, kVekStrLead},  // dangling lead byte before the zero
      {"ｶﾞA", 1, kVekStrSingle},  // half-width katakana are single bytes
      {"\x81\x81\x81", 2, kVekStrLead},
  };
  for (const auto& c : cases) EXPECT_EQ(VekStr_CharKind(c.text, c.index), c.kind) << c.text << " @" << c.index;
  EXPECT_EQ(VekStr_CharKind(nullptr, 0), -9208);
}

// "C:\ソ" ends in a trail 5C, so adding must append a separator and removing must leave the text
// unchanged. A text ending in a dangling lead byte is left unchanged by both.
TEST(VekStrTest, BackslashEndingKeepsTrailBytes) {
  struct Case {
    const char* path;
    const char* added;
    const char* removed;
  } cases[] = {
      {"C:\\ソ", "C:\\ソ\\", "C:\\ソ"},  // 0x5C trail byte is no separator
      {"C:\\表", "C:\\表\\", "C:\\表"},
      {"C:\\a", "C:\\a\\", "C:\\a"},
      {"C:\\a\\", "C:\\a\\", "C:\\a"},
      {"C:\\a\x83", "C:\\a\x83", "C:\\a\x83"},  // dangling lead byte: unchanged
  };
  for (const auto& c : cases) {
    char buffer[64];
    std::strcpy(buffer, c.path);
    EXPECT_EQ(VekStr_AddBackslash(buffer), 0);
    EXPECT_STREQ(buffer, c.added) << c.path;
    std::strcpy(buffer, c.path);
    EXPECT_EQ(VekStr_DelBackslash(buffer), 0);
    EXPECT_STREQ(buffer, c.removed) << c.path;
  }
  // Null and empty texts give separate codes for adding and for deleting.
  char empty[4] = "";
  EXPECT_EQ(VekStr_AddBackslash(nullptr), -9223);
  EXPECT_EQ(VekStr_AddBackslash(empty), -9224);
  EXPECT_EQ(VekStr_DelBackslash(nullptr), -9225);
  EXPECT_EQ(VekStr_DelBackslash(empty), -9226);
}

// Leading separators are skipped and a run of separators counts as one. In ",,a,,b", field 1 is
// "a" and field 2 is "b"; field 3 gives -9288 and field 0 gives -9287. A separator above 0xFF is
// matched as one double-byte character.
TEST(VekStrTest, GetFieldSkipsRunsOfSeparators) {
  struct Case {
    const char* text;
    int n;
    unsigned separator;
    int result;
    const char* field;
  } cases[] = {
      {",,a,,b", 1, ',', 0, "a"},       {",,a,,b", 2, ',', 0, "b"},
      {",,a,,b", 3, ',', -9288, ""},    {",,a,,b", 0, ',', -9287, ""},
      {"表,ソ,x", 2, ',', 0, "ソ"},     {"a\\b", 2, '\\', 0, "b"},
      {"ソ\\b", 1, '\\', 0, "ソ"},       // the trail byte 5C does not split
      {"aＡbＡc", 3, 0x8260, 0, "c"},  // a double-byte separator
      {"a,\x83", 2, ',', -9288, ""},   // a dangling lead byte ends the text
      {"", 1, ',', -9288, ""},
  };
  for (const auto& c : cases) {
    char out[32] = "junk";
    EXPECT_EQ(VekStr_GetField(c.text, c.n, out, c.separator, sizeof out), c.result) << c.text << " " << c.n;
    EXPECT_STREQ(out, c.field) << c.text << " " << c.n;
  }
  // With a null output only the field's existence is checked. An output too small for "bcd" and
  // its zero gets -9287 and is emptied.
  EXPECT_EQ(VekStr_GetField(nullptr, 1, nullptr, ',', 0), -9287);
  EXPECT_EQ(VekStr_GetField("a,b", 2, nullptr, ',', 0), 0);  // only the check
  char small[3] = "xx";
  EXPECT_EQ(VekStr_GetField("a,bcd", 2, small, ',', sizeof small), -9287);  // does not fit
  EXPECT_STREQ(small, "");
}

// Each unit begins at the next power of 1024 and is shown with two decimals. 1048575 bytes is
// 1023.999 kilobytes, which prints rounded as "1024.00" because it is still below the megabyte
// threshold. Mode 2 is refused with -9546 and empties out, and a null output answers 0.
TEST(VekStrTest, FormatSizeThresholds) {
  struct Case {
    double bytes;
    const char* text;
  } cases[] = {
      {0, "0 ﾊﾞｲﾄ"},
      {1023, "1023 ﾊﾞｲﾄ"},
      {1024, "1.00 ｷﾛﾊﾞｲﾄ"},
      {1048575, "1024.00 ｷﾛﾊﾞｲﾄ"},
      {1048576, "1.00 ﾒｶﾞﾊﾞｲﾄ"},
      {1073741824.0 * 1.5, "1.50 ｷﾞｶﾞﾊﾞｲﾄ"},
      {1099511627776.0, "1.00 ﾃﾗﾊﾞｲﾄ"},
  };
  for (const auto& c : cases) {
    char out[64];
    EXPECT_EQ(VekStr_FormatSize(c.bytes, out, 1, sizeof out), 0);
    EXPECT_STREQ(out, c.text) << c.bytes;
  }
  char out[64] = "junk";
  EXPECT_EQ(VekStr_FormatSize(1, out, 2, sizeof out), -9546);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(VekStr_FormatSize(1, nullptr, 1, 0), 0);
  char small[6] = "junk";  // "1.00 ﾒｶﾞﾊﾞｲﾄ" needs more
  EXPECT_EQ(VekStr_FormatSize(1048576, small, 1, sizeof small), -9546);
  EXPECT_STREQ(small, "");
}

// Trims half-width blanks, tabs and the full-width space 81 40 from both ends. A lead byte 81
// followed by the zero is no space and stays.
TEST(VekStrTest, TrimBlanksTabsAndFullWidthSpaces) {
  struct Case {
    const char* text;
    const char* trimmed;
  } cases[] = {
      {"　　　", ""},
      {" \t　a b　 ", "a b"},
      {"表", "表"},
      {"", ""},
      {"　\x81", "\x81"},  // a dangling lead byte is kept as it is
      {"x\x81@", "x"},     // 81 40 is a full-width space, not "\x81" + "@"
  };
  for (const auto& c : cases) {
    char buffer[32];
    std::strcpy(buffer, c.text);
    EXPECT_EQ(VekStr_Trim(buffer), 0);
    EXPECT_STREQ(buffer, c.trimmed) << c.text;
  }
}

// Contains matches case exactly, while ContainsEx with 1 ignores case. Neither counts a match that
// starts in a trail byte, and an empty needle or empty text gives 0.
TEST(VekStrTest, SearchesMatchWholeCharacters) {
  // "ア" is 83 41, "ヂ" is 83 61: "A" must not be found in a trail byte.
  EXPECT_EQ(VekStr_Contains("ア", "A"), 0);
  EXPECT_EQ(VekStr_ContainsEx("ヂ", "a", 1), 0);
  EXPECT_EQ(VekStr_ContainsEx("ヂ", "ア", 1), 0);
  EXPECT_EQ(VekStr_ContainsEx("spool.WF", "wf", 1), 1);
  EXPECT_EQ(VekStr_Contains("spool.WF", "wf"), 0);
  EXPECT_EQ(VekStr_Contains("abc", ""), 0);
  EXPECT_EQ(VekStr_Contains("", "a"), 0);
  EXPECT_EQ(VekStr_Contains("ab\x83", "\x83"), 0);

  // Chr with a single-byte value skips the trail 5C of "ソ" and finds the real "\" at offset 2.
  // With 0x835C it matches the whole character at offset 0.
  const char* text = "ソ\\x";
  EXPECT_EQ(VekStr_Chr(text, '\\'), text + 2);
  EXPECT_EQ(VekStr_Chr(text, 0x835C), text);
  EXPECT_EQ(VekStr_Chr("ア", 'A'), nullptr);
  EXPECT_EQ(VekStr_Chr("a\x83", 'A'), nullptr);

  // Spn counts bytes: two spaces plus the two-byte full-width space give 4. Cspn stops at the
  // dangling lead byte, so "ab\x83" gives 2.
  EXPECT_EQ(VekStr_Spn("  　x", " 　"), 4);
  EXPECT_EQ(VekStr_Spn("ア", "A"), 0);
  EXPECT_EQ(VekStr_Cspn("abソ\\", "\\"), 4);
  EXPECT_EQ(VekStr_Cspn("ab\x83", "\\"), 2);
  EXPECT_EQ(VekStr_Spn(nullptr, "a"), 0);
  EXPECT_EQ(VekStr_Cspn("a", nullptr), 0);

  // Upper changes only single-byte letters. The trail byte 41 of "ア" and the dangling lead byte
  // stay as they are.
  char upper[] = "abア\x83";
  VekStr_Upper(upper);
  EXPECT_STREQ(upper, "ABア\x83");
}

// DeleteSub removes a whole-character match, and "A" found inside "ア" is not one. CutAtNewline
// ends the text at the first newline.
TEST(VekStrTest, InPlaceEdits) {
  char text[32] = "aソbソc";
  EXPECT_EQ(VekStr_DeleteSub(text, "ソb"), 0);
  EXPECT_STREQ(text, "aソc");
  EXPECT_EQ(VekStr_DeleteSub(text, "zz"), 0);
  EXPECT_STREQ(text, "aソc");
  char trail[] = "\x83\x41";  // "ア": its trail byte is "A"
  EXPECT_EQ(VekStr_DeleteSub(trail, "A"), 0);
  EXPECT_STREQ(trail, "ア");

  char lines[] = "表\nrest\n";
  EXPECT_EQ(VekStr_CutAtNewline(lines), 0);
  EXPECT_STREQ(lines, "表");
}

}  // namespace
