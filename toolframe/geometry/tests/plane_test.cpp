/*
 * Checks the plane helpers and the area fit against tables of inputs with exact or near expected
 * outputs. The tables cover rounding, direction and sweep angles, rotations, circles through three
 * points, orientation, intersections and feet of perpendiculars. Degenerate inputs must give flag
 * 0 or a fallback value, never NaN. The last table also requires Math_FitRectInBox to give bit for
 * bit the results of VekPrn_FitInArea.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "toolframe/geometry/fit_area.h"
#include "toolframe/geometry/plane.h"

namespace {


// Halves round away from zero; the largest double below 0.5 must still give 0. Out-of-range values
// saturate to the int64 limits, and NaN gives 0.
TEST(MathRoundHalfAway, Table) {
  struct Case {
    double in;
    int64_t out;
  } cases[] = {
      {2.5, 3}, {-2.5, -3}, {2.4999, 2}, {-0.5, -1}, {0.49999999999999994, 0},
      {1e30, std::numeric_limits<int64_t>::max()}, {-1e30, std::numeric_limits<int64_t>::min()},
      {std::nan(""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Math_RoundHalfAway(c.in), c.out) << c.in;
}

// Directions lie in [0, 2pi): (0, -5) gives 3pi/2, not -pi/2. An x step of 0.000001 counts as
// zero, so (0.000001, 3) gives pi/2 within 1e-12 rather than about 3.3e-7 less.
TEST(MathDirAngle, Table) {
  struct Case {
    double x1, y1, x2, y2, out;
  } cases[] = {
      {0, 0, 0, -5, 3 * kGeomPi / 2}, {0, 0, -1, -1, 5 * kGeomPi / 4}, {0, 0, 0, 5, kGeomPi / 2},
      {0, 0, 0, 0, 0},            {0, 0, 0.000001, 3, kGeomPi / 2}, {0, 0, 1, 0, 0},
      {2, 2, 1, 2, kGeomPi},          {0, 0, 1, -1, 7 * kGeomPi / 4},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(Math_DirAngle(c.x1, c.y1, c.x2, c.y2), c.out, 1e-12) << c.x2 << "," << c.y2;
}

// Sweeps of half circles are compared with pi to decide a script's record,
// so a direction along the x axis must be the arc tangent's to the last bit,
// signed zeros included.
TEST(MathDirAngle, AlongTheXAxisAsTheArcTangentGivesIt) {
  for (double x2 : {0.5, 1e-5 * 2, 4.0, 123456.789, 1e300, -0.5, -1e-5 * 2, -4.0, -123456.789, -1e300})
    for (double y2 : {0.0, -0.0}) {
      // With x2 > 0 and y2 = -0.0, atan2 gives -0.0, which is not below 0.0, so want keeps its
      // sign bit; with x2 < 0 it gives -pi, which becomes pi.
      double want = std::atan2(y2 - 0.0, x2);
      if (want < 0.0) want += kGeomTwoPi;
      EXPECT_EQ(std::bit_cast<uint64_t>(Math_DirAngle(0.0, 0.0, x2, y2)), std::bit_cast<uint64_t>(want))
          << x2 << "," << y2;
    }
}

TEST(MathSweepAngle, EqualDirectionsGiveZeroNotFullTurn) {
  // Points in the same direction sweep 0, not a full turn. The sweep runs counterclockwise, so (0,
  // 1) to (1, 0) gives 3pi/2.
  EXPECT_EQ(Math_SweepAngle(0, 0, 1, 0, 2, 0), 0.0);
  EXPECT_EQ(Math_SweepAngle(0, 0, 1, 1, 3, 3), 0.0);
  EXPECT_NEAR(Math_SweepAngle(0, 0, 1, 0, 0, 1), kGeomPi / 2, 1e-12);
  EXPECT_NEAR(Math_SweepAngle(0, 0, 0, 1, 1, 0), 3 * kGeomPi / 2, 1e-12);
  EXPECT_NEAR(Math_SweepAngle(1, 1, 2, 1, 0, 1), kGeomPi, 1e-12);
}

// Whole turns are cut off with the sign kept: 2.5pi gives 90 and -pi/2 gives -90, not 270;
// likewise 450 degrees gives pi/2 and -90 gives -pi/2.
TEST(MathAngleConversions, TruncateFullTurns) {
  EXPECT_NEAR(Math_RadToDeg360(kGeomPi), 180.0, 1e-9);
  EXPECT_NEAR(Math_RadToDeg360(2 * kGeomPi + kGeomPi / 2), 90.0, 1e-9);
  EXPECT_NEAR(Math_RadToDeg360(-kGeomPi / 2), -90.0, 1e-9);  // trunc keeps the sign
  EXPECT_NEAR(Math_DegToRad2Pi(450.0), kGeomPi / 2, 1e-12);
  EXPECT_NEAR(Math_DegToRad2Pi(-90.0), -kGeomPi / 2, 1e-12);
}

TEST(MathRotate, VectorAndPointAbout) {
  double x = 2.0, y = 0.0;
  // Mode 1 turns counterclockwise, and mode 2 turns the same angle back, so (0, 2) returns to (2,
  // 0).
  Math_RotateVector(&x, &y, kGeomPi / 2, 1);
  EXPECT_NEAR(x, 0.0, 1e-12);
  EXPECT_NEAR(y, 2.0, 1e-12);
  Math_RotateVector(&x, &y, kGeomPi / 2, 2);
  EXPECT_NEAR(x, 2.0, 1e-12);
  EXPECT_NEAR(y, 0.0, 1e-12);
  double tiny_x = 0.000001, tiny_y = -0.000001;
  // A vector of components 1e-6 is left exactly as it was.
  Math_RotateVector(&tiny_x, &tiny_y, 1.0, 1);
  EXPECT_EQ(tiny_x, 0.000001);
  EXPECT_EQ(tiny_y, -0.000001);
  double px = 3.0, py = 1.0;
  // (3, 1) turned by pi about (1, 1) gives (-1, 1).
  Math_RotatePointAbout(1.0, 1.0, &px, &py, kGeomPi, 1);
  EXPECT_NEAR(px, -1.0, 1e-12);
  EXPECT_NEAR(py, 1.0, 1e-12);
  Math_RotatePointAbout(1.0, 1.0, &px, &py, kGeomPi, 7);  // unknown mode: unchanged
  EXPECT_NEAR(px, -1.0, 1e-12);
}

TEST(MathCircles, MidPointCircumcentreAndOrder) {
  MathPt s{1, 0}, e{-1, 0}, c{0, 0}, mid;
  // The midpoint lies on the counterclockwise arc from start to end: (1, 0) to (-1, 0) gives (0,
  // 1), and the reverse gives (0, -1).
  Math_ArcMidPoint(&s, &e, &c, &mid);
  EXPECT_NEAR(mid.x, 0.0, 1e-12);
  EXPECT_NEAR(mid.y, 1.0, 1e-12);
  Math_ArcMidPoint(&e, &s, &c, &mid);
  EXPECT_NEAR(mid.y, -1.0, 1e-12);

  MathPt p1{1, 0}, p2{0, 1}, p3{-1, 0}, centre{9, 9};
  int flag = -1;
  EXPECT_EQ(Math_Circumcentre(&p1, &p2, &p3, &centre, &flag), 1);
  EXPECT_EQ(flag, 1);
  EXPECT_NEAR(centre.x, 0.0, 1e-12);
  EXPECT_NEAR(centre.y, 0.0, 1e-12);
  int ccw = -1;
  // ccw is 1 for a counterclockwise point order and 0 for the reverse.
  EXPECT_EQ(Math_CircleBy3Points(&p1, &p2, &p3, &centre, &ccw), 1);
  EXPECT_EQ(ccw, 1);
  EXPECT_EQ(Math_CircleBy3Points(&p3, &p2, &p1, &centre, &ccw), 1);
  EXPECT_EQ(ccw, 0);

  MathPt a = p3, b = p2, d = p1;  // clockwise order is turned round
  EXPECT_EQ(Math_ArcOrderCCW(&a, &b, &d), 0);
  EXPECT_EQ(a.x, 1.0);
  EXPECT_EQ(d.x, -1.0);

  MathPt l1{0, 0}, l2{1, 1}, l3{2, 2}, keep{5, 5};
  // For collinear points the centre is left at (5, 5) and the flag is 0.
  EXPECT_EQ(Math_Circumcentre(&l1, &l2, &l3, &keep, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(keep.x, 5.0);
  EXPECT_EQ(Math_CircleBy3Points(&l1, &l2, &l3, &keep, &ccw), 0);
  EXPECT_EQ(Math_ArcOrderCCW(&l1, &l2, &l3), kMathErrCollinear);
}

TEST(MathOrientation3, Table) {
  struct Case {
    MathPt a, b, c;
    int out;
  } cases[] = {
      {{0, 0}, {1, 0}, {1, 1}, 1},
      {{0, 0}, {0, 1}, {1, 1}, -1},
      {{0, 0}, {1, 1}, {2, 2}, 0},
      {{0, 0}, {1, 0}, {2, 1e-10}, 0},   // area 5e-11: below the tolerance
      {{0, 0}, {1, 0}, {2, 1e-9}, 1},
  };
  // 1 is a left turn, -1 a right turn and 0 collinear; (2, 1e-9) gives a cross product of 1e-9,
  // area 5e-10, which counts as a turn.
  for (const auto& c : cases) EXPECT_EQ(Math_Orientation3(&c.a, &c.b, &c.c), c.out);
}

TEST(MathLineIntersect, CrossingAndParallel) {
  MathPt p1{0, 0}, p2{4, 0}, p3{1, -1}, p4{1, 1}, x;
  double t1, t2;
  int flag;
  // The crossing (1, 0) is a quarter of the way along p1-p2 (0 to 4) and halfway along p3-p4 (-1
  // to 1).
  EXPECT_EQ(Math_LineIntersect(&p1, &p2, &p3, &p4, &x, &t1, &t2, &flag), 1);
  EXPECT_EQ(flag, 1);
  EXPECT_NEAR(x.x, 1.0, 1e-12);
  EXPECT_NEAR(x.y, 0.0, 1e-12);
  EXPECT_NEAR(t1, 0.25, 1e-12);
  EXPECT_NEAR(t2, 0.5, 1e-12);
  MathPt q3{0, 1}, q4{4, 1};
  EXPECT_EQ(Math_LineIntersect(&p1, &p2, &q3, &q4, &x, &t1, &t2, &flag), 0);
  EXPECT_EQ(flag, 0);
}

TEST(MathSegmentCross, ParametersOnTheLargerAxis) {
  int flag;
  double x, y, t1, t2;
  // Each parameter is measured on its segment's larger extent. On x for the first segment, 5/10 =
  // 0.5; on y for the second, (0.5 + 5)/10 = 0.55.
  EXPECT_EQ(Math_SegmentCross(0, 0, 10, 1, 5, -5, 5, 5, &flag, &x, &y, &t1, &t2), 1);
  EXPECT_NEAR(x, 5.0, 1e-12);
  EXPECT_NEAR(y, 0.5, 1e-12);
  EXPECT_NEAR(t1, 0.5, 1e-12);
  EXPECT_NEAR(t2, 0.55, 1e-12);
  EXPECT_EQ(Math_SegmentCross(0, 0, 1, 0, 0, 1, 1, 1, &flag, &x, &y, &t1, &t2), 0);
  // The segment's y extent is the larger, so the parameter is 6/8 = 0.75; measured on x it would
  // be 0.5.
  EXPECT_NEAR(Math_SegmentParam(0, 0, 2, 8, 1, 6), 0.75, 1e-12);
}

TEST(MathPointLineFoot, FootAndDistance) {
  double fx, fy, d;
  EXPECT_EQ(Math_PointLineFoot(2, 3, 0, 0, 10, 0, &fx, &fy, &d), 1);
  EXPECT_NEAR(fx, 2.0, 1e-12);
  EXPECT_NEAR(fy, 0.0, 1e-12);
  EXPECT_NEAR(d, 3.0, 1e-12);
}

// Equal points and parallel lines give a flag 0 or a fallback, never NaN.
TEST(MathPlaneDegenerate, NoNaN) {
  double fx = -1, fy = -1, d = -1;
  // For a zero-length line the foot is its one point (0, 0), and the distance to (3, 4) is 5.
  EXPECT_EQ(Math_PointLineFoot(3, 4, 0, 0, 0, 0, &fx, &fy, &d), 0);
  EXPECT_EQ(fx, 0.0);
  EXPECT_EQ(fy, 0.0);
  EXPECT_EQ(d, 5.0);
  EXPECT_EQ(Math_SegmentParam(1, 1, 1, 1, 5, 5), 0.0);
  int flag = -1;
  double x = -1, y = -1, t1 = -1, t2 = -1;
  EXPECT_EQ(Math_SegmentCross(1, 1, 1, 1, 0, 0, 2, 2, &flag, &x, &y, &t1, &t2), 0);
  EXPECT_EQ(Math_SegmentCross(1, 1, 1, 1, 1, 1, 1, 1, &flag, &x, &y, &t1, &t2), 0);
  for (double v : {x, y, t1, t2}) EXPECT_FALSE(std::isnan(v));
  MathPt p{1, 1}, q{1, 1}, out{7, 7};
  EXPECT_EQ(Math_LineIntersect(&p, &q, &p, &q, &out, &t1, &t2, &flag), 0);
  EXPECT_FALSE(std::isnan(out.x) || std::isnan(t1) || std::isnan(t2));
  // A null second point gives distance 0.
  EXPECT_EQ(Math_PointDistance(&p, nullptr), 0.0);
  EXPECT_EQ(Math_DirAngle(0, 0, std::nan(""), 1), 0.0);
}

// The margins are (15, 15). Places 1, 4 and 7 put the rectangle at the area's left edge, 3 and 9
// at the right, and 5 centres it, while place 4 centres it vertically. For 500 x 1000 in 180 x 267
// the ratio is min(0.36, 0.267) = 0.267, which gives 133.5 x 267 with 46.5 spare width; centring
// puts x at 15 + 23.25 = 38.25.
TEST(VekPrnFitInArea, Table) {
  struct Case {
    double aw, ah, w, h;
    int place, shrink, enlarge;
    double x, y, ow, oh;
  } cases[] = {
      // The rotated 1000 x 500 drawing on A4 portrait inside 15 mm margins.
      {180, 267, 500, 1000, 5, 1, 1, 38.25, 15, 133.5, 267},
      {180, 267, 500, 1000, 1, 1, 1, 15, 15, 133.5, 267},
      {180, 267, 500, 1000, 9, 1, 1, 61.5, 15, 133.5, 267},
      {100, 100, 10, 20, 1, 1, 0, 15, 15, 10, 20},       // no enlarging
      {100, 100, 10, 20, 7, 1, 1, 15, 15, 50, 100},      // enlarged, top-left
      {100, 100, 10, 20, 3, 0, 1, 65, 15, 50, 100},      // bottom-right
      {100, 100, 200, 50, 4, 0, 1, 15, 40, 200, 50},     // no shrinking: overhangs
      {100, 100, 0, 20, 5, 1, 1, 65, 65, 0, 0},          // degenerate: r = 0 collapses
      {0, 0, 10, 20, 5, 1, 1, 15, 15, 0, 0},             // unknown paper collapses too
  };
  for (const auto& c : cases) {
    double x, y, w, h;
    EXPECT_EQ(VekPrn_FitInArea(15, 15, c.aw, c.ah, c.w, c.h, c.place, c.shrink, c.enlarge, &x,
                               &y, &w, &h),
              0);
    EXPECT_NEAR(x, c.x, 1e-9) << c.w << " place " << c.place;
    EXPECT_NEAR(y, c.y, 1e-9) << c.w << " place " << c.place;
    EXPECT_NEAR(w, c.ow, 1e-9) << c.w << " place " << c.place;
    EXPECT_NEAR(h, c.oh, 1e-9) << c.w << " place " << c.place;
    double x2, y2, w2, h2;
    Math_FitRectInBox(15, 15, c.aw, c.ah, c.w, c.h, c.place, c.shrink, c.enlarge, &x2, &y2, &w2,
                      &h2);
    EXPECT_EQ(x2, x);
    EXPECT_EQ(y2, y);
    EXPECT_EQ(w2, w);
    EXPECT_EQ(h2, h);
  }
}

}  // namespace
