/*
 * Tests the print sheet tool's page texts: dates in their era, the short bracketed summaries of
 * the page-number, date and title settings, and the lines a printed page carries. PagedSheet
 * builds a sheet that prints only pages 3 to 8, numbered from 5 with "-" on each side of the
 * number. FixedDay always reports 2026-12-13. The Summaries test installs it as the clock and then
 * restores the real clock with nullptr, so date texts do not depend on the day the test runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tools/k3s/page_texts.h"

namespace {

TEST(PageTexts, DatesInTheirEra) {
  struct Case {
    // form 2 writes the era year and form 1 the western year. An era starts again at 1 on its
    // first day, so 1989-01-07 is 昭和64 and 1989-01-08 is 平成1.
    int y, m, d, form;
    const char* text;
  } cases[] = {
      {1989, 1, 7, 2, "昭和64年1月7日"},  {1989, 1, 8, 2, "平成1年1月8日"},  {1926, 12, 25, 2, "昭和1年12月25日"},
      {1912, 7, 29, 2, "明治45年7月29日"}, {1912, 7, 30, 2, "大正1年7月30日"}, {1868, 9, 7, 2, "1868年9月7日"},
      {2019, 4, 30, 2, "平成31年4月30日"}, {2019, 5, 1, 2, "令和1年5月1日"},   {2026, 12, 13, 2, "令和8年12月13日"},
      {2026, 12, 13, 1, "2026年12月13日"}, {10000, 1, 1, 2, "10000年1月1日"},
  };
  for (const Case& c : cases) {
    char text[64];
    VekCalc_DateText(text, sizeof text, c.form, c.y, c.m, c.d);
    EXPECT_STREQ(text, c.text) << c.y << "-" << c.m << "-" << c.d;
  }
  int era = 7, year = 7;
  // Each refusal has its own code: -9198 for a day before Meiji's first day, -9196 for month 13
  // and -9197 for month -1.
  EXPECT_EQ(Date_ToEra(1868, 9, 7, &era, &year), -9198);
  EXPECT_EQ(Date_ToEra(2000, 13, 1, &era, &year), -9196);
  EXPECT_EQ(Date_ToEra(2000, -1, 1, &era, &year), -9197);
  EXPECT_EQ(era, 7);  // nothing written on a refusal
  // A null year pointer is allowed, and the era is still written.
  EXPECT_EQ(Date_ToEra(1868, 9, 8, &era, nullptr), 0);
  EXPECT_EQ(era, kEraMeiji);
}

VekPrintCondition PagedSheet() {
  VekPrintCondition sheet{};
  VekPrnBlockPages& b = sheet.block.body.pages;
  b.page_number_on = 1, b.page_number_vertical = 2, b.page_number_horizontal = 2;
  std::strcpy(b.page_prefix, "-");
  std::strcpy(b.page_suffix, "-");
  b.first_page_number = 5;
  b.all_pages = 0, b.range_first = 3, b.range_last = 8;
  // Flag 2 limits printing to range_first..range_last; the later test sets it to 1 to print all
  // pages.
  sheet.page_range_flag = 2;
  return sheet;
}

void FixedDay(SYSTEMTIME* t) {
  *t = SYSTEMTIME{};
  t->wYear = 2026, t->wMonth = 12, t->wDay = 13;
}

TEST(PageTexts, Summaries) {
  VekPrintCondition sheet = PagedSheet();
  VekPrnBlockPages& b = sheet.block.body.pages;
  char text[128];
  VekYoshiCalc_PageNoText(text, sizeof text, &b);
  EXPECT_STREQ(text, "(下/ｾﾝﾀｰ,P3～,- 5 -,明朝)");
  // With no prefix or suffix the number reads 番号のみ, vertical 9 shows **, and all pages starts the
  // summary at P1.
  b.page_prefix[0] = b.page_suffix[0] = 0, b.all_pages = 1, b.page_number_vertical = 9;
  VekYoshiCalc_PageNoText(text, sizeof text, &b);
  EXPECT_STREQ(text, "(**/ｾﾝﾀｰ,P1～,番号のみ,明朝)");

  VekCalc_SetClock(FixedDay);
  b.date_form = 2, b.date_vertical = 1, b.date_horizontal = 3;
  VekYoshiCalc_DateText(text, sizeof text, &b);
  EXPECT_STREQ(text, "(上/右,令和8年12月13日,明朝)");
  VekCalc_SetClock(nullptr);

  // A title that fills its whole field is read within it.
  std::memset(b.top_title, 'T', sizeof b.top_title);
  b.top_title_horizontal = 1;
  VekYoshiCalc_TitleText(text, sizeof text, &b, true);
  EXPECT_EQ(std::string(text), "(左,明朝,[" + std::string(sizeof b.top_title, 'T') + "])");
  std::strcpy(b.bottom_title, "工事名");
  b.bottom_title_horizontal = 3;
  VekYoshiCalc_TitleText(text, sizeof text, &b, false);
  EXPECT_STREQ(text, "(右,明朝,[工事名])");
}

TEST(PageTexts, PageLinesFollowTheRangeAndTheFirstNumber) {
  VekPrintCondition sheet = PagedSheet();
  VekPrnBlockPages& b = sheet.block.body.pages;
  b.top_title_on = 1, b.top_title_horizontal = 0;  // not stored by the dialog: shown left
  std::strcpy(b.top_title, "表題");
  b.date_on = 1, b.date_form = 1, b.date_vertical = 2, b.date_horizontal = 1;
  SYSTEMTIME day{};
  FixedDay(&day);

  EXPECT_FALSE(VekCalc_PagePrinted(&sheet, 2));
  EXPECT_TRUE(VekCalc_PagePrinted(&sheet, 3));
  EXPECT_TRUE(VekCalc_PagePrinted(&sheet, 8));
  EXPECT_FALSE(VekCalc_PagePrinted(&sheet, 9));
  VekPageLine lines[4];
  // Page 4 gets three lines: the title, the date and the number. The number is 5 + (4 - 3),
  // counted from the range's first page.
  ASSERT_EQ(VekCalc_PageLines(&sheet, 4, day, lines), 3);
  EXPECT_STREQ(lines[0].text, "表題");
  EXPECT_EQ(lines[0].band, VekPageBand::kTop);
  EXPECT_EQ(lines[0].align, VekPageAlign::kLeft);
  EXPECT_STREQ(lines[1].text, "2026年12月13日");
  EXPECT_EQ(lines[1].band, VekPageBand::kBottom);
  EXPECT_EQ(lines[1].align, VekPageAlign::kLeft);
  EXPECT_STREQ(lines[2].text, "- 6 -");  // page 4 is the second printed: 5 + 1
  EXPECT_EQ(lines[2].band, VekPageBand::kBottom);
  EXPECT_EQ(lines[2].align, VekPageAlign::kCentre);

  // All pages printed: page p carries first number + p - 1.
  sheet.page_range_flag = 1;
  EXPECT_TRUE(VekCalc_PagePrinted(&sheet, 2));
  ASSERT_EQ(VekCalc_PageLines(&sheet, 4, day, lines), 3);
  EXPECT_STREQ(lines[2].text, "- 8 -");
}

}  // namespace
