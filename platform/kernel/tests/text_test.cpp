#include <gtest/gtest.h>
#include <locale.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel/text.h"

TEST(Text, Cp932RoundTripKeepsBackslashTrailBytes) {
  std::string cp = "表ソ\\";  // 95 5C, 83 5C, 5C
  ASSERT_EQ(cp, std::string("\x95\x5C\x83\x5C\x5C"));
  auto u = Kernel_Cp932ToUtf8(cp);
  ASSERT_TRUE(u);
  EXPECT_EQ(*u, std::string("\xe8\xa1\xa8\xe3\x82\xbd\x5c"));
  auto back = Kernel_Utf8ToCp932(*u);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, cp);
}

TEST(Text, ConversionNeverSubstitutes) {
  EXPECT_FALSE(Kernel_Cp932ToUtf8("\x81"));           // dangling lead byte
  EXPECT_FALSE(Kernel_Utf8ToCp932("\xf0\x9f\x98\x80"));  // no CP932 form
  EXPECT_FALSE(Kernel_Utf8ToCp932("\xff"));            // not UTF-8
}

TEST(Text, CaseFoldingOnWholeCharactersOnly) {
  struct Case { const char* a; const char* b; bool equal; } cases[] = {
      {"abc", "ABC", true},
      {"ａｂ", "ＡＢ", true},     // full-width Latin
      {"αω", "ΑΩ", true},         // Greek
      {"ая", "АЯ", true},         // Cyrillic, both halves
      {"ёо", "ЁО", true},
      {"ア", "ヂ", false},         // 83 41 vs 83 61: trail bytes never fold
      {"表a", "表A", true},
  };
  for (auto& c : cases) EXPECT_EQ(Kernel_EqualNoCase(c.a, c.b), c.equal) << c.a;
  char s[] = "ア.txt";
  Kernel_StrUpper(s);
  EXPECT_STREQ(s, "ア.TXT");
}

TEST(Text, CharLenStopsAtDanglingLeadByte) {
  EXPECT_EQ(Kernel_CharLen("\x81"), 0u);
  EXPECT_EQ(Kernel_CharLen("表"), 2u);
  EXPECT_EQ(Kernel_CharLen("ｶ"), 1u);  // half-width katakana is one byte
}

// A library's entry point runs the suite under "C" and gives the host's
// thread its own locale back, whatever the host chose (UTF-8 here: the C
// locale's characters are one byte, UTF-8's up to six).
TEST(Text, CLocaleScopeRestoresTheHostsThreadLocale) {
  Kernel_InitLibrary();
  locale_t host = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(0));
  ASSERT_NE(host, static_cast<locale_t>(0));
  locale_t before = uselocale(host);
  ASSERT_GT(MB_CUR_MAX, 1u);
  {
    KernelCLocale c_locale;
    EXPECT_EQ(MB_CUR_MAX, 1u);
    {
      KernelCLocale nested;  // an export calling another
      EXPECT_EQ(MB_CUR_MAX, 1u);
    }
    EXPECT_EQ(MB_CUR_MAX, 1u);
  }
  EXPECT_GT(MB_CUR_MAX, 1u);
  EXPECT_EQ(uselocale(static_cast<locale_t>(0)), host);
  uselocale(before);
  freelocale(host);
}

TEST(Text, LinesAtLineFeedsWithoutTheirCarriageReturns) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\n", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\rb\r\r\n", {"a\rb\r"}},  // only the return before the feed goes
      {"\n", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Kernel_SplitLines(c.text), c.lines) << c.text;
}
