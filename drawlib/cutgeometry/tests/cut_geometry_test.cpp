/*
 * Tests the cut geometry. Pieces built with CutPiece_Set are loaded into a CutCurve with
 * Cut_SetPiece, then crossed with segments and circles, evaluated at parameters and fed degenerate
 * input. The small builders below zero the whole piece, so the geometry bytes past each struct are
 * 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "drawlib/geometry/curves.h"
#include "drawlib/cutgeometry/cut_geometry.h"

namespace {


CutPiece Line(double x1, double y1, double x2, double y2) {
  CutPiece p{};
  CutPiece_Set(&p, kCutPieceLine, CutLineGeom{x1, y1, x2, y2});
  return p;
}
CutPiece Arc(MathPt s, MathPt m, MathPt e) {
  CutPiece p{};
  CutPiece_Set(&p, kCutPieceArc, CutArcGeom{s.x, s.y, m.x, m.y, e.x, e.y});
  return p;
}
CutPiece Circle(double cx, double cy, double r) {
  CutPiece p{};
  CutPiece_Set(&p, kCutPieceCircle, CutCircleGeom{cx, cy, r});
  return p;
}
CutPiece Clothoid(const CutClothoidGeom& g) {
  CutPiece p{};
  CutPiece_Set(&p, kCutPieceClothoid, g);
  return p;
}

// A point counts as finite only when both coordinates are.
bool Finite(const MathPt& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Checks the packed byte layout of a stored clothoid piece against the offsets the header asserts.
TEST(CutPieceLayout, GeometryLandsAtItsOffsets) {
  CutStoredPiece stored{};
  stored.segment = 3;
  CutPiece piece = Clothoid(CutClothoidGeom{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
  stored.piece = piece;
  const unsigned char* raw = reinterpret_cast<const unsigned char*>(&stored);
  // On a little-endian host the low byte of the segment is at byte 0 and the low byte of the kind
  // is at byte 2.
  EXPECT_EQ(raw[0], 3);
  EXPECT_EQ(raw[2], kCutPieceClothoid);
  double v;
  // Byte 4 is where the geometry starts, after two bytes of segment and two of kind; offset 96 is
  // oey, the 13th value.
  std::memcpy(&v, raw + 4 + 96, sizeof v);  // segment, kind, then the end of the drawn curve
  EXPECT_EQ(v, 13.0);
  // Offset 72 is osx, the 10th value.
  EXPECT_EQ(CutPiece_GetDouble(&piece, 72), 10.0);
  // 104 + 8 runs past the 104 geometry bytes, so nothing is copied and the default 0 is returned.
  EXPECT_EQ(CutPiece_GetDouble(&piece, 104), 0.0);  // beyond the field: nothing read
}

// The vertical segment meets the line exactly at its end, so t_piece must be exactly 1; y = 0 lies
// midway between -5 and 5, so t_other is 0.5.
TEST(CutCrossSegment, ParameterOneIsInRangeAndJustBeyondIsNot) {
  CutPiece line = Line(0, 0, 10, 0);
  CutCurve cv;
  ASSERT_EQ(Cut_SetPiece(&cv, &line), 0);
  CutCross out[3];
  MathPt a{10, -5}, b{10, 5};
  ASSERT_EQ(Cut_CrossSegment(&cv, &a, &b, out), 1);
  EXPECT_EQ(out[0].t_piece, 1.0);
  EXPECT_NEAR(out[0].t_other, 0.5, 1e-15);
  // 2e-9 divided by the length of 10 is 2e-10 past the end, which is outside the tolerance; the
  // checks below place that tolerance between 5e-11 and 1e-10.
  MathPt c{10 + 2e-9, -5}, d{10 + 2e-9, 5};  // parameter 1 + 2e-10 on the piece
  EXPECT_EQ(Cut_CrossSegment(&cv, &c, &d, out), 0);
  MathPt e{0, 1}, f{10, 1};  // parallel
  EXPECT_EQ(Cut_CrossSegment(&cv, &e, &f, out), 0);
  EXPECT_TRUE(Cut_ParamInRange(-5e-11));
  EXPECT_FALSE(Cut_ParamInRange(-1e-10));
}

// The arc (1,0), (0,1), (-1,0) is the upper half of the unit circle, so its length is pi and the
// line y = 0.5 crosses it twice.
TEST(CutCrossSegment, ArcsAndCircles) {
  CutPiece arc = Arc({1, 0}, {0, 1}, {-1, 0});
  CutCurve cv;
  ASSERT_EQ(Cut_SetPiece(&cv, &arc), 0);
  EXPECT_NEAR(Cut_PieceLength(&arc), kGeomPi, 1e-12);
  CutCross out[3];
  MathPt a{-2, 0.5}, b{2, 0.5};
  ASSERT_EQ(Cut_CrossSegment(&cv, &a, &b, out), 2);
  for (int i = 0; i < 2; ++i) {
    MathPt p = Cut_PointAt(&cv, out[i].t_piece);
    EXPECT_NEAR(p.y, 0.5, 1e-12);
  }
  // The clockwise arc through the same points runs the other way.
  CutPiece back = Arc({-1, 0}, {0, 1}, {1, 0});
  ASSERT_EQ(Cut_SetPiece(&cv, &back), 0);
  ASSERT_EQ(Cut_CrossSegment(&cv, &a, &b, out), 2);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(Cut_PointAt(&cv, out[i].t_piece).y, 0.5, 1e-12);
  CutPiece mid{};
  // With 2 and 0.5 the evaluation must leave (0, 1), the top of the arc, at offsets 16 and 24.
  ASSERT_EQ(Cut_Evaluate(&cv, &mid, 2, 0.5), 0);
  EXPECT_NEAR(CutPiece_GetDouble(&mid, 16), 0.0, 1e-12);
  EXPECT_NEAR(CutPiece_GetDouble(&mid, 24), 1.0, 1e-12);
  // A tangent line touches a boundary circle's piece in one point: no cut.
  CutPiece circle = Circle(0, 0, 1);
  ASSERT_EQ(Cut_SetPiece(&cv, &circle), 0);
  // y = 1 touches the unit circle only at (0,1).
  MathPt ta{-2, 1}, tb{2, 1};
  EXPECT_EQ(Cut_CrossSegment(&cv, &ta, &tb, out), 0);
}

// Touching does not count as a cut. The line y = 1 is tangent to the unit circle, and the circles
// centred at (2,0) with radius 1 and at (0.5,0) with radius 0.5 both touch it at (1,0). Centres
// 1.5 apart with two radii of 1 cross twice.
TEST(CutCrossCircle, TangentsAndTouchingCirclesDoNotCut) {
  CutCurve cv;
  CutCross out[8];
  MathPt centre{0, 0};
  CutPiece tangent = Line(-5, 1, 5, 1);
  ASSERT_EQ(Cut_SetPiece(&cv, &tangent), 0);
  EXPECT_EQ(Cut_CrossCircle(&cv, &centre, 1.0, out, 8), 0);
  CutPiece through = Line(-5, 0, 5, 0);
  ASSERT_EQ(Cut_SetPiece(&cv, &through), 0);
  ASSERT_EQ(Cut_CrossCircle(&cv, &centre, 1.0, out, 8), 2);
  CutPiece outside = Circle(2, 0, 1);  // touches the unit circle from outside
  ASSERT_EQ(Cut_SetPiece(&cv, &outside), 0);
  EXPECT_EQ(Cut_CrossCircle(&cv, &centre, 1.0, out, 8), 0);
  CutPiece inside = Circle(0.5, 0, 0.5);  // touches from inside
  ASSERT_EQ(Cut_SetPiece(&cv, &inside), 0);
  EXPECT_EQ(Cut_CrossCircle(&cv, &centre, 1.0, out, 8), 0);
  CutPiece overlapping = Circle(1.5, 0, 1);
  ASSERT_EQ(Cut_SetPiece(&cv, &overlapping), 0);
  ASSERT_EQ(Cut_CrossCircle(&cv, &centre, 1.0, out, 8), 2);
  for (int i = 0; i < 2; ++i) {
    MathPt p = Cut_PointAt(&cv, out[i].t_piece);
    EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12);
  }
  MathPt pts[2];
  double a1[2], a2[2];
  MathPt c1{0, 0}, c2{2, 0};
  // Cut_CircleCircle, unlike Cut_CrossCircle, reports the single touching point (1,0); two equal
  // circles give 0.
  EXPECT_EQ(Cut_CircleCircle(&c1, 1, &c2, 1, pts, a1, a2), 1);
  EXPECT_NEAR(pts[0].x, 1.0, 1e-12);
  EXPECT_EQ(Cut_CircleCircle(&c1, 1, &c1, 1, pts, a1, a2), 0);
}

// A clothoid that spirals through more than a half turn.
CutClothoidGeom Spiral() {
  // The end radius is a*a/l2 = 100/35, about 2.86; the start radius of 0 and the offsets of 0 make
  // the drawn curve the axis curve.
  const double a = 10, l2 = 35;
  double ex, ey;
  Math_Clothoid(a, 0, l2, &ex, &ey, nullptr);
  return CutClothoidGeom{a, 0, 0, 0, 0, ex, ey, a * a / l2, 0, 0, 0, ex, ey};
}

TEST(CutClothoid, FollowsItsDataAndCrossesAtMostTwice) {
  CutPiece piece = Clothoid(Spiral());
  CutCurve cv;
  ASSERT_EQ(Cut_SetPiece(&cv, &piece), 0);
  CutClothoidGeom g = Spiral();
  MathPt s = Cut_PointAt(&cv, 0), e = Cut_PointAt(&cv, 1);
  EXPECT_NEAR(s.x, 0, 1e-9);
  EXPECT_NEAR(e.x, g.ex, 1e-9);
  EXPECT_NEAR(e.y, g.ey, 1e-9);
  // A vertical line that the sampled curve crosses three or more times.
  double xline = 0;
  int changes = 0;
  // Looks for a vertical line, in steps of 0.5 from x = 1, that the curve sampled at 2000 points
  // crosses at least 3 times; the search stops at the first such line.
  for (double x = 1; x < 20 && changes < 3; x += 0.5) {
    changes = 0;
    double prev = Cut_PointAt(&cv, 0).x - x;
    for (int i = 1; i <= 2000; ++i) {
      double cur = Cut_PointAt(&cv, i / 2000.0).x - x;
      if ((cur > 0) != (prev > 0)) ++changes;
      prev = cur;
    }
    xline = x;
  }
  ASSERT_GE(changes, 3) << "no line found";
  MathPt a{xline, -100}, b{xline, 100};
  CutCross out[3];
  int n = Cut_CrossSegment(&cv, &a, &b, out);
  // Even there Cut_CrossSegment must report 1 or 2 crossings, each within 0.01 of the line.
  EXPECT_GE(n, 1);
  EXPECT_LE(n, 2);
  for (int i = 0; i < n; ++i) {
    MathPt p = Cut_PointAt(&cv, out[i].t_piece);
    EXPECT_NEAR(p.x, xline, 0.01);
  }
  // A horizontal line crossed twice with both ends below it.
  MathPt h1{-100, 5}, h2{100, 5};
  n = Cut_CrossSegment(&cv, &h1, &h2, out);
  EXPECT_LE(n, 2);
  CutPiece sub{};
  // With 3 and 0.5 the double at offset 56 must come out finite.
  ASSERT_EQ(Cut_Evaluate(&cv, &sub, 3, 0.5), 0);
  EXPECT_TRUE(std::isfinite(CutPiece_GetDouble(&sub, 56)));
}

// Degenerate input gives no crossing, parameter 0, or a plain line; never NaN.
TEST(CutDegenerate, NoNaN) {
  // Equal start and end angles give a zero sweep: 0 for direction 1 and 1 for direction -1. pi/2
  // lies halfway along the counter-clockwise sweep from 0 to pi, and pi/4 halfway along the
  // clockwise sweep from pi/2 to 0.
  EXPECT_EQ(Cut_AngleToParam(1.0, 2.0, 2.0, 1), 0.0);   // zero sweep
  EXPECT_EQ(Cut_AngleToParam(1.0, 2.0, 2.0, -1), 1.0);
  EXPECT_NEAR(Cut_AngleToParam(kGeomPi / 2, 0, kGeomPi, 1), 0.5, 1e-15);
  EXPECT_NEAR(Cut_AngleToParam(kGeomPi / 4, kGeomPi / 2, 0, -1), 0.5, 1e-15);

  // L1 = L2: the clothoid is the line between its stored end points.
  CutClothoidGeom flat{10, 0, 0, 5, 0, 4, 3, 5, 0, 0, 0, 4, 3};
  CutPiece piece = Clothoid(flat);
  CutCurve cv;
  ASSERT_EQ(Cut_SetPiece(&cv, &piece), 0);
  for (double t : {0.0, 0.5, 1.0}) {
    MathPt p = Cut_PointAt(&cv, t);
    ASSERT_TRUE(Finite(p));
    EXPECT_NEAR(p.x, 4 * t, 1e-12);
    EXPECT_NEAR(p.y, 3 * t, 1e-12);
  }
  MathPt axis, drawn;
  double radius, offset;
  // The parameter 2.0 lies outside 0..1 and must still give finite values.
  Cut_ClothoidAt(&cv, 2.0, &axis, &drawn, &radius, &offset);
  EXPECT_TRUE(Finite(axis) && Finite(drawn) && std::isfinite(radius) && std::isfinite(offset));
  CutPiece sub{};
  ASSERT_EQ(Cut_Evaluate(&cv, &sub, 3, 0.5), 0);
  for (size_t at = 8; at < 104; at += 8) EXPECT_TRUE(std::isfinite(CutPiece_GetDouble(&sub, at)));
  CutCross out[3];
  MathPt a{2, -5}, b{2, 5};
  // x = 2 lies halfway along the line from (0,0) to (4,3), so t_piece is 0.5.
  ASSERT_EQ(Cut_CrossSegment(&cv, &a, &b, out), 1);
  EXPECT_NEAR(out[0].t_piece, 0.5, 1e-12);
  // Radii of 0: both arc lengths 0.
  CutClothoidGeom zero{10, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  piece = Clothoid(zero);
  ASSERT_EQ(Cut_SetPiece(&cv, &piece), 0);
  EXPECT_TRUE(Finite(Cut_PointAt(&cv, 0.3)));

  // Collinear arc: refused, and the curve stays a finite point.
  CutPiece flat_arc = Arc({0, 0}, {1, 1}, {2, 2});
  EXPECT_EQ(Cut_SetPiece(&cv, &flat_arc), kGeomErrDegenerate);
  EXPECT_EQ(Cut_PieceLength(&flat_arc), 0.0);
  EXPECT_TRUE(Finite(Cut_PointAt(&cv, 0.5)));

  // A boundary segment of one point crosses nothing.
  CutPiece line = Line(0, 0, 10, 0);
  ASSERT_EQ(Cut_SetPiece(&cv, &line), 0);
  MathPt p{5, 0};
  EXPECT_EQ(Cut_CrossSegment(&cv, &p, &p, out), 0);
  CutPiece circle = Circle(5, 0, 2);
  ASSERT_EQ(Cut_SetPiece(&cv, &circle), 0);
  EXPECT_EQ(Cut_CrossSegment(&cv, &p, &p, out), 0);
  // A segment of one point measures the plain distance from (5,0) to (2,-5), which is hypot(3,5).
  EXPECT_EQ(Cut_LineDistance(&p, &p, &a), std::hypot(3.0, 5.0));
}

// A contour span from (0,0) at angle 0.6 to (10,0) at angle -0.6; its length must equal the chord
// of 10.
TEST(CutContour, CrossesASegmentAtTheSamePointItsParameterMeans) {
  CutPiece piece{};
  CutContourGeom g{{0, 0, 0.6, 3.0f, 3.0f}, 10, 0, -0.6};
  CutPiece_Set(&piece, kCutPieceContour, g);
  CutCurve cv;
  ASSERT_EQ(Cut_SetPiece(&cv, &piece), 0);
  EXPECT_NEAR(Cut_PieceLength(&piece), 10.0, 1e-12);
  MathPt top = Cut_PointAt(&cv, 0.5);
  ASSERT_GT(top.y, 0.5);
  MathPt a{-1, top.y / 2}, b{11, top.y / 2};  // a line crossed twice
  CutCross out[3];
  ASSERT_EQ(Cut_CrossSegment(&cv, &a, &b, out), 2);
  for (int i = 0; i < 2; ++i) {
    MathPt p = Cut_PointAt(&cv, out[i].t_piece);
    EXPECT_NEAR(p.y, top.y / 2, 1e-9);
    // t_other runs linearly along the segment from x = -1 to x = 11, so x = -1 + 12t.
    EXPECT_NEAR(p.x, -1 + 12 * out[i].t_other, 1e-9);
  }
  CutPiece end{};
  ASSERT_EQ(Cut_Evaluate(&cv, &end, 3, 1.0), 0);
  // Evaluating with 3 at 1.0 writes the end: ex = 10 at offset 32, and at offset 48 the angle -0.6
  // expressed as 2*pi - 0.6. With 2 the contour is refused.
  EXPECT_NEAR(CutPiece_GetDouble(&end, 32), 10.0, 1e-12);
  EXPECT_NEAR(CutPiece_GetDouble(&end, 48), 2 * kGeomPi - 0.6, 1e-9);
  EXPECT_EQ(Cut_Evaluate(&cv, &end, 2, 0.5), kGeomErrArgument);
  // The boundary circle becomes its polygon.
  MathPt c{5, 0};
  CutCross many[16];
  // Only a non-negative count is required here.
  EXPECT_EQ(Cut_CrossCircle(&cv, &c, 0.5 * top.y + 0.001, many, 16) >= 0, true);
}

// Cubic and lower-degree roots. A repeated root of a cubic is reported once, as in (x-1)^2(x+2),
// while a quadratic's double root is reported twice. A zero leading coefficient drops to the
// quadratic and then the linear case, and a nonzero constant alone has no root. The roots are
// sorted before comparing, because the test makes no assumption about their order.
TEST(CutCubicRoots, Table) {
  struct Case {
    double a, b, c, d;
    std::vector<double> roots;
  } cases[] = {
      {1, 0, -3, 2, {-2, 1}},             // repeated root 1
      {1, -6, 11, -6, {1, 2, 3}},
      {1, 0, 0, -8, {2}},
      {0, 1, 0, 1, {}},                   // negative discriminant
      {0, 1, -3, 2, {1, 2}},
      {0, 1, -2, 1, {1, 1}},              // double root, reported twice
      {0, 0, 2, -4, {2}},
      {0, 0, 0, 5, {}},
  };
  for (const auto& c : cases) {
    double r[3];
    int n = Cut_CubicRoots(c.a, c.b, c.c, c.d, r);
    ASSERT_EQ(n, static_cast<int>(c.roots.size())) << c.a << " " << c.b << " " << c.c << " " << c.d;
    std::vector<double> got(r, r + n);
    std::sort(got.begin(), got.end());
    for (int i = 0; i < n; ++i) EXPECT_NEAR(got[i], c.roots[i], 1e-7);
  }
}

TEST(CutHelpers, EdgesSidesScaleAndPow) {
  // A rectangle at (10,20) of 4 by 2 turned by pi/2: the width runs along +y and the height along
  // -x, which gives the four expected edges.
  CutRect r{10, 20, 4, 2, kGeomPi / 2};
  MathPt f, t;
  struct Case {
    int k;
    double fx, fy, tx, ty;
  } edges[] = {
      {1, 10, 20, 10, 24}, {2, 8, 20, 8, 24}, {3, 10, 20, 8, 20}, {4, 10, 24, 8, 24},
  };
  for (const auto& e : edges) {
    ASSERT_EQ(Cut_RectEdge(e.k, &r, &f, &t), 0);
    EXPECT_NEAR(f.x, e.fx, 1e-12) << e.k;
    EXPECT_NEAR(f.y, e.fy, 1e-12) << e.k;
    EXPECT_NEAR(t.x, e.tx, 1e-12) << e.k;
    EXPECT_NEAR(t.y, e.ty, 1e-12) << e.k;
  }
  EXPECT_EQ(Cut_RectEdge(5, &r, &f, &t), kGeomErrArgument);
  // The expected values equal 2*pi*r rounded up (3142 for 500, 63 for 10), with at least 32 sides
  // and a fixed 256 above 500.
  EXPECT_EQ(Cut_CircleSides(501), 256);
  EXPECT_EQ(Cut_CircleSides(500), 3142);
  EXPECT_EQ(Cut_CircleSides(2), 32);
  EXPECT_EQ(Cut_CircleSides(10), 63);
  Mtx m;
  Mtx_Compose(&m, 7, 8, 1.0, 2.5, 2.5);
  // A scale of 2.5 makes the length 4 into 10; an all-zero matrix gives 0.
  EXPECT_NEAR(Mtx_ScaleLength(&m, 4.0), 10.0, 1e-12);
  Mtx zero{};
  EXPECT_EQ(Mtx_ScaleLength(&zero, 4.0), 0.0);
  EXPECT_EQ(Cut_Pow(2, 10), 1024.0);
  EXPECT_EQ(Cut_Pow(0, 3), 0.0);
  EXPECT_EQ(Cut_Pow(-2, 0), 1.0);
  MathPt o{0, 0}, p1{1, 0}, p2{0, -1};
  // Sweeping counter-clockwise from (1,0) to (0,-1) covers 3*pi/2, and the reverse covers pi/2.
  EXPECT_NEAR(Math_SweepAngleCCW(&o, &p1, &p2), 3 * kGeomPi / 2, 1e-12);
  EXPECT_NEAR(Math_SweepAngleCCW(&o, &p2, &p1), kGeomPi / 2, 1e-12);
}

}  // namespace
