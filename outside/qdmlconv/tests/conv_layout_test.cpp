// Page sizes and pdfinfo's answer, without running programs.
#include <gtest/gtest.h>

#include "outside/qdmlconv/conv_pages.h"
#include "outside/qdmlconv/conv_pdf.h"

// Each case is a size near A or B within 1 mm, or one outside it, checked through the INF text it
// yields.
TEST(ConvClassify, StandardPapersWithinOneMillimetre) {
  struct Case {
    double w, h;
    const char* inf;
  };
  // 215.9 x 279.4 and 212 x 297 are more than 1 mm from every A and B size, so they are free
  // sizes. 500 x 100 is wider than tall, so DIR 2.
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

TEST(ConvPdfInfo, PagesTurnedAndResolutionBounded) {
  // Page 2 has rot 90 and page 3 has rot 270, so their width and height come out swapped.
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
  // The reduced resolution keeps page 3 within 64 Mi pixels.
  EXPECT_LE(pages[2].width_pt / 72 * dpi * pages[2].height_pt / 72 * dpi, 64.0 * 1024 * 1024);
}
