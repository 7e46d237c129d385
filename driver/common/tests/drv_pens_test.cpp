/*
 * Checks how pen numbers map to groups, colours, output bits and widths in a print sheet. Each
 * test builds a zeroed VekPrintCondition with Sheet(), sets only the fields under test, and reads
 * the answers back. Pens past 10 count only once block.tail.pen_groups is non-zero, so most tests
 * ask once before and once after setting it.
 */
#include "driver/common/drv_pens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Zeroed, so every pen row, use bit and group count starts at 0 and only the fields a test sets
// count.
std::unique_ptr<VekPrintCondition> Sheet() {
  auto s = std::make_unique<VekPrintCondition>();
  std::memset(s.get(), 0, sizeof *s);
  return s;
}

// Without extended pens only 1 to 10 split; with them, pen 20 gives group 1, number 10 and pen 50
// gives group 4, number 10.
TEST(DrvPens, SplitGroupNo) {
  struct Case {
    int extended, pen, ok, group, number;
  } cases[] = {
      {0, 1, 1, 0, 1}, {0, 10, 1, 0, 10}, {0, 11, 0, 0, 0}, {0, 0, 0, 0, 0},
      {1, 11, 1, 1, 1}, {1, 20, 1, 1, 10}, {1, 50, 1, 4, 10}, {1, 51, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Seeded with -1 so the zeros expected on failure show the call wrote them.
    int g = -1, n = -1;
    EXPECT_EQ(VekPrn_PenSplitGroupNo(c.extended, c.pen, &g, &n), c.ok) << c.pen;
    EXPECT_EQ(g, c.group) << c.pen;
    EXPECT_EQ(n, c.number) << c.pen;
  }
}

TEST(DrvPens, ColourNumbersByRank) {
  auto s = Sheet();
  // Row index 2 holds pen 3.
  s->block.body.pens.rows[2].colour = 0x00070005;  // low 16 bits: colour 5
  s->block.body.pens.rows[2].group_colour_2 = 12;
  int colour = -1;
  EXPECT_EQ(VekPrn_PenColorNo(s.get(), 3, &colour), 1);
  EXPECT_EQ(colour, 5);
  EXPECT_EQ(VekPrn_PenColorNo(s.get(), 23, &colour), 0);  // no pen groups
  EXPECT_EQ(colour, 0);
  s->block.tail.pen_groups = 1;
  // Pen 23 splits to group 2, number 3, so the colour comes from row 2's group_colour_2.
  EXPECT_EQ(VekPrn_PenColorNo(s.get(), 23, &colour), 1);  // group 2, pen 3
  EXPECT_EQ(colour, 12);
  EXPECT_EQ(VekPrn_PenColorNo(nullptr, 3, &colour), 0);
}

TEST(DrvPens, OutputBitsWherePenUseBitsLie) {
  auto s = Sheet();
  // The byte is pen / 8 and the bit is pen % 8: pen 10 gives byte 1, bit 2.
  s->pen_use_bits[0] = 0x02;        // pen 1: bit 1 of byte 0
  s->pen_use_bits[1] = 0x04;        // pen 10: bit 2 of byte 1
  s->group_pen_use_bits[2] = 0x08;  // group 2, pen 3
  EXPECT_EQ(VekPrn_PenIsOutput(s.get(), 1), 1);
  EXPECT_EQ(VekPrn_PenIsOutput(s.get(), 2), 0);
  EXPECT_EQ(VekPrn_PenIsOutput(s.get(), 10), 1);
  EXPECT_EQ(VekPrn_PenIsOutput(s.get(), 23), 0);  // no pen groups
  s->block.tail.pen_groups = 1;
  EXPECT_EQ(VekPrn_PenIsOutput(s.get(), 23), 1);
  // Pen 24 is group 2, number 4, whose bit 4 is clear; pen 51 is past the groups.
  EXPECT_EQ(VekPrn_PenIsOutput(s.get(), 24), 0);
  EXPECT_EQ(VekPrn_PenIsOutput(s.get(), 51), 0);
}

TEST(DrvPens, WidthsOfRowsAndPens) {
  EXPECT_DOUBLE_EQ(DraftRast_PenWidthPx(20, 5), 0.5);
  EXPECT_DOUBLE_EQ(DraftRast_PenWidthPx(20, 18), 0.1);
  testing::internal::CaptureStdout();
  EXPECT_DOUBLE_EQ(DraftRast_PenWidthPx(20, 19), 0.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "VekDev_QueryPenThick_ISO size=19\n");
  auto s = Sheet();
  // Row 1 holds pen 2, which PenWidthMm reads below.
  VekPenAttrRow& row = s->block.body.pens.rows[1];
  row.holder_kind = 20;
  row.thickness = 10;
  EXPECT_DOUBLE_EQ(DraftRast_PenRowWidth(&row), 1.0);
  EXPECT_DOUBLE_EQ(DraftRast_PenWidthMm(&s->block, 2), 1.0);
  EXPECT_DOUBLE_EQ(DraftRast_PenWidthMm(&s->block, 0), 0.0);
  EXPECT_DOUBLE_EQ(DraftRast_PenWidthMm(&s->block, 11), 0.0);  // no pen groups
}

}  // namespace
