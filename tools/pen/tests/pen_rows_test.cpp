// The pen-group rows as the operator edits them and what OK stores.
#include <gtest/gtest.h>

#include "tools/pen/pen_rows.h"

namespace {

// The row is marked set.
VekPenRow Triple(int16_t layer, int16_t pen, int16_t vek_pen) { return VekPenRow{true, layer, pen, vek_pen}; }

// Rows 5, 1 and 2 are set out of order. Store packs them in row order (1, 2, 5) into entries 0 to
// 2 with count 3, and it zeroes the stale entry after them.
TEST(PenRows, SetRowsAreStoredInOrderWithoutGaps) {
  VekPenRowTable t;
  ASSERT_TRUE(VekPenRows_Set(&t, 5, Triple(5, 5, 5)));
  ASSERT_TRUE(VekPenRows_Set(&t, 1, Triple(1, 1, 1)));
  ASSERT_TRUE(VekPenRows_Set(&t, 2, Triple(0, 2, 2)));
  VekPrnBlockPens pens{};
  pens.layer_pens[3] = VekLayerPenEntry{9, 9, 9};  // stale row past the new count
  VekPenRows_Store(t, &pens);
  EXPECT_EQ(pens.layer_pen_count, 3);
  EXPECT_EQ(pens.layer_pens[0].layer, 1);
  EXPECT_EQ(pens.layer_pens[1].pen, 2);
  EXPECT_EQ(pens.layer_pens[2].vek_pen, 5);
  EXPECT_EQ(pens.layer_pens[3].layer, 0);

  VekPenRowTable back;
  // Loading puts the three entries into rows 1 to 3, since rows count from 1. Row 4 stays empty.
  VekPenRows_Load(pens, &back);
  EXPECT_EQ(VekPenRows_SetCount(back), 3);
  EXPECT_TRUE(back.row[3].set);
  EXPECT_FALSE(back.row[4].set);
}

// Rows are 1..50: row 0 (which would write before the first row) and 51
// change nothing.
TEST(PenRows, RowNumbersOutsideOneToFiftyChangeNothing) {
  // Set, Clear and InsertEmpty each report false for rows 0, -1 and 51 and leave the table empty.
  VekPenRowTable t;
  for (int r : {0, -1, 51}) {
    SCOPED_TRACE(r);
    EXPECT_FALSE(VekPenRows_Set(&t, r, Triple(1, 1, 1)));
    EXPECT_FALSE(VekPenRows_Clear(&t, r));
    EXPECT_FALSE(VekPenRows_InsertEmpty(&t, r));
  }
  EXPECT_EQ(VekPenRows_SetCount(t), 0);
  EXPECT_FALSE(t.row[0].set);
}

TEST(PenRows, InsertShiftsDownToTheFirstEmptyRow) {
  VekPenRowTable t;
  VekPenRows_Set(&t, 2, Triple(2, 0, 2));
  VekPenRows_Set(&t, 3, Triple(3, 0, 3));
  VekPenRows_Set(&t, 5, Triple(5, 0, 5));
  // With rows 2, 3 and 5 set, the first empty row at or below 2 is row 4.
  EXPECT_EQ(VekPenRows_EmptyBelow(t, 2), 4);
  // Inserting at row 2 moves rows 2 and 3 down one, into 3 and 4. Row 5 is untouched because the
  // shift stops at the empty row.
  ASSERT_TRUE(VekPenRows_InsertEmpty(&t, 2));
  EXPECT_FALSE(t.row[2].set);
  EXPECT_EQ(t.row[3].layer, 2);
  EXPECT_EQ(t.row[4].layer, 3);
  EXPECT_EQ(t.row[5].layer, 5);  // the empty row 4 took the shift

  // In a full table EmptyBelow returns 0, the insert is refused, and row 50 keeps its layer.
  VekPenRowTable full;
  for (int r = 1; r <= kVekPenRows; ++r) VekPenRows_Set(&full, r, Triple(int16_t(r), 0, 1));
  EXPECT_EQ(VekPenRows_EmptyBelow(full, 1), 0);
  EXPECT_FALSE(VekPenRows_InsertEmpty(&full, 10));
  EXPECT_EQ(full.row[50].layer, 50);
}

TEST(PenRows, LoadClampsTheCountToFifty) {
  VekPrnBlockPens pens{};
  // A stored count of 200 loads as 50 rows.
  pens.layer_pen_count = 200;
  VekPenRowTable t;
  VekPenRows_Load(pens, &t);
  EXPECT_EQ(VekPenRows_SetCount(t), 50);
}

}  // namespace
