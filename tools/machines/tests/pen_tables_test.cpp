/*
 * Tests the pen-table helpers on blocks built in memory. The row tests use a block whose ten rows
 * carry recognisable values, so each result shows which row and field it came from. Widths, lead
 * hardness names and stocker texts are compared with fixed expectations. A parameterised suite
 * checks VekPen_CollectLayerPens with stored counts both inside and past the 50-entry tables.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tools/machines/pen_tables.h"

namespace {

TEST(PenTables, SplitNo) {
  struct Case {
    int groups, n, pen, group;
  } cases[] = {
      {1, 10, 10, 0}, {1, 11, 1, 1}, {1, 20, 10, 1}, {1, 50, 10, 4}, {1, 51, 0, 0}, {1, 0, 0, 0},
      {1, -3, 0, 0},  {0, 10, 10, 0}, {0, 1, 1, 0},  {0, 11, 0, 0},  {0, 51, 0, 0},
  };
  for (const Case& c : cases) {
    // The outputs start at -7 so that an output the function did not write would show.
    int pen = -7, group = -7;
    VekPen_SplitNo(c.groups, c.n, &pen, &group);
    EXPECT_EQ(pen, c.pen) << c.groups << "/" << c.n;
    EXPECT_EQ(group, c.group) << c.groups << "/" << c.n;
  }
}

// Row i holds 100+i, 200+i, 300+i and 400+i, plus 500+i and 600+i in the group-2 fields. Every
// other byte is 0.
VekPrnPenBlock BlockWithRows() {
  VekPrnPenBlock block;
  std::memset(&block, 0, sizeof block);
  for (int i = 0; i < 10; ++i) {
    VekPenAttrRow& row = block.body.pens.rows[i];
    row.pen_number = static_cast<int16_t>(i + 1);
    row.holder_kind = static_cast<int16_t>(100 + i);
    row.thickness = static_cast<int16_t>(200 + i);
    row.colour = 300 + i;
    row.holder_pen = static_cast<int16_t>(400 + i);
    row.group_thickness_2 = static_cast<int16_t>(500 + i);
    row.group_colour_2 = static_cast<int16_t>(600 + i);
  }
  return block;
}

TEST(PenTables, MachinePenAttrOfAGroupPen) {
  const VekPrnPenBlock block = BlockWithRows();
  VekPenAttrRow row;
  // 23 splits into pen 3, group 2. The result is pen 1's row with pen 3's group_thickness_2 (502)
  // and group_colour_2 (602).
  VekPen_MachinePenAttr(&block, 1, 23, &row);  // pen 3 of group 2
  EXPECT_EQ(+row.pen_number, 1);
  EXPECT_EQ(+row.holder_kind, 100);  // pen 1's row
  EXPECT_EQ(+row.holder_pen, 400);
  EXPECT_EQ(+row.thickness, 502);    // pen 3's row, offset 14
  EXPECT_EQ(+row.colour, 602);       // pen 3's row, offset 22
  // Without groups, 7 is a plain pen and gets row index 6 unchanged, hence 106 and 306.
  VekPen_MachinePenAttr(&block, 0, 7, &row);
  EXPECT_EQ(+row.holder_kind, 106);
  EXPECT_EQ(+row.colour, 306);
}

TEST(PenTables, UnsetRowForPensThatDoNotExist) {
  const VekPrnPenBlock block = BlockWithRows();
  for (int n : {0, -1, 51}) {
    VekPenAttrRow row;
    // Filling the row with 0x33 first shows that every checked field is actually written.
    std::memset(&row, 0x33, sizeof row);
    VekPen_MachinePenAttr(&block, 1, n, &row);
    EXPECT_EQ(+row.pen_number, 0);
    EXPECT_EQ(+row.holder_kind, -1);
    EXPECT_EQ(+row.thickness, -1);
    EXPECT_EQ(+row.colour, -1);
    EXPECT_EQ(+row.holder_pen, -1);
    EXPECT_EQ(+row.group_thickness_1, -1);
    EXPECT_EQ(+row.group_colour_4, -1);
  }
  VekPenAttrRow row;
  VekPen_MachinePenAttr(&block, 0, 11, &row);  // no groups: pen 11 does not exist
  EXPECT_EQ(+row.holder_kind, -1);
}

TEST(PenTables, WidthsAndNames) {
  struct Width {
    int kind, code;
    double mm;
  } widths[] = {{1, 5, 0.35}, {7, 2, 0.5}, {8, 7, 0.7}, {9, 4, 0.4}, {12, 2, 0.2},
                {11, 6, 1.0}, {16, 3, 3.0}, {20, 17, 0.05}, {10, 1, 0.0}, {0, 1, 0.0}};
  for (const Width& w : widths) {
    double mm = -1;
    VekPen_WidthMm(w.kind, w.code, &mm);
    EXPECT_EQ(mm, w.mm) << w.kind << "/" << w.code;
  }
  // Each index equals its code: codes 0 and 8 fall outside 1..7 and give "-".
  const char* names[] = {"-", "４Ｈ", "２Ｈ", " Ｈ ", "ＨＢ", " Ｂ ", "２Ｂ", "４Ｂ", "-"};
  for (int code = 0; code <= 8; ++code) {
    // 5 bytes is the smallest buffer the header allows.
    char text[5];
    VekPen_LeadHardnessName(code, text);
    EXPECT_STREQ(text, names[code]) << code;
  }
  char text[8];
  // Numbered 12 fills both places and numbered 3 gets a leading space. Unnumbered 3 becomes the
  // letter C, and 9 is past the eighth letter, so it gives "-".
  VekPen_NumberText(1, 12, text);
  EXPECT_STREQ(text, "12");
  VekPen_NumberText(1, 3, text);
  EXPECT_STREQ(text, " 3");
  VekPen_NumberText(0, 3, text);
  EXPECT_STREQ(text, " C");
  VekPen_NumberText(0, 9, text);
  EXPECT_STREQ(text, " -");
}

// One case: the stored counts before the call, then the expected counts after it, layer count
// first.
struct Merge {
  int pens, layers;          // counts as stored
  int layers_after, pens_after;
};

class CollectLayerPens : public ::testing::TestWithParam<Merge> {};

TEST_P(CollectLayerPens, MovesWhatFitsAndKeepsTheRest) {
  const Merge m = GetParam();
  VekPrnPenBlock block;
  std::memset(&block, 0, sizeof block);
  VekPrnBlockPens& pens = block.body.pens;
  pens.pen_table_count = static_cast<uint8_t>(m.pens);
  pens.layer_pen_count = static_cast<uint8_t>(m.layers);
  // Pen entry i is {i+1, 100+i} and every old layer entry is {7, i+1, 9}. Moved entries are
  // therefore told apart by layer 0 and a vek_pen of 100 or more.
  for (int i = 0; i < 50; ++i) {
    pens.pen_table[i] = {static_cast<int16_t>(i + 1), static_cast<int16_t>(100 + i)};
    pens.layer_pens[i] = {7, static_cast<int16_t>(i + 1), 9};
  }
  // Saves the byte three from the end of VekPrnBlockPens; the last check expects it to be
  // unchanged after the call.
  const unsigned char after = reinterpret_cast<unsigned char*>(&pens)[sizeof pens - 3];
  VekPen_CollectLayerPens(&block);
  EXPECT_EQ(+pens.layer_pen_count, m.layers_after);
  EXPECT_EQ(+pens.pen_table_count, m.pens_after);
  // The function clamps the stored layer count to 50, so new entries start at min(layers, 50).
  const int old_layers = std::min(m.layers, 50);
  const int moved = m.layers_after - old_layers;
  for (int i = 0; i < moved; ++i) {
    EXPECT_EQ(+pens.layer_pens[old_layers + i].layer, 0);
    EXPECT_EQ(+pens.layer_pens[old_layers + i].pen, i + 1);
    EXPECT_EQ(+pens.layer_pens[old_layers + i].vek_pen, 100 + i);
  }
  for (int i = 0; i < m.pens_after; ++i)  // the rest, moved to the front
    EXPECT_EQ(+pens.pen_table[i].pen, moved + i + 1);
  for (int i = m.pens_after; i < 50; ++i) EXPECT_EQ(+pens.pen_table[i].pen, 0);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(&pens)[sizeof pens - 3], after);
}

// In the {255, 255} case both counts clamp to 50. The layer table is then already full, so nothing
// moves and all 50 pen entries stay.
INSTANTIATE_TEST_SUITE_P(Counts, CollectLayerPens,
                         ::testing::Values(Merge{3, 5, 8, 0},      // the plain case
                                           Merge{0, 5, 5, 0},      // nothing to move
                                           Merge{60, 0, 50, 0},    // pen count clamped to 50
                                           Merge{2, 60, 50, 2},    // layer count clamped, no room
                                           Merge{8, 45, 50, 3},    // overflowing merge keeps 3
                                           Merge{255, 255, 50, 50}));

}  // namespace
