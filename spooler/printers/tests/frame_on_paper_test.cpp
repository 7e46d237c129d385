// Where a drawing's frame lands on the paper of a placed sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "spooler/printers/frame_on_paper.h"
#include "toolframe/tests/scratch_root.h"

namespace {

// A sample drawing whose frame is 420 x 297 is placed at half scale, turned a quarter turn and
// moved by (160, 20).
TEST(FrameOnPaper, KindsFrameScaledTurnedAndMoved) {
  tftest::ScratchRoot root("vek-frame-test");
  DrawDbDrawing kinds;
  DrawDb_BuildKindsSample(&kinds);
  const std::string path = root.dir() + "/KINDS.DRW";
  std::string error;
  ASSERT_TRUE(DrawDb_Save(path, kinds, &error)) << error;
  double f[4];
  ASSERT_EQ(VekDb_ReadFrame(path.c_str(), &f[0], &f[1], &f[2], &f[3]), 1);
  EXPECT_EQ(f[2] - f[0], 420);
  EXPECT_EQ(f[3] - f[1], 297);

  VekPrintCondition sheet;
  std::memset(&sheet, 0, sizeof sheet);
  sheet.x_scale = 0.5;
  sheet.y_scale = 0.5;
  sheet.angle = M_PI / 2;  // the frame's width now runs up the paper
  sheet.x_offset = 160;
  sheet.y_offset = 20;
  double box[4];
  ASSERT_EQ(VekPrn_CalcFrameOnPaper(path.c_str(), &sheet, &box[0], &box[1], &box[2], &box[3]), 1);
  // Half scale makes the frame 210 x 148.5. Turned by 90°, its height lies left of the origin and
  // its width runs up, giving x 11.5..160 and y 20..230.
  EXPECT_NEAR(box[0], 160 - 148.5, 1e-9);
  EXPECT_NEAR(box[1], 20, 1e-9);
  EXPECT_NEAR(box[2], 160, 1e-9);
  EXPECT_NEAR(box[3], 20 + 210, 1e-9);

  // A missing drawing or a null condition gives 0, and so does a null path to VekDb_ReadFrame.
  EXPECT_EQ(VekPrn_CalcFrameOnPaper((root.dir() + "/none.DRW").c_str(), &sheet, &box[0], &box[1], &box[2], &box[3]),
            0);
  EXPECT_EQ(VekPrn_CalcFrameOnPaper(path.c_str(), nullptr, &box[0], &box[1], &box[2], &box[3]), 0);
  EXPECT_EQ(VekDb_ReadFrame(nullptr, &f[0], &f[1], &f[2], &f[3]), 0);
}

TEST(FrameOnPaper, RotatedBoxHoldsTheOriginAndTheTurnedCorners) {
  double b[4];
  // Half a turn takes the 10 x 20 box to (-10, -20)..(0, 0), a box that still holds the origin.
  Math_RotatedBox(10, 20, M_PI, &b[0], &b[1], &b[2], &b[3]);
  EXPECT_NEAR(b[0], -10, 1e-9);
  EXPECT_NEAR(b[1], -20, 1e-9);
  EXPECT_NEAR(b[2], 0, 1e-9);
  EXPECT_NEAR(b[3], 0, 1e-9);
  // Angle 0 leaves the box at (0, 0)..(10, 20).
  Math_RotatedBox(10, 20, 0, &b[0], &b[1], &b[2], &b[3]);
  EXPECT_EQ(b[2], 10);
  EXPECT_EQ(b[3], 20);
}

}  // namespace
