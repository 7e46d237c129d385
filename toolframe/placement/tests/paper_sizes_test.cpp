/*
 * Checks the standard paper tables: naming a size with a relation to the nearest standard sheet,
 * table lookups against sizes computed for series 2 and 3, the size of a paper description, a
 * sheet's paper name, and the fixed-width feed names. Refused input leaves zero sizes, an
 * unchanged name, or a row of asterisks.
 */
#include "toolframe/placement/paper_sizes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct NameCase {
  double height;
  double width;
  const char* relation;
  const char* name;
};

TEST(PaperSizeName, EqualSmallestHoldingOrLargest) {
  // "=" for an exact size, with a tolerance that absorbs 297.000001; "<" names the smallest sheet
  // that holds the size; ">" names the largest when none holds it.
  const NameCase cases[] = {
      {297, 210, "=", "A4縦"},  {300, 200, "<", "B4縦"},  {2000, 1000, ">", "B0縦"},
      {1000, 2000, ">", "B0横"}, {210, 297, "=", "A4横"},  {364, 257, "=", "B4縦"},
      {100, 100, "<", "A6縦"},   {366, 228, "=", "9ｲﾝﾁ"},  {297.000001, 210, "=", "A4縦"},
  };
  for (const NameCase& c : cases) {
    char relation[kVekPrnPaperRelationSize] = "?";
    char name[kVekPrnPaperNameSize] = "?";
    VekPrn_PaperSizeName(c.height, c.width, relation, name);
    EXPECT_STREQ(relation, c.relation) << c.height << "x" << c.width;
    EXPECT_STREQ(name, c.name) << c.height << "x" << c.width;
  }
}

TEST(PaperTables, LookupAndComputedSizesAgree) {
  double width = 0, height = 0;
  // Lookup takes orientation before number and returns width before height; VekPrn_IsoPaperSize
  // takes number before orientation and returns height before width.
  ASSERT_EQ(VekPrn_StdPaperLookup(2, 1, 0, &width, &height), 1);
  EXPECT_EQ(width, 841);
  EXPECT_EQ(height, 1189);
  ASSERT_EQ(VekPrn_StdPaperLookup(2, 2, 0, &width, &height), 1);
  EXPECT_EQ(width, 1189);
  EXPECT_EQ(height, 841);
  ASSERT_EQ(VekPrn_StdPaperLookup(21, 1, 0, &width, &height), 1);
  EXPECT_EQ(height, 366);
  EXPECT_EQ(width, 279);
  // A number past the table fails and zeroes both outputs.
  EXPECT_EQ(VekPrn_StdPaperLookup(2, 1, 7, &width, &height), 0);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);

  for (int series : {2, 3}) {
    for (int number = 0; number <= 6; ++number) {
      for (int orientation : {1, 2}) {
        double tw = 0, th = 0, ih = -1, iw = -1;
        ASSERT_EQ(VekPrn_StdPaperLookup(series, orientation, number, &tw, &th), 1);
        ASSERT_EQ(VekPrn_IsoPaperSize(series, number, orientation, &ih, &iw), 1);
        EXPECT_EQ(th, ih) << series << "/" << number << "/" << orientation;
        EXPECT_EQ(tw, iw) << series << "/" << number << "/" << orientation;
      }
    }
  }
  // Series 4, numbers 7 and -1, and orientations 3 and 0 are each refused.
  const int bad[][3] = {{4, 0, 1}, {2, 7, 1}, {3, -1, 1}, {2, 0, 3}, {2, 0, 0}};
  for (const auto& b : bad) {
    double h = -1, w = -1;
    EXPECT_EQ(VekPrn_IsoPaperSize(b[0], b[1], b[2], &h, &w), 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(w, 0);
  }
}

TEST(PaperTables, SizeOfAPaperDescription) {
  VekPaperDesc paper{};
  double height = -1, width = -1;
  // Custom paper is set as width, height but reported as height, width.
  VekPaper_SetCustom(&paper, 420, 297);
  ASSERT_EQ(VekPrn_PaperSize(&paper, &height, &width), 1);
  EXPECT_EQ(width, 420);
  EXPECT_EQ(height, 297);

  VekPaper_SetSeries(&paper, 3, 2, 4);
  ASSERT_EQ(VekPrn_PaperSize(&paper, &height, &width), 1);
  EXPECT_EQ(height, 257);
  EXPECT_EQ(width, 364);

  paper = VekPaperDesc{};
  paper.paper_kind = 23;  // 13 inches from the formula, not the table row
  // 13 * 25.4 = 330.2 mm comes from the formula.
  ASSERT_EQ(VekPrn_PaperSize(&paper, &height, &width), 1);
  EXPECT_DOUBLE_EQ(height, 13 * 25.4);
  EXPECT_EQ(width, 366);

  for (int kind : {0, 4, 18, 24, -1}) {
    paper.paper_kind = static_cast<int16_t>(kind);
    EXPECT_EQ(VekPrn_PaperSize(&paper, &height, &width), 0) << kind;
    EXPECT_EQ(height, 0);
    EXPECT_EQ(width, 0);
  }
  // A series number with no table row fails as well.
  VekPaper_SetSeries(&paper, 2, 1, 9);
  EXPECT_EQ(VekPrn_PaperSize(&paper, &height, &width), 0);
}

TEST(PaperTables, SheetPaperNames) {
  VekPrintCondition sheet{};
  char relation[kVekPrnPaperRelationSize] = "?";
  char name[kVekPrnPaperNameSize] = "?";
  VekPaper_SetSeries(&sheet.paper, 3, 2, 1);
  VekPrn_SheetPaperName(&sheet, relation, name);
  EXPECT_STREQ(relation, "=");
  EXPECT_STREQ(name, "B1横");

  // Width 200, height 300 names like the 300 x 200 case above.
  VekPaper_SetCustom(&sheet.paper, 200, 300);
  VekPrn_SheetPaperName(&sheet, relation, name);
  EXPECT_STREQ(relation, "<");
  EXPECT_STREQ(name, "B4縦");

  // A failed lookup leaves the previous name in place.
  VekPaper_SetSeries(&sheet.paper, 2, 1, 9);  // no row: unchanged
  VekPrn_SheetPaperName(&sheet, relation, name);
  EXPECT_STREQ(name, "B4縦");

  sheet.paper.paper_kind = 20;
  VekPrn_SheetPaperName(&sheet, relation, name);
  EXPECT_STREQ(name, "*****");
}

TEST(PaperTables, FeedNamesAreNineBytesAndAZero) {
  const char* expected[] = {"未設定   ", "自動給紙 ", "自動ﾛｰﾙ紙", "手差し紙 ",
                            "ｾﾝｻｰ用紙 ", "連続用紙 ", "*********"};
  const int kinds[] = {0, 1, 2, 3, 4, 5, 6};
  // Each name is padded to nine bytes plus its zero; the 'X' fill shows whether anything is
  // written beyond those ten bytes.
  for (int i = 0; i < 7; ++i) {
    char out[kVekPrnFeedNameSize + 4];
    std::memset(out, 'X', sizeof out);
    VekPrn_FeedName(kinds[i], out);
    EXPECT_STREQ(out, expected[i]);
    EXPECT_EQ(std::strlen(out), 9u);
    EXPECT_EQ(out[kVekPrnFeedNameSize], 'X');  // nothing written past the ten bytes
  }
  char out[kVekPrnFeedNameSize];
  // An exactly sized buffer is enough, and an unknown kind gives the asterisks.
  VekPrn_FeedName(-1, out);
  EXPECT_STREQ(out, "*********");
}

}  // namespace
