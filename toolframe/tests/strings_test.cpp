/*
 * Table and case tests of the string helpers. They cover insert and delete in place with their
 * range errors, and searching and removing that treat a double-byte character as one unit, so a
 * trail byte never matches alone. They also cover formatting to fixed decimals in a bounded buffer
 * and counting characters. Each test works on its own local buffers, and the negative numbers it
 * checks are the helpers' error results.
 */
#include "toolframe/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the table: the text is copied into a 32-byte buffer and edited at `position`, then
// both the returned code and the buffer's text are checked.
struct EditCase {
  const char* text;
  int position;
  const char* insert;  // Str_Insert when set, else Str_Delete of `count`
  int count;
  int result;
  const char* after;
};

TEST(StrEdit, InsertAndDeleteTable) {
  // An insert accepts positions from 0 to the text's length; 4 or -1 on "abc" gives -9206 and
  // leaves the buffer untouched. A delete of 2 at 4 on "abcdef" takes the last two characters,
  // while 2 at 5 would reach past the end and gives -9207, as any delete on the empty text does.
  const EditCase cases[] = {
      {"abc", 0, "X", 0, 0, "Xabc"},
      {"abc", 3, "\\", 0, 0, "abc\\"},  // at the end: appends
      {"abc", 4, "X", 0, -9206, "abc"},
      {"abc", -1, "X", 0, -9206, "abc"},
      {"abcdef", 1, nullptr, 2, 0, "adef"},
      {"abcdef", 4, nullptr, 2, 0, "abcd"},
      {"abcdef", 5, nullptr, 2, -9207, "abcdef"},
      {"", 0, nullptr, 0, -9207, ""},
  };
  for (const auto& c : cases) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s", c.text);
    int result = c.insert ? Str_Insert(buffer, c.position, c.insert) : Str_Delete(buffer, c.position, c.count);
    EXPECT_EQ(result, c.result) << c.text << " @" << c.position;
    EXPECT_STREQ(buffer, c.after) << c.text << " @" << c.position;
  }
  EXPECT_EQ(Str_Insert(nullptr, 0, "x"), -9206);
  EXPECT_EQ(Str_Delete(nullptr, 0, 1), -9207);
}

TEST(StrFindMb, MatchesOnlyWholeCharacters) {
  const char* text = "\x95\x5C" "A\\";  // 表 A backslash
  EXPECT_EQ(Str_FindMb(text, "\\"), text + 3);  // not the trail byte of 表
  const char* katakana = "x\x83\x41";  // x ア (trail byte 0x41 is "A")
  EXPECT_EQ(Str_FindMb(katakana, "A"), nullptr);
  const char* abc = "abc";
  EXPECT_EQ(Str_FindMb(abc, "bc"), abc + 1);
  EXPECT_EQ(Str_FindMb(abc, ""), abc);
  EXPECT_EQ(Str_FindMb(abc, "abcd"), nullptr);
  // A null text or a null pattern finds nothing instead of failing.
  EXPECT_EQ(Str_FindMb(static_cast<const char*>(nullptr), "a"), nullptr);
  EXPECT_EQ(Str_FindMb(abc, nullptr), nullptr);
  // A lead byte before the zero ends the text: a match may not use it.
  const char* dangling = "ab\x82";
  EXPECT_EQ(Str_FindMb(dangling, "b\x82"), dangling + 1);  // the pattern ends at its own lead byte too
  EXPECT_EQ(Str_FindMb(dangling, "\x82"), dangling);       // empty pattern
}

TEST(StrRemoveAll, RemovesEveryWholeOccurrence) {
  // The result is the number of occurrences taken out, and the text closes up behind each one.
  char text[32] = "a\x95\x5C" "b\x95\x5C";  // a表b表
  EXPECT_EQ(Str_RemoveAll(text, "\x95\x5C"), 2);
  EXPECT_STREQ(text, "ab");
  char slashes[32] = "\x95\x5C\\x\\";  // 表\x\ : only single-byte backslashes go
  EXPECT_EQ(Str_RemoveAll(slashes, "\\"), 2);
  EXPECT_STREQ(slashes, "\x95\x5C" "x");
  char dangling[32] = "aXa\x82";
  EXPECT_EQ(Str_RemoveAll(dangling, "a"), 2);
  EXPECT_STREQ(dangling, "X\x82");
  char same[8] = "abc";
  // An empty pattern removes nothing and returns 0, instead of matching at every position.
  EXPECT_EQ(Str_RemoveAll(same, ""), 0);
  EXPECT_STREQ(same, "abc");
}

TEST(StrRemoveChars, KeepsDoubleByteCharactersWhole) {
  char text[32] = "a,b\x95\x5C,\\c";  // a,b表,\c
  EXPECT_EQ(Str_RemoveChars(text, ",\\"), 3);
  EXPECT_STREQ(text, "ab\x95\x5C" "c");
  char kana[32] = "\x83\x41" "A\x83\x61";  // アAヂ
  // The set may hold double-byte characters, and the result counts bytes: the one matching
  // double-byte character removed gives 2. The first character, which has the same lead byte,
  // stays.
  EXPECT_EQ(Str_RemoveChars(kana, "\x83\x61"), 2);
  EXPECT_STREQ(kana, "\x83\x41" "A");
}

TEST(StrFormatDouble, DecimalsAndBufferSize) {
  char out[64];
  EXPECT_EQ(Str_FormatDouble(1.23456, out, 3, sizeof out), 0);
  EXPECT_STREQ(out, "1.235");
  EXPECT_EQ(Str_FormatDouble(2.0, out, 0, sizeof out), 0);
  EXPECT_STREQ(out, "2");
  // Asking for 14 decimals writes only 10.
  EXPECT_EQ(Str_FormatDouble(0.5, out, 14, sizeof out), 0);
  EXPECT_STREQ(out, "0.5000000000");
  char small[4];
  // "12345" and its terminator need 6 bytes, more than the 4 given, so the call gives -9638 and
  // leaves the buffer empty rather than cut short.
  EXPECT_EQ(Str_FormatDouble(12345.0, small, 0, sizeof small), -9638);
  EXPECT_STREQ(small, "");
  // 1e308 with 10 decimals needs far more than 64 bytes, so it fails in the same way.
  EXPECT_EQ(Str_FormatDouble(1e308, out, 10, sizeof out), -9638);
  EXPECT_EQ(Str_FormatDouble(1.0, nullptr, 2, 10), -9638);
}

TEST(StrCharCount, CountsCharactersAndStopsAtDanglingLead) {
  EXPECT_EQ(Str_CharCount("a\x95\x5C" "b"), 3);
  EXPECT_EQ(Str_CharCount(""), 0);
  // A lead byte with nothing after it is not counted, so "ab" followed by a lone lead byte counts
  // 2.
  EXPECT_EQ(Str_CharCount("ab\x82"), 2);
  EXPECT_EQ(Str_CharCount(nullptr), -9210);
}

}  // namespace
