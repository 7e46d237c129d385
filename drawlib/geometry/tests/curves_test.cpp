/*
 * Tests the geometry routines of curves.h against known values: direction angles, the exact sign
 * of a turn, arcs and circles through three points, crossings of circles, lines and arcs, cubic
 * Hermite coefficients and clothoid coordinates. Each test checks ordinary cases, then the
 * degenerate input (equal, collinear or coincident points, tangency) that a routine has to report
 * instead of answering with NaN.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "drawlib/geometry/curves.h"

namespace {

// Tests use the library's own pi, so the expected angles carry the same rounding as the results.
constexpr double kPi = kGeomPi;

// Math_Angle2Pi must land in [0, 2pi): straight down gives 3pi/2, not -pi/2, and a tiny positive
// dx with zero dy still gives 0.
TEST(MathAngle2Pi, Table) {
  struct Case {
    double dx, dy, out;
  } cases[] = {
      {0, -1, 3 * kPi / 2}, {0.000001, 0, 0}, {1, 0, 0},          {1, 1, kPi / 4},
      {-1, 1, 3 * kPi / 4}, {-1, -1, 5 * kPi / 4}, {1, -1, 7 * kPi / 4}, {-2, 0, kPi},
      {1, -1e-20, 0},  // just below the axis rounds onto it, never to 2pi
  };
  // The streamed dx,dy names the failing row.
  for (const auto& c : cases) EXPECT_NEAR(Math_Angle2Pi(c.dx, c.dy), c.out, 1e-12) << c.dx << "," << c.dy;
}

// The expectations equal atan2(dx, dy), x before y, so (1, -1) gives 3pi/4, except that (0, 0)
// gives pi/2 instead of 0.
TEST(MathAtanDxDy, EdgeValuesAndAngleOf) {
  EXPECT_NEAR(Math_AtanDxDy(1, -1), 3 * kPi / 4, 1e-12);
  EXPECT_NEAR(Math_AtanDxDy(-1, -1), -3 * kPi / 4, 1e-12);
  EXPECT_NEAR(Math_AtanDxDy(0, -1), kPi, 1e-12);
  EXPECT_NEAR(Math_AtanDxDy(-3, 0), -kPi / 2, 1e-12);
  EXPECT_NEAR(Math_AtanDxDy(0, 0), kPi / 2, 1e-12);
  // Math_AngleOf turns the step from its first point to its second into a 2pi angle: from (1,1) to
  // (1,0) is (0,-1), hence 3pi/2.
  MathPt o{1, 1}, p{1, 0}, q{0, 1};
  EXPECT_NEAR(Math_AngleOf(&o, &p), 3 * kPi / 2, 1e-12);
  EXPECT_NEAR(Math_AngleOf(&o, &q), kPi, 1e-12);
  EXPECT_NEAR(Math_AngleOf(&o, &o), kPi / 2, 1e-12);  // equal points keep their edge value
  double a = 1, b = 2;
  Math_SwapDouble(&a, &b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}

// The point c lies 1e-300 above the line through a and b; a sign-only cross product still reports
// a left turn, and reversing the order flips it to -1.
TEST(MathTurn3, ExactSign) {
  MathPt a{0, 0}, b{1, 0}, c{2, 1e-300}, d{2, 0};
  EXPECT_EQ(Math_Turn3(&a, &b, &c), 1);
  EXPECT_EQ(Math_Turn3(&a, &b, &d), 0);
  EXPECT_EQ(Math_Turn3(&c, &b, &a), -1);
  // Math_PointsDiffer counts a gap of exactly 0.00001 as equal and 0.0000101 as different.
  MathPt e{0, 0.00001}, f{0, 0.0000101};
  EXPECT_EQ(Math_PointsDiffer(&a, &e), 0);
  EXPECT_EQ(Math_PointsDiffer(&a, &f), 1);
}

// A counter-clockwise arc gets a positive radius and a clockwise one a negative radius, yet both
// store start_angle below end_angle, so the clockwise half circle still spans 0 to pi.
TEST(MathArc3Points, RadiusSignAndLength) {
  struct Case {
    MathPt s, m, e;
    double radius, length, start, end;
  } cases[] = {
      {{1, 0}, {0, 1}, {-1, 0}, 1, kPi, 0, kPi},
      {{-1, 0}, {0, 1}, {1, 0}, -1, kPi, 0, kPi},
      {{0, -1}, {1, 0}, {0, 1}, 1, kPi, 3 * kPi / 2, 5 * kPi / 2},  // across angle 0
      {{1, 0}, {-1, 0}, {0, -1}, 1, 3 * kPi / 2, 0, 3 * kPi / 2},
  };
  for (const auto& c : cases) {
    MathArc arc;
    ASSERT_EQ(Math_Arc3Points(&c.s, &c.m, &c.e, &arc), 1);
    EXPECT_NEAR(arc.radius, c.radius, 1e-6);
    EXPECT_NEAR(arc.length, c.length, 1e-4);
    EXPECT_NEAR(arc.start_angle, c.start, 1e-9);
    EXPECT_NEAR(arc.end_angle, c.end, 1e-4);
  }
  // Collinear points make no arc: the call returns 0 and zeroes radius and length, though arc was
  // filled with 9 first.
  MathPt a{0, 0}, b{1, 1}, d{2, 2};
  MathArc arc{{9, 9}, 9, 9, 9, 9};
  EXPECT_EQ(Math_Arc3Points(&a, &b, &d, &arc), 0);
  EXPECT_EQ(arc.radius, 0.0);
  EXPECT_EQ(arc.length, 0.0);
  MathPt centre{7, 7};
  double r = 5;
  EXPECT_EQ(Math_Circle3PointsRadius(&a, &b, &d, &centre, &r), 0);
  EXPECT_EQ(r, 0.0);
  MathPt p1{3, 0}, p2{0, 3}, p3{-3, 0};
  // The three points lie on the circle of radius 3 about the origin.
  EXPECT_EQ(Math_Circle3PointsRadius(&p1, &p2, &p3, &centre, &r), 1);
  EXPECT_NEAR(r, 3.0, 1e-12);
}

// Only a real overlap counts: circles that touch, share a centre, nest or stand apart all return
// 0.
TEST(MathCircleCircleCross, OverlapIsRequired) {
  MathPt c1{0, 0}, pts[2];
  struct Case {
    double d, r2;
    int flag;
  } cases[] = {
      {2.0, 1.0, 0},   // touching from outside: they must overlap by 0.00001
      {1.9, 1.0, 1},
      {0.0, 1.0, 0},   // coincident centres
      {0.5, 0.4, 0},   // one inside the other
      {3.0, 1.0, 0},
  };
  for (const auto& c : cases) {
    MathPt c2{c.d, 0};
    EXPECT_EQ(Math_CircleCircleCross(&c1, 1.0, &c2, c.r2, pts), c.flag) << c.d;
  }
  // At d = 1.9 the crossings are at x = 0.95, y = +-sqrt(1 - 0.9025) = +-0.312, so each lies on
  // both circles and |y| exceeds 0.3.
  MathPt c2{1.9, 0};
  ASSERT_EQ(Math_CircleCircleCross(&c1, 1.0, &c2, 1.0, pts), 1);
  for (const auto& p : pts) {
    EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12);
    EXPECT_NEAR(std::hypot(p.x - 1.9, p.y), 1.0, 1e-12);
  }
  EXPECT_NEAR(pts[0].y, -pts[1].y, 1e-12);
  EXPECT_GT(std::fabs(pts[0].y), 0.3);
}

// Along a at (-2,0) to b at (2,0), x = 1 sits at t = 3/4 and x = -1 at t = 1/4; the first result
// is the x = 1 point, whose circle angle is 0.
TEST(MathLineCircleCross, CountsAndParameters) {
  MathPt c{0, 0}, pts[2];
  double t[2], ang[2];
  MathPt a{-2, 0}, b{2, 0};
  ASSERT_EQ(Math_LineCircleCross(&a, &b, &c, 1.0, pts, t, ang), 2);
  EXPECT_NEAR(t[0], 0.75, 1e-12);
  EXPECT_NEAR(t[1], 0.25, 1e-12);
  EXPECT_NEAR(ang[0], 0.0, 1e-12);
  EXPECT_NEAR(ang[1], kPi, 1e-12);
  MathPt ta{-2, 1}, tb{2, 1};  // tangent
  EXPECT_EQ(Math_LineCircleCross(&ta, &tb, &c, 1.0, pts, t, ang), 1);
  MathPt fa{-2, 1.1}, fb{2, 1.1};
  EXPECT_EQ(Math_LineCircleCross(&fa, &fb, &c, 1.0, pts, t, ang), 0);
  // Two equal points give no line: no crossing and no NaN.
  MathPt foot{9, 9};
  // The raw form also writes the foot point, which must stay finite when both line ends coincide.
  EXPECT_EQ(Math_LineCircleCrossRaw(&a, &a, &c, 5.0, &foot, pts, t), 0);
  for (const auto& p : pts) EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y));
  EXPECT_FALSE(std::isnan(t[0]) || std::isnan(t[1]) || std::isnan(foot.x));
  EXPECT_EQ(Math_LineCircleCross(&a, &a, &c, 5.0, pts, t, ang), 0);
}

// The line y = 0.5 meets the unit circle at 30 and 150 degrees, so along the 180-degree arc the
// crossings fall at 1/6 and 5/6 in arc order.
TEST(MathArcSegCross, FractionsAlongTheArcInItsDirection) {
  // Upper half circle, counter-clockwise and clockwise, cut by x = +-0.5.
  MathPt s{1, 0}, m{0, 1}, e{-1, 0};
  MathPt a{-2, 0.5}, b{2, 0.5};
  MathPt pts[2];
  double ts[2], ta[2];
  ASSERT_EQ(Math_ArcSegCross(&s, &m, &e, &a, &b, pts, ts, ta), 2);
  EXPECT_LT(ta[0], ta[1]);
  EXPECT_NEAR(ta[0], 1.0 / 6.0, 1e-12);  // 30 degrees of 180
  EXPECT_NEAR(ta[1], 5.0 / 6.0, 1e-12);
  EXPECT_GT(pts[0].x, 0.0);
  // The same arc run backwards still gives the nearer crossing first, now the one on the left.
  ASSERT_EQ(Math_ArcSegCross(&e, &m, &s, &a, &b, pts, ts, ta), 2);
  EXPECT_NEAR(ta[0], 1.0 / 6.0, 1e-12);
  EXPECT_LT(pts[0].x, 0.0);  // the clockwise arc starts on the left
  MathPt l1{0, 0}, l2{1, 0}, l3{2, 0};
  // Collinear arc points make no arc, so no crossings.
  EXPECT_EQ(Math_ArcSegCross(&l1, &l2, &l3, &a, &b, pts, ts, ta), 0);
  EXPECT_EQ(Math_SegArcCross(&a, &b, &s, &m, &e, pts, ts, ta), 2);
}

// Arguments: start (0,0) heading 0, end (10,5) heading pi/2, tangent lengths 3 and 4; the lambda
// evaluates the cubic by Horner's rule.
TEST(MathCubicCoef, HermiteEnds) {
  double cx[4], cy[4];
  Math_CubicCoefXY(0, 0, 0, 10, 5, kPi / 2, 3, 4, cx, cy);
  auto at = [](const double c[4], double t) { return ((c[3] * t + c[2]) * t + c[1]) * t + c[0]; };
  EXPECT_NEAR(at(cx, 0), 0, 1e-12);
  EXPECT_NEAR(at(cx, 1), 10, 1e-12);
  EXPECT_NEAR(at(cy, 1), 5, 1e-12);
  EXPECT_NEAR(cx[1], 3, 1e-12);  // start tangent: cos 0 x L1
  EXPECT_NEAR(cy[1], 0, 1e-12);
  // The derivative at t = 1 is c1 + 2 c2 + 3 c3.
  EXPECT_NEAR(3 * cy[3] + 2 * cy[2] + cy[1], 4, 1e-12);  // end tangent: sin(pi/2) x L2
}

// With A = 20 and length 20 the tangent angle is s^2 / (2 A^2) = 400 / 800 = 0.5.
TEST(MathClothoid, TauAndSymmetries) {
  double x, y, ang;
  Math_Clothoid(20.0, 0, 20.0, &x, &y, &ang);
  EXPECT_NEAR(ang, 0.5, 1e-15);
  // Against the Fresnel integrals of the clothoid: x = int cos(s^2 / 2A^2).
  double ix = 0, iy = 0;
  // Midpoint sums over 20000 steps stand in for the Fresnel integrals.
  const int steps = 20000;
  for (int i = 0; i < steps; ++i) {
    double s = (i + 0.5) * 20.0 / steps;
    ix += std::cos(s * s / 800.0) * 20.0 / steps;
    iy += std::sin(s * s / 800.0) * 20.0 / steps;
  }
  EXPECT_NEAR(x, ix, 1e-6);
  EXPECT_NEAR(y, iy, 1e-6);
  double nx, ny, nang;
  // A negative A swaps x and y exactly and mirrors the angle to pi/2 - 0.5.
  Math_Clothoid(-20.0, 0, 20.0, &nx, &ny, &nang);
  EXPECT_EQ(nx, y);
  EXPECT_EQ(ny, x);
  EXPECT_NEAR(nang, kPi / 2 - 0.5, 1e-15);
  // kClothoidNegate flips the sign of both coordinates and the angle exactly.
  Math_Clothoid(20.0, kClothoidNegate, 20.0, &nx, &ny, &nang);
  EXPECT_EQ(nx, -x);
  EXPECT_EQ(ny, -y);
  EXPECT_EQ(nang, -0.5);
  // A length of 1e-6 gives exactly zero x and angle, and A = 0 gives zero y.
  Math_Clothoid(20.0, 0, 0.000001, &x, &y, &ang);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(ang, 0.0);
  Math_Clothoid(0.0, 0, 5.0, &x, &y, &ang);
  EXPECT_EQ(y, 0.0);
  Math_FresnelXY(-1.0, 1.0, &x, &y);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);
}

}  // namespace
