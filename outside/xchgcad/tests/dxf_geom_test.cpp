/*
 * Checks the DXF geometry and style helpers against independent computations. Bulge arcs and OCS
 * projection are checked with worked coordinates. B-spline spans are compared with a local Cox-de
 * Boor evaluation, and the node lists built from those spans are compared with a cubic Hermite
 * evaluation. Ellipse spans are held to a first-order distance bound. The rest covers
 * simplification, line-type classification and colour-index values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "outside/xchgcad/dxf_geom.h"
#include "outside/xchgcad/dxf_internal.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// For the chord from (0,0) to (10,0), a bulge of 1 gives a half circle of radius 5 whose mid point
// lies at (5,-5), below the chord. A bulge of -1 puts that point at (5,5) instead.
TEST(DxfGeom, BulgeOneIsAHalfCircleBelowTheChord) {
  DxfArc arc;
  ASSERT_TRUE(Dxf_BulgeArc({0, 0}, {10, 0}, 1, &arc));
  EXPECT_NEAR(arc.mid.x, 5, 1e-12);
  EXPECT_NEAR(arc.mid.y, -5, 1e-12);
  EXPECT_NEAR(arc.radius, 5, 1e-12);
  ASSERT_TRUE(Dxf_BulgeArc({0, 0}, {10, 0}, -1, &arc));
  EXPECT_NEAR(arc.mid.y, 5, 1e-12);
  // A quarter bulge (tan 22.5 degrees) is a quarter turn: centre (5, 5) for a clockwise... left turn.
  ASSERT_TRUE(Dxf_BulgeArc({0, 0}, {10, 0}, std::tan(kPi / 8), &arc));
  // A bulge of tan(pi/8) spans 90 degrees, so the radius is 10/(2 sin 45) ≈ 7.07. The centre then
  // sits 5 from the chord's midpoint, at (5,5).
  EXPECT_NEAR(arc.centre.x, 5, 1e-9);
  EXPECT_NEAR(arc.centre.y, 5, 1e-9);
  // A bulge of zero and a zero-length chord both have no arc, so the function returns false for
  // each.
  EXPECT_FALSE(Dxf_BulgeArc({0, 0}, {10, 0}, 0, &arc));
  EXPECT_FALSE(Dxf_BulgeArc({1, 1}, {1, 1}, 1, &arc));
}

// For the extrusion (0,0,-1), the OCS x axis is (-1,0,0) and the y axis is (0,1,0). Only x changes
// sign, so (70,50) becomes (-70,50) and (50,70) becomes (-50,70).
TEST(DxfGeom, ArcOfAMinusZExtrusionLandsMirrored) {
  // OCS centre (50, 50), radius 20, 0 to 90 degrees, extrusion (0, 0, -1).
  DxfMatrix ocs = Dxf_OcsMatrix({0, 0, -1});
  DxfP2 start = Dxf_Project(ocs, {50 + 20, 50, 0});
  DxfP2 end = Dxf_Project(ocs, {50, 50 + 20, 0});
  EXPECT_NEAR(start.x, -70, 1e-12);
  EXPECT_NEAR(start.y, 50, 1e-12);
  EXPECT_NEAR(end.x, -50, 1e-12);
  EXPECT_NEAR(end.y, 70, 1e-12);
  // A tilted extrusion keeps the OCS axes perpendicular and of unit length.
  DxfMatrix t = Dxf_OcsMatrix({1, 2, 3});
  // Only the x axis's length is checked; perpendicularity is checked as a zero dot product.
  DxfV3 ax = Dxf_ApplyVector(t, {1, 0, 0}), ay = Dxf_ApplyVector(t, {0, 1, 0});
  EXPECT_NEAR(ax.x * ay.x + ax.y * ay.y + ax.z * ay.z, 0, 1e-12);
  EXPECT_NEAR(std::sqrt(ax.x * ax.x + ax.y * ax.y + ax.z * ax.z), 1, 1e-12);
}

// An independent B-spline evaluation: the Cox-de Boor basis functions.
double Basis(int i, int p, double u, const std::vector<double>& U, bool last) {
  if (p == 0) {
    if (last && u == U.back()) return U[i] < u && u <= U[i + 1] ? 1 : 0;
    return U[i] <= u && u < U[i + 1] ? 1 : 0;
  }
  double a = U[i + p] - U[i], b = U[i + p + 1] - U[i + 1];
  double left = a > 0 ? (u - U[i]) / a * Basis(i, p - 1, u, U, last) : 0;
  double right = b > 0 ? (U[i + p + 1] - u) / b * Basis(i + 1, p - 1, u, U, last) : 0;
  return left + right;
}

// Requires P.size() == U.size() - p - 1, so that every Basis call indexes inside U.
DxfP2 Curve(int p, const std::vector<double>& U, const std::vector<DxfP2>& P, double u) {
  DxfP2 r{0, 0};
  for (size_t i = 0; i < P.size(); ++i) {
    double n = Basis(static_cast<int>(i), p, u, U, true);
    r.x += n * P[i].x, r.y += n * P[i].y;
  }
  return r;
}

// The drawing's spline between two nodes (the renderer's Hermite form).
DxfP2 Hermite(const DxfNode& a, const DxfNode& b, double t) {
  // These are the cubic Hermite basis weights. The start tangent is a.out along a.angle, and the
  // end tangent takes its length from a.in and its direction from b.angle.
  double h00 = 2 * t * t * t - 3 * t * t + 1, h10 = t * t * t - 2 * t * t + t, h01 = -2 * t * t * t + 3 * t * t,
         h11 = t * t * t - t * t;
  return {h00 * a.x + h10 * a.out * std::cos(a.angle) + h01 * b.x + h11 * a.in * std::cos(b.angle),
          h00 * a.y + h10 * a.out * std::sin(a.angle) + h01 * b.y + h11 * a.in * std::sin(b.angle)};
}

TEST(DxfGeom, BsplineNodesMeetTheCurveAtEverySpan) {
  struct Case {
    int degree;
    std::vector<double> knots;
    std::vector<DxfP2> ctrl;
  } cases[] = {
      {3, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {{0, 0}, {10, 20}, {30, 25}, {45, 5}, {60, -10}, {80, 10}}},
      {3, {0, 0, 0, 0, 0.5, 2, 2, 2, 2}, {{0, 0}, {5, 10}, {20, 10}, {25, 0}, {40, 5}}},
      {2, {0, 0, 0, 1, 2, 2, 2}, {{0, 0}, {10, 20}, {30, 20}, {40, 0}}},
      {2, {0, 0, 0, 1, 3, 4, 4, 4}, {{0, 0}, {0, 10}, {10, 10}, {20, 0}, {30, 5}}},
  };
  for (const Case& c : cases) {
    std::vector<DxfBezier> spans;
    ASSERT_TRUE(Dxf_BsplineSpans(c.degree, c.knots, c.ctrl, &spans));
    std::vector<double> breaks;
    for (size_t i = static_cast<size_t>(c.degree); i + 1 < c.knots.size() - c.degree + 1; ++i)
      if (c.knots[i + 1] > c.knots[i]) breaks.push_back(c.knots[i]);
    breaks.push_back(c.knots[c.knots.size() - c.degree - 1]);
    ASSERT_EQ(spans.size() + 1, breaks.size());
    for (size_t k = 0; k < spans.size(); ++k)
      for (double t : {0.0, 0.5, 1.0}) {
        // Maps the span-local t back to the curve parameter, so spans[k] at t must equal the
        // B-spline at that parameter.
        DxfP2 want = Curve(c.degree, c.knots, c.ctrl, breaks[k] + (breaks[k + 1] - breaks[k]) * t);
        DxfP2 got = Dxf_BezierAt(spans[k], t);
        EXPECT_NEAR(got.x, want.x, 1e-9) << c.degree << " span " << k << " t " << t;
        EXPECT_NEAR(got.y, want.y, 1e-9) << c.degree << " span " << k << " t " << t;
      }
    // The nodes carry the same spans; their tangent lengths are stored as
    // single floats, the record format's width.
    std::vector<DxfNodes> lists = Dxf_BezierNodes(spans);
    // None of these curves has a corner, so there is a single list, with one node at each break.
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0].size(), spans.size() + 1);
    for (size_t k = 0; k < spans.size(); ++k)
      for (double t : {0.0, 0.5, 1.0}) {
        DxfP2 want = Curve(c.degree, c.knots, c.ctrl, breaks[k] + (breaks[k + 1] - breaks[k]) * t);
        DxfP2 got = Hermite(lists[0][k], lists[0][k + 1], t);
        // The end points are stored exactly, but the tangent lengths are single floats, so only
        // the midpoint gets the looser bound.
        EXPECT_NEAR(got.x, want.x, t == 0.5 ? 1e-5 : 1e-9);
        EXPECT_NEAR(got.y, want.y, t == 0.5 ? 1e-5 : 1e-9);
      }
  }
}

TEST(DxfGeom, KinksStartNewNodeLists) {
  // A degree-3 spline with a triple inner knot has a corner there.
  std::vector<DxfBezier> spans;
  // A triple inner knot at 1 in a degree-3 spline leaves only positional continuity there, and the
  // control points turn a corner, so the nodes split into two lists.
  ASSERT_TRUE(Dxf_BsplineSpans(3, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2},
                               {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 3}, {5, 3}, {6, 0}}, &spans));
  EXPECT_EQ(Dxf_BezierNodes(spans).size(), 2u);
  // Nodes are cut every 2047, the joint repeated.
  std::vector<DxfBezier> many;
  // 3000 spans make 3001 nodes. The first list takes 2047, and the second starts again at the
  // joint, so it holds 3001 - 2047 + 1 = 955.
  for (int i = 0; i < 3000; ++i) many.push_back({DxfP2{double(i), 0}, DxfP2{i + 0.3, 0}, DxfP2{i + 0.6, 0}, DxfP2{i + 1.0, 0}});
  auto lists = Dxf_BezierNodes(many);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].size(), 2047u);
  EXPECT_EQ(lists[0].back().x, lists[1].front().x);
}

TEST(DxfGeom, EllipseSpansStayWithinAHundredthOfAMillimetre) {
  const double a = 1000, b = 500;
  for (auto [t0, t1] : {std::pair{0.0, 2 * kPi}, std::pair{0.3, 2.0}}) {
    std::vector<DxfBezier> spans = Dxf_EllipseSpans({0, 0}, {a, 0}, {0, b}, t0, t1);
    ASSERT_GE(spans.size(), 1u);
    double worst = 0;
    for (const DxfBezier& s : spans)
      for (int k = 0; k <= 64; ++k) {
        DxfP2 p = Dxf_BezierAt(s, k / 64.0);
        double f = p.x * p.x / (a * a) + p.y * p.y / (b * b) - 1;
        // |f|/|grad f| estimates each sampled point's distance from the ellipse. With a = 1000 it
        // must stay below 0.01, once over a full turn and once over 0.3 to 2.0 radians.
        double g = std::hypot(2 * p.x / (a * a), 2 * p.y / (b * b));
        worst = std::max(worst, std::fabs(f) / g);
      }
    EXPECT_LT(worst, 0.01);
    EXPECT_NEAR(spans.front()[0].x, a * std::cos(t0), 1e-9);
    EXPECT_NEAR(spans.back()[3].y, b * std::sin(t1), 1e-9);
  }
}

TEST(DxfGeom, SimplifyKeepsEndsAndCorners) {
  // (1, 0.001) and (2.001, 6) lie within 0.01 of the straight paths through their neighbours and
  // are dropped. The corner (2,0) and both ends remain.
  std::vector<DxfP2> pts = {{0, 0}, {1, 0.001}, {2, 0}, {2, 5}, {2.001, 6}, {2, 10}};
  std::vector<DxfP2> s = Dxf_Simplify(pts, 0.01);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[1].x, 2);
  EXPECT_EQ(s[1].y, 0);
}

TEST(DxfStyle, LineTypeClasses) {
  // Pattern elements are dashes when positive, gaps when negative and dots when zero. The table
  // expects kind 0 for none, 1 for dot and gap, 2 for dash and gap, 3 for two dashes with equal
  // gaps, 4 for three, and 6 otherwise.
  struct Case {
    std::vector<double> e;
    int kind;
    double a, b, c;
  } cases[] = {
      {{}, 0, 0, 0, 0},
      {{12.7, -6.35}, 2, 12.7, 6.35, 0},
      {{0, -5}, 1, 0, 5, 0},
      {{20, -2, 5, -2}, 3, 20, 2, 5},
      {{20, -2, 5, -2.01}, 3, 20, 2, 5},   // gaps equal within 1 %
      {{20, -2, 0, -2}, 3, 20, 2, 0},      // a dot
      {{20, -2, 5, -2, 5, -2}, 4, 20, 2, 5},
      {{20, -2, 0, -2, 0, -2}, 4, 20, 2, 0},
      {{20, -2, 5, -3}, 6, 0, 0, 0},
  };
  for (const Case& c : cases) {
    DxfLineClass lc = Dxf_ClassifyLtype(c.e);
    EXPECT_EQ(lc.kind, c.kind) << c.e.size();
    // Kind 6 leaves a, b and c unchecked, because its pattern is carried in `dashes` instead.
    if (lc.kind != 6) {
      EXPECT_DOUBLE_EQ(lc.a, c.a);
      EXPECT_DOUBLE_EQ(lc.b, c.b);
      EXPECT_DOUBLE_EQ(lc.c, c.c);
    }
  }
  DxfLineClass t = Dxf_ClassifyLtype({20, -2, 5, -3});
  // Kind 6 keeps the pattern with gap lengths made positive.
  EXPECT_EQ(t.dashes, (std::vector<double>{20, 2, 5, 3}));
  t = Dxf_ClassifyLtype({1, -1, 0, -1, 2, -1, 3, -1, 4, -1, 5, -1, 6, -1});
  // A 14-element pattern is cut to 10 entries, and `dropped` records the cut.
  EXPECT_EQ(t.dashes.size(), 10u);
  EXPECT_TRUE(t.dropped);
  EXPECT_EQ(t.dashes[2], -0.1);  // a dot: a fixed 0.1 mm dash
}

TEST(DxfStyle, AutocadColourIndex) {
  EXPECT_EQ(Dxf_AciRgb(1), 0xFF0000u);
  EXPECT_EQ(Dxf_AciRgb(5), 0x0000FFu);
  EXPECT_EQ(Dxf_AciRgb(7), 0x000000u);  // black on paper
  // Index 10 repeats red at the start of a hue row, 11 and 13 are lighter and darker shades of
  // that hue, 20 is the next hue, and 250 is a grey.
  EXPECT_EQ(Dxf_AciRgb(10), 0xFF0000u);
  EXPECT_EQ(Dxf_AciRgb(11), 0xFF7F7Fu);
  EXPECT_EQ(Dxf_AciRgb(13), 0xA55252u);
  EXPECT_EQ(Dxf_AciRgb(20), 0xFF3F00u);
  EXPECT_EQ(Dxf_AciRgb(250), 0x333333u);
}

}  // namespace
