/*
 * Tests Str_KeepDigitsDot on clean, empty, mixed and multibyte text, where only digits and dots
 * survive, and then on a three-byte buffer that cuts the copy to two characters.
 */
#include <gtest/gtest.h>

#include "tools/penau/str_keep_digits_dot.h"

namespace {

TEST(KeepDigitsDot, OtherBytesAreRemoved) {
  const struct {
    const char* text;
    int only;
    const char* cleaned;
  } cases[] = {{"0.35", 1, ""}, {"", 1, ""}, {"0.3a", 0, "0.3"}, {"x", 0, ""}, {"1,5 mm", 0, "15"}, {"漢1", 0, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts empty because a result of 1 leaves the buffer unwritten.
    char cleaned[8] = "";
    EXPECT_EQ(Str_KeepDigitsDot(c.text, cleaned, sizeof cleaned), c.only);
    EXPECT_STREQ(cleaned, c.cleaned);
  }
  char small[3] = "";
  EXPECT_EQ(Str_KeepDigitsDot("12345x", small, sizeof small), 0);
  EXPECT_STREQ(small, "12");
}

}  // namespace
