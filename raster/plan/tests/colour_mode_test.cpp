/*
 * Checks three planning rules against case tables: the colour mode a machine's output form
 * selects, whether a background image keeps its resolution at a given device resolution and scale,
 * and the bit count and single-image flag derived from the gathered colours, including the trace
 * line the CMYK case leaves.
 */
#include "raster/plan/colour_mode.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(RastPlanColourMode, TheOutputFormOfTheRipMachines) {
  const struct {
    int mid;
    uint8_t form;
    int mode;
  } cases[] = {{8651, 1, kRastModePlain}, {8651, 4, kRastModePlain}, {8651, 3, kRastModeCmyk},
               {8651, 0, kRastModeRgb},   {8651, 2, kRastModeRgb},   {8653, 4, kRastModePlain},
               {8653, 3, kRastModeCmyk},  {8652, 1, kRastModeRgb},   {101, 3, kRastModeRgb}};
  // Machines 8651 and 8653 turn form 3 into CMYK and form 4 into plain; 8652 and 101 stay RGB even
  // for forms that change 8651.
  for (const auto& c : cases) {
    RasterJob job;
    job.record.print.machine_id = static_cast<decltype(job.record.print.machine_id)>(c.mid);
    // The output form is written as a raw byte at record offset 1605, the same place the planning
    // run tests set it.
    std::memcpy(reinterpret_cast<char*>(&job.record) + 1605, &c.form, 1);
    EXPECT_EQ(RastPlan_FormColourMode(job), c.mode) << c.mid << " form " << int{c.form};
  }
}

// Only a resolution equal to d divided by a whole e passes, with the quotient truncated as in
// 16000 / 3 = 5333; zero and anything that is not such a quotient fail.
TEST(RastPlanColourMode, ABackgroundImageKeepsItsResolutionOnlyAtAWholeFraction) {
  // 16 pixels per millimetre device, scale 1: d = 16000.
  EXPECT_TRUE(RastPlan_BackgroundKeepsResolution(16000, 1.0, 16000));  // e = 1
  EXPECT_TRUE(RastPlan_BackgroundKeepsResolution(16000, 1.0, 8000));   // e = 2
  EXPECT_TRUE(RastPlan_BackgroundKeepsResolution(16000, 1.0, 5333));   // e = 3, 16000 / 3 = 5333 whole
  EXPECT_FALSE(RastPlan_BackgroundKeepsResolution(16000, 1.0, 5334));
  EXPECT_FALSE(RastPlan_BackgroundKeepsResolution(16000, 1.0, 11811));
  EXPECT_TRUE(RastPlan_BackgroundKeepsResolution(16000, 0.5, 8000));  // d = 8000
  EXPECT_FALSE(RastPlan_BackgroundKeepsResolution(16000, 0.5, 20000));  // above d: e = 1, d / e = 8000
  EXPECT_FALSE(RastPlan_BackgroundKeepsResolution(16000, 1.0, 0));
}

TEST(RastPlanBitCount, FromTheGatheredColours) {
  const struct {
    RastPlanColours colours;
    int mode;
    int bits;
    bool single_after;
  } cases[] = {
      {{2, false, false}, kRastModeRgb, 1, true},   // a 1-bit image with vectors: white and its ink
      {{3, false, false}, kRastModeRgb, 8, true},
      {{256, false, false}, kRastModeRgb, 8, true},
      {{257, false, false}, kRastModeRgb, 24, true},
      {{2, false, true}, kRastModeRgb, 24, true},  // a 24-bit image or an overlapping metafile
      {{1, false, false}, kRastModeRgb, 0, true},  // one colour: nothing to raster
      {{0, false, false}, kRastModeRgb, 0, true},
      {{2, true, false}, kRastModeRgb, 8, true},   // many-coloured, two colours met
      {{2, false, false}, kRastModeCmyk, 8, false},
      {{3, false, false}, kRastModeCmyk, 8, true},
      {{2, false, false}, kRastModePlain, 8, true},
      {{1, false, false}, kRastModePlain, 8, true},
      {{300, false, true}, kRastModePlain, 8, true},
  };
  for (const auto& c : cases) {
    // single starts true, so the table shows that only CMYK with two colours clears it.
    bool single = true;
    // trace starts as a non-null marker, so the expectations prove the function writes nullptr
    // when it has nothing to report.
    const char* trace = "unset";
    EXPECT_EQ(RastPlan_BitCountFor(c.colours, c.mode, &single, &trace), c.bits)
        << c.colours.count << " colours, mode " << c.mode;
    EXPECT_EQ(single, c.single_after) << c.colours.count << " colours, mode " << c.mode;
    // Two colours in CMYK are the only case promoted to 8 bits with a trace line; plain mode gives
    // 8 bits without one.
    if (c.mode == kRastModeCmyk && c.colours.count == 2)
      EXPECT_STREQ(trace, "1Bit色の時で、CMYK出力 ･･･ 8Bit色にしました\n");
    else
      EXPECT_EQ(trace, nullptr);
  }
}
