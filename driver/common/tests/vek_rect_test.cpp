/*
 * Checks VekRect_Intersect over overlap, a shared edge, a one-unit gap, a rectangle below, and
 * containment, using y-up inclusive rectangles. It also checks that out stays untouched on a miss
 * and that a null input returns 0.
 */
#include "driver/common/vek_rect.h"

#include <gtest/gtest.h>

namespace {

TEST(VekRect, IntersectInclusiveYUp) {
  const VekRect a{0, 100, 100, 0};
  struct Case {
    VekRect b;
    int result;
    VekRect out;
  } cases[] = {
      {{50, 150, 150, 50}, 1, {50, 100, 100, 50}},
      {{100, 100, 200, 0}, 1, {100, 100, 100, 0}},  // a shared edge is common
      {{101, 100, 200, 0}, 0, {}},
      {{0, -1, 100, -50}, 0, {}},
      {{-10, 110, 110, -10}, 1, {0, 100, 100, 0}},
  };
  for (const Case& c : cases) {
    // The 7s reveal whether a miss writes to out.
    VekRect out{7, 7, 7, 7};
    EXPECT_EQ(VekRect_Intersect(&a, &c.b, &out), c.result);
    if (c.result) {
      EXPECT_EQ(out.left, c.out.left);
      EXPECT_EQ(out.top, c.out.top);
      EXPECT_EQ(out.right, c.out.right);
      EXPECT_EQ(out.bottom, c.out.bottom);
    } else {
      EXPECT_EQ(out.left, 7);  // untouched
    }
  }
  // A null a gives 0, with a null out too.
  EXPECT_EQ(VekRect_Intersect(nullptr, &a, nullptr), 0);
}

}  // namespace
