// The largest standard sheet of an area, in the table's order.
#include <gtest/gtest.h>

#include "toolframe/placement/paper_sizes.h"

TEST(StdSheetFitLargest, TheLargestSheetOfTheAreasOrientation) {
  // Each case gives an area, the end argument, and the expected result, series, orientation,
  // number and sheet size.
  struct Case { double w, h; int end; int found, series, orientation, number; double out_w, out_h; };
  // 1100 x 1500 with end 0 reaches series 3; end 3 leaves it out and yields the series-2 841 x
  // 1189 sheet. A 100 x 100 area holds no sheet: 0 with series 0, orientation 1, number 0 and zero
  // size.
  for (const Case& c : {Case{900, 1200, 0, 1, 2, 1, 0, 841, 1189}, Case{850, 600, 0, 1, 2, 2, 1, 841, 594},
                        Case{1100, 1500, 0, 1, 3, 1, 0, 1030, 1456}, Case{1100, 1500, 3, 1, 2, 1, 0, 841, 1189},
                        Case{100, 100, 0, 0, 0, 1, 0, 0, 0}, Case{210, 297, 0, 1, 2, 1, 4, 210, 297}}) {
    int series = -1, orientation = -1, number = -1;
    double w = -1, h = -1;
    EXPECT_EQ(VekPrn_StdSheetFitLargest(c.w, c.h, c.end, &series, &orientation, &number, &w, &h), c.found) << c.w;
    EXPECT_EQ(series, c.series) << c.w;
    EXPECT_EQ(orientation, c.orientation) << c.w;
    EXPECT_EQ(number, c.number) << c.w;
    EXPECT_EQ(w, c.out_w) << c.w;
    EXPECT_EQ(h, c.out_h) << c.w;
  }
}
