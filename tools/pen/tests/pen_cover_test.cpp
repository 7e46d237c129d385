// Which figures the pen groups cover, and the not-set pairs.
#include <gtest/gtest.h>

#include "tools/pen/pen_cover.h"

namespace {

// Each case tests one row with count 1. A row covers a figure when its layer is 0 or equal to the
// figure's layer, and its pen is 0 or equal to the figure's pen. A row whose VEK pen is 0 or -1
// covers nothing, even when layer and pen match.
TEST(PenCover, RowsCoverByLayerPenAndAll) {
  const struct {
    const char* name;
    VekLayerPenEntry row;
    int layer, pen;
    bool covered;
  } cases[] = {
      {"(0, 0, 3) covers every figure", {0, 0, 3}, 7, 12, true},
      {"(0, 0, 0) covers none", {0, 0, 0}, 7, 12, false},
      {"(0, 0, 0) not even pen 0", {0, 0, 0}, 7, 0, false},
      {"(0, pen) on any layer", {0, 12, 0}, 7, 12, true},
      {"(0, pen) other pen", {0, 12, 4}, 7, 11, false},
      {"(layer, 0) any pen", {7, 0, 2}, 7, 99, true},
      {"(layer, 0) other layer", {7, 0, 2}, 8, 99, false},
      {"(layer, pen)", {7, 12, 2}, 7, 12, true},
      {"(layer, pen) other pen", {7, 12, 2}, 7, 13, false},
      {"VEK pen -1 is ignored", {0, 0, -1}, 7, 12, false},
      {"VEK pen -1 by layer too", {7, 12, -1}, 7, 12, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SCOPED_TRACE above puts the case's name on any failure, so a wrong answer names its row.
    EXPECT_EQ(VekPen_Covers(&c.row, 1, c.layer, c.pen), c.covered);
  }
  // Only the first `count` rows count.
  const VekLayerPenEntry two[2] = {{1, 1, 1}, {0, 0, 3}};
  // With count 1 only {1, 1, 1} is checked, and it does not match layer 2, pen 2.
  EXPECT_FALSE(VekPen_Covers(two, 1, 2, 2));
  // Count 2 reaches the catch-all {0, 0, 3}, which covers layer 2, pen 2.
  EXPECT_TRUE(VekPen_Covers(two, 2, 2, 2));
}

// Add keeps each (layer, pen) pair once, and Pairs returns them sorted by layer, then by pen.
TEST(PenNotSet, PairsOnceSortedAndCapped) {
  VekPenNotSet list;
  list.Add(2, 2);
  list.Add(1, 3);
  list.Add(1, 1);
  // A repeated pair adds nothing, so three pairs remain.
  list.Add(2, 2);
  EXPECT_EQ(list.Pairs(), (std::vector<std::pair<int16_t, int16_t>>{{1, 1}, {1, 3}, {2, 2}}));

  VekPenNotSet many;
  // This adds 1100 distinct pairs, layers 2000 down to 901, which is more than the list holds.
  for (int i = 0; i < 1100; ++i) many.Add(static_cast<int16_t>(2000 - i), 1);
  EXPECT_EQ(many.size(), kVekPenNotSetMax);
  // Add reports true for a pair already listed, even when the list is full.
  EXPECT_TRUE(many.Add(2000, 1));  // already listed
  EXPECT_FALSE(many.Add(1, 1));    // new, no room
  // Only the first 1024 pairs added are kept (layers 2000 down to 977), and the list is sorted, so
  // it starts at 977.
  EXPECT_EQ(many.Pairs().front().first, 2000 - 1023);
}

}  // namespace
