// The text's baseline by alignment and the check of the text's box.
#include <gtest/gtest.h>

#include <cmath>

#include "base/devdef/device_def.h"
#include "exprn/manual/manual_str_align.h"
#include "exprn/manual/tests/box_log.h"

namespace {

TEST(ManualStrAlign, TheFourAlignmentsAndAPointLine) {
  struct Case {
    int alignment;
    double sx, sy, ex, ey;
    ManualBaseline want;
  } cases[] = {
      // Four two-byte characters of height 5 on (0, 0)-(100, 0).
      {kAlignLeft, 0, 0, 100, 0, {0, 0, 20, 0}},
      {kAlignRight, 0, 0, 100, 0, {80, 0, 100, 0}},
      {kAlignCentre, 0, 0, 100, 0, {40, 0, 60, 0}},
      {kAlignSpread, 0, 0, 100, 0, {0, 0, 100, 0}},
      {7, 0, 0, 100, 0, {0, 0, 20, 0}},
      {kAlignLeft, 10, 10, 10, 70, {10, 10, 10, 30}},  // upwards
      {kAlignLeft, 5, 5, 5, 5, {5, 5, 5, 5}},          // no direction
      {kAlignCentre, 5, 5, 5, 5, {5, 5, 5, 5}},
  };
  for (const Case& c : cases) {
    ManualBaseline b = ManualStr_Align(5, c.sx, c.sy, c.ex, c.ey, c.alignment, "日本語字");
    EXPECT_NEAR(b.x1, c.want.x1, 1e-9) << c.alignment;
    EXPECT_NEAR(b.y1, c.want.y1, 1e-9) << c.alignment;
    EXPECT_NEAR(b.x2, c.want.x2, 1e-9) << c.alignment;
    EXPECT_NEAR(b.y2, c.want.y2, 1e-9) << c.alignment;
  }
  EXPECT_NEAR(ManualStr_Angle({0, 0, 0, -1}), 3 * M_PI / 2, 1e-12);
  EXPECT_EQ(ManualStr_Angle({0, 0, 1, 0}), 0);
}

TEST(ManualStrAlign, TheTextBoxCoversTheEnteredPointsAndTheAlignedBaseline) {
  VekDeviceDef def{};
  def.prm.width_mm = 100;
  def.prm.height_mm = 100;
  struct Case {
    const char* what;
    int alignment;
    double sx, ex;
    int want;
  } cases[] = {
      // Ten characters of 5 mm from 60 run to 110, past W.
      {"left text past W", kAlignLeft, 60, 90, 0},
      {"left text that fits", kAlignLeft, 40, 90, 1},
      // The entered start lies off the area: refused though the baseline fits.
      {"right with its start outside", kAlignRight, -10, 90, 0},
      {"centre past both", kAlignCentre, 45, 55, 1},
  };
  for (const Case& c : cases) {
    BoxLog log;
    ManualBaseline b = ManualStr_Align(5, c.sx, 10, c.ex, 10, c.alignment, "ABCDEFGHIJ");
    EXPECT_EQ(ManualStr_CheckText(0, &def, 5, c.sx, 10, c.ex, 10, b), c.want) << c.what;
    EXPECT_EQ(log.boxes().size(), c.want ? 0u : 1u) << c.what;
  }
}

}  // namespace
