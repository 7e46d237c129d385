// Page sizes, text layout and pdfinfo's answer, without running programs.
#include <gtest/gtest.h>

#include "outside/qdmlconv/conv_pages.h"
#include "outside/qdmlconv/conv_pdf.h"
#include "outside/qdmlconv/conv_text.h"

TEST(ConvClassify, StandardPapersWithinOneMillimetre) {
  struct Case {
    double w, h;
    const char* inf;
  };
  const Case cases[] = {
      {210, 297, "SIZE_ID A\r\nSIZE_NO 4\r\nDIR 1\r\nFREE_X 210\r\nFREE_Y 297\r\nFileType 0\r\n"},
      {209.9, 148.2, "SIZE_ID A\r\nSIZE_NO 5\r\nDIR 2\r\nFREE_X 210\r\nFREE_Y 148\r\nFileType 0\r\n"},
      {257.8, 364, "SIZE_ID B\r\nSIZE_NO 4\r\nDIR 1\r\nFREE_X 257\r\nFREE_Y 364\r\nFileType 0\r\n"},
      {841, 1189, "SIZE_ID A\r\nSIZE_NO 0\r\nDIR 1\r\nFREE_X 841\r\nFREE_Y 1189\r\nFileType 0\r\n"},
      {215.9, 279.4, "SIZE_ID F\r\nSIZE_NO 0\r\nDIR 1\r\nFREE_X 216\r\nFREE_Y 279\r\nFileType 0\r\n"},
      {212, 297, "SIZE_ID F\r\nSIZE_NO 0\r\nDIR 1\r\nFREE_X 212\r\nFREE_Y 297\r\nFileType 0\r\n"},
      {500, 100, "SIZE_ID F\r\nSIZE_NO 0\r\nDIR 2\r\nFREE_X 500\r\nFREE_Y 100\r\nFileType 0\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Conv_InfText(Conv_ClassifyPage(c.w, c.h)), c.inf) << c.w << " x " << c.h;
}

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

TEST(ConvPdfInfo, PagesTurnedAndResolutionBounded) {
  const std::string text =
      "Title: x\nPages:          3\nPage    1 size: 595.276 x 841.89 pts (A4)\nPage    1 rot:  0\n"
      "Page    2 size: 595.276 x 419.528 pts\nPage    2 rot:  90\nPage    3 size: 3370 x 2384 pts\n"
      "Page    3 rot:  270\n";
  const auto pages = Conv_ParsePdfInfo(text);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_DOUBLE_EQ(pages[1].width_pt, 419.528);
  EXPECT_DOUBLE_EQ(pages[1].height_pt, 595.276);
  EXPECT_DOUBLE_EQ(pages[2].width_pt, 2384);
  EXPECT_EQ(Conv_PdfDpi(pages[0]), 300);
  const double dpi = Conv_PdfDpi(pages[2]);  // A0: 139 Mpixel at 300 dpi
  EXPECT_LT(dpi, 300);
  EXPECT_LE(pages[2].width_pt / 72 * dpi * pages[2].height_pt / 72 * dpi, 64.0 * 1024 * 1024);
}
