// The size check and the apply limits on a 1000 x 700 drawing whose largest
// part is 1189 x 841: the order of the checks, the cut, and sizes whose
// counts would wrap in 16 bits.
#include "tools/aseat/size_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tools/autodiv/part_grid.h"

namespace {

// Every candidate is checked on 1000 x 700 with maxima 1189 x 841. The message starts non-null, so
// each case shows the call overwrites it, with null for Ok.
TEST(ADivCheckSize, CandidatesOnA1000By700Drawing) {
  struct Case {
    double x, y;
    int result;
    double out_x, out_y;
    const char* message;
  };
  const Case cases[] = {
      {400, 300, kADivSizeOk, 400, 300, nullptr},
      {170, 140, kADivSizeTooMany, 170, 140, "このサイズで分割すると、２５分割以上になります\n全体で２５分割までしかできません"},
      {0, 300, kADivSizeTooSmall, 0, 300, "分割下限値を下回っています"},
      {400, 0.00001, kADivSizeTooSmall, 400, 0.00001, "分割下限値を下回っています"},
      {std::nan(""), 300, kADivSizeTooSmall, std::nan(""), 300, "分割下限値を下回っています"},
      // 65,544 columns: 8 in 16 bits, which would have passed.
      {0.015257, 300, kADivSizeTooMany, 0.015257, 300, "このサイズで分割すると、２５分割以上になります\n全体で２５分割までしかできません"},
      {2000, 300, kADivSizeCut, 1189, 300, "用紙の有効描画領域を越えています"},
      {2000, 900, kADivSizeCut, 1189, 841, "用紙の有効描画領域を越えています"},
  };
  // 400 x 300 gives 3 x 3 = 9 and passes. 170 x 140 gives 6 x 5 = 30. 0.00001 equals the minimum
  // and is not above it. NaN fails the "above" test and is left as NaN.
  for (const Case& c : cases) {
    double x = c.x, y = c.y;
    const char* message = "untouched";
    EXPECT_EQ(VekADiv_CheckSize(1000, 700, 1189, 841, &x, &y, &message), c.result) << c.x << " x " << c.y;
    // NaN never equals itself, so that case is checked with isnan.
    if (std::isnan(c.out_x))
      EXPECT_TRUE(std::isnan(x));
    else
      EXPECT_EQ(x, c.out_x) << c.x << " x " << c.y;
    EXPECT_EQ(y, c.out_y) << c.x << " x " << c.y;
    if (c.message)
      EXPECT_EQ(std::string(message ? message : "(null)"), c.message) << c.x << " x " << c.y;
    else
      EXPECT_EQ(message, nullptr);
  }
}

// 10 x 2 = 20 and 5 x 5 = 25 sit within the limits and pass. 6 x 5 = 30 fails only the total. 0 x
// 3 totals 0 and is refused as a total.
TEST(ADivApplyLimits, TenPerDirectionAndTwentyFiveInAll) {
  struct Case {
    int64_t nx, ny;
    int result;
  };
  const Case cases[] = {
      {3, 3, kADivApplyOk},           {10, 2, kADivApplyOk},         {5, 5, kADivApplyOk},
      {11, 1, kADivApplyPerDirection}, {1, 11, kADivApplyPerDirection}, {6, 5, kADivApplyTotal},
      {kADivCountOver, 1, kADivApplyPerDirection},                    {0, 3, kADivApplyTotal},
  };
  for (const Case& c : cases) {
    const char* message = nullptr;
    EXPECT_EQ(VekADiv_ApplyLimits(c.nx, c.ny, &message), c.result) << c.nx << " x " << c.ny;
    // Every refusal sets a message, and Ok leaves it null.
    EXPECT_EQ(message != nullptr, c.result != kADivApplyOk);
  }
}

}  // namespace
