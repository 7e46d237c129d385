// Where the joining marks go, their shapes and the side a click picks.
#include "exprn/join/pin_mark_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "toolframe/printsheet/sheet_record.h"

namespace {

std::unique_ptr<VekSheetRecord> Sheet(double x, double y, double angle, double sx, double sy) {
  auto r = std::make_unique<VekSheetRecord>();
  *r = {};
  r->print.x_offset = x;
  r->print.y_offset = y;
  r->print.angle = angle;
  r->print.x_scale = sx;
  r->print.y_scale = sy;
  return r;
}

constexpr PinMarkFrame kFrame{0, 0, 400, 100};

// The frame is scaled before the distance is added: the marks keep their
// distance from the printed frame whatever the scales.
TEST(PinMarkPoints, FourSidesOfAScaledFrameAndTheirDevicePoints) {
  auto sheet = Sheet(100, 50, 0, 2, 0.5);
  const PinMarkFrame scaled = PinMark_ScaleFrame(kFrame, sheet.get());
  struct Case {
    int side;
    PinMarkPoint first, second;
  } cases[] = {
      {kPinMarkLeft, {0, 60}, {0, -10}},
      {kPinMarkRight, {800, 60}, {800, -10}},
      {kPinMarkBottom, {-10, 0}, {810, 0}},
      {kPinMarkTop, {-10, 50}, {810, 50}},
  };
  for (const Case& c : cases) {
    PinMarkPoint p[2];
    ASSERT_EQ(PinMark_Points(scaled, c.side, 10, p), 1) << c.side;
    EXPECT_DOUBLE_EQ(p[0].x, c.first.x) << c.side;
    EXPECT_DOUBLE_EQ(p[0].y, c.first.y) << c.side;
    EXPECT_DOUBLE_EQ(p[1].x, c.second.x) << c.side;
    EXPECT_DOUBLE_EQ(p[1].y, c.second.y) << c.side;
  }

  PinMarkPoint p[2];
  ASSERT_EQ(PinMark_Points(scaled, kPinMarkRight, 10, p), 1);
  Mtx m;
  ASSERT_EQ(PinMark_DeviceMatrix(sheet.get(), &m), 0);
  for (PinMarkPoint& q : p) ASSERT_EQ(Mtx_ApplyPoint(&m, &q.x, &q.y), 0);
  EXPECT_NEAR(p[0].x, 900, 1e-9);
  EXPECT_NEAR(p[0].y, 110, 1e-9);
  EXPECT_NEAR(p[1].x, 900, 1e-9);
  EXPECT_NEAR(p[1].y, 40, 1e-9);

  PinMarkPoint untouched[2] = {{7, 7}, {7, 7}};
  for (int side : {0, 5, -1}) {
    EXPECT_EQ(PinMark_Points(scaled, side, 10, untouched), 0) << side;
    EXPECT_EQ(untouched[0].x, 7);
  }
}

// A placement that is not a number must never become a device matrix.
TEST(PinMarkPoints, ANonFinitePlacementGivesNoDeviceMatrix) {
  Mtx m;
  Mtx_Identity(&m);
  const double bad[][3] = {{NAN, 0, 0}, {0, INFINITY, 0}, {0, 0, NAN}};
  for (const auto& b : bad) {
    auto sheet = Sheet(b[0], b[1], b[2], 1, 1);
    EXPECT_NE(PinMark_DeviceMatrix(sheet.get(), &m), 0);
    EXPECT_EQ(m.m[12], 0);
  }
}

TEST(PinMarkShape, TypeOneIsACircleWithFourOpenStrokesTypeTwoACross) {
  const PinMarkShape one = PinMark_Shape(kPinMarkCross, 8, {10, 20});
  EXPECT_DOUBLE_EQ(one.cx, 10);
  EXPECT_DOUBLE_EQ(one.cy, 20);
  EXPECT_DOUBLE_EQ(one.r, 1);
  ASSERT_EQ(one.stroke_count, 4);
  const PinMarkStroke want1[4] = {{0, 4, 0, 1}, {0, -1, 0, -4}, {-4, 0, -1, 0}, {1, 0, 4, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(one.strokes[i].x1 - 10, want1[i].x1) << i;
    EXPECT_DOUBLE_EQ(one.strokes[i].y1 - 20, want1[i].y1) << i;
    EXPECT_DOUBLE_EQ(one.strokes[i].x2 - 10, want1[i].x2) << i;
    EXPECT_DOUBLE_EQ(one.strokes[i].y2 - 20, want1[i].y2) << i;
  }

  const PinMarkShape two = PinMark_Shape(kPinMarkPlus, 8, {10, 20});
  ASSERT_EQ(two.stroke_count, 2);
  const PinMarkStroke want2[2] = {{0, 4, 0, -4}, {-4, 0, 4, 0}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_DOUBLE_EQ(two.strokes[i].x1 - 10, want2[i].x1) << i;
    EXPECT_DOUBLE_EQ(two.strokes[i].y1 - 20, want2[i].y1) << i;
    EXPECT_DOUBLE_EQ(two.strokes[i].x2 - 10, want2[i].x2) << i;
    EXPECT_DOUBLE_EQ(two.strokes[i].y2 - 20, want2[i].y2) << i;
  }

  const PinMarkPoint park = PinMark_ParkPoint(kFrame);
  EXPECT_DOUBLE_EQ(park.x, -1200);
  EXPECT_DOUBLE_EQ(park.y, -300);
}

// The diagonals split the frame into four triangles; a point on a diagonal
// is not on its positive side, so the centre (on both) is 上.
TEST(PinMarkSide, TheTriangleOfTheClickedPoint) {
  struct Case {
    double x, y;
    int side;
  } cases[] = {
      {200, 10, kPinMarkBottom}, {390, 50, kPinMarkRight}, {10, 50, kPinMarkLeft},
      {200, 90, kPinMarkTop},    {200, 50, kPinMarkTop},
      {100, 25, kPinMarkLeft},     // on the rising diagonal, between 左 and 下
      {100, 75, kPinMarkTop},      // on the falling diagonal, between 左 and 上
      {-50, -500, kPinMarkBottom}, // outside the frame below
  };
  for (const Case& c : cases) {
    const double q[2] = {c.x, c.y};
    int side = 0;
    EXPECT_EQ(PinMark_SideFromPoint(q, kFrame, &side), 1);
    EXPECT_EQ(side, c.side) << c.x << "," << c.y;
  }
}

}  // namespace
