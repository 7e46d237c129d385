// Replacing every occurrence and blank-separated fields on CP932 texts: a
// replacement that holds what it replaces ends, a trail byte is never the
// start of a match, and a result too large for its buffer leaves the text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/printout/pdf/stage_strings.h"

TEST(StageStrings, ReplaceAllSearchesOnAfterEachInsertedText) {
  struct Case {
    const char *text, *old_text, *new_text, *want;
  } cases[] = {
      {"aaa", "a", "aa", "aaaaaa"},
      {"abcabc", "bc", "X", "aXaX"},
      {"abc", "x", "y", "abc"},
      {"/Error /Error", "/Error", "", " "},
      // "ア" ends in the byte of "A": only the standing "A" is replaced.
      {"アA", "A", "B", "アB"},
  };
  for (const Case& c : cases) {
    char buffer[32];
    std::strcpy(buffer, c.text);
    ASSERT_EQ(VekStr_ReplaceAll(buffer, sizeof buffer, c.old_text, c.new_text), 0) << c.text;
    EXPECT_STREQ(buffer, c.want) << c.text;
    std::string grown = c.text;
    ASSERT_EQ(VekStr_ReplaceAll(&grown, c.old_text, c.new_text), 0);
    EXPECT_EQ(grown, c.want);
  }
}

TEST(StageStrings, ReplaceAllRefusesWhatItCannotDo) {
  char exact[7] = "aaa";
  EXPECT_EQ(VekStr_ReplaceAll(exact, sizeof exact, "a", "aa"), 0) << "six bytes and the zero fit";
  char tight[6] = "aaa";
  EXPECT_EQ(VekStr_ReplaceAll(tight, sizeof tight, "a", "aa"), -9286);
  EXPECT_STREQ(tight, "aaa") << "left as it was";
  char text[8] = "abc";
  EXPECT_EQ(VekStr_ReplaceAll(nullptr, 8, "a", "b"), -9286);
  EXPECT_EQ(VekStr_ReplaceAll(text, sizeof text, nullptr, "b"), -9286);
  EXPECT_EQ(VekStr_ReplaceAll(text, sizeof text, "", "b"), -9286) << "an empty text never ends";
  EXPECT_EQ(VekStr_ReplaceAll(text, sizeof text, "a", nullptr), -9286);
  EXPECT_STREQ(text, "abc");
}

TEST(StageStrings, BlankFieldsCountRunsOfSpacesAndTabsAsOne) {
  const char* text = "  /Key \t /Error   　two";
  char out[16] = "x";
  ASSERT_EQ(VekStr_GetBlankField(text, 1, out, sizeof out), 0);
  EXPECT_STREQ(out, "/Key");
  ASSERT_EQ(VekStr_GetBlankField(text, 2, out, sizeof out), 0);
  EXPECT_STREQ(out, "/Error");
  ASSERT_EQ(VekStr_GetBlankField(text, 3, out, sizeof out), 0);
  EXPECT_STREQ(out, "　two") << "a full-width space is no blank";
  EXPECT_EQ(VekStr_GetBlankField(text, 4, out, sizeof out), -9288);
  EXPECT_EQ(VekStr_GetBlankField(text, 0, out, sizeof out), -9287);
  EXPECT_EQ(VekStr_GetBlankField(text, 2, out, 4), -9287) << "does not fit";
  EXPECT_EQ(VekStr_GetBlankField(nullptr, 1, out, sizeof out), -9287);
}
