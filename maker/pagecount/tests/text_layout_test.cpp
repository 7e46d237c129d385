// The text documents' pagination, shared by their converters and the count.
#include <gtest/gtest.h>

#include "maker/pagecount/text_layout.h"

TEST(ConvText, PagesLinesFormFeedsTabsAndWrapping) {
  std::string text;
  for (int i = 1; i <= 130; ++i) text += "line " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
  std::vector<std::vector<std::string>> pages;
  ASSERT_TRUE(Conv_LayoutText(text, &pages));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].size(), 60u);
  EXPECT_EQ(pages[2].size(), 10u);
  EXPECT_EQ(pages[1][0], "line 61");

  // A form feed starts a page; one at the very end starts none.
  ASSERT_TRUE(Conv_LayoutText("a\fb\n\f", &pages));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1], std::vector<std::string>{"b"});

  // 200 columns wrap at 80; a double-byte character never splits.
  ASSERT_TRUE(Conv_LayoutText(std::string(200, 'x'), &pages));
  ASSERT_EQ(pages[0].size(), 3u);
  EXPECT_EQ(pages[0][0].size(), 80u);
  EXPECT_EQ(pages[0][2].size(), 40u);
  ASSERT_TRUE(Conv_LayoutText(std::string(79, 'x') + "\x95\x5C" + "y", &pages));
  ASSERT_EQ(pages[0].size(), 2u);
  EXPECT_EQ(pages[0][1], "\x95\x5Cy");

  // Tabs stop every 8 columns.
  ASSERT_TRUE(Conv_LayoutText("ab\tc\t\td", &pages));
  EXPECT_EQ(pages[0][0], "ab      c               d");
}

TEST(ConvText, ControlBytesAndInvalidCp932AreRefused) {
  std::vector<std::vector<std::string>> pages;
  for (const char* bad : {"a\x01", "a\rb", "\x81", "\x81\x20", "\xFD", "\x80", "a\x7F"})
    EXPECT_FALSE(Conv_LayoutText(bad, &pages)) << bad;
  EXPECT_TRUE(Conv_LayoutText("\xB1\xB2 \x88\x9F", &pages));  // half-width kana and a kanji
}

