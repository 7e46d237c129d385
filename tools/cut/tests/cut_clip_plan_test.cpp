// What of an element lies inside the cut: kinds against a rectangle, a
// circle, and convex and concave polygons; the mended circle merge, circle
// test and ray count; degenerate and hostile regions and elements.
#include "tools/cut/cut_clip_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tools/cut/cut_crossings.h"
#include "tools/cut/tests/cut_test_elements.h"

namespace {

using namespace cuttest;

// What a case must give: nothing, the element whole, or parts of a kind
// with their points.
struct Want {
  bool whole = false;
  int16_t kind = 0;
  std::vector<std::vector<MathPt>> parts;
};
Want Nothing() { return Want{}; }
Want Whole() { return Want{true, 0, {}}; }
Want Parts(int16_t kind, std::vector<std::vector<MathPt>> parts) { return Want{false, kind, std::move(parts)}; }

struct Case {
  std::string name;
  Elem element;
  Want want;
  double tol = 1e-6;
};

void Check(CutWorkStore* store, const Case& c) {
  std::vector<CutOutElement> out;
  ASSERT_EQ(Plan(store, c.element, &out), kCutDecompOk) << c.name;
  if (c.want.whole) {
    ASSERT_EQ(out.size(), 1u) << c.name;
    EXPECT_TRUE(out[0].whole) << c.name;
    return;
  }
  ASSERT_EQ(out.size(), c.want.parts.size()) << c.name;
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_FALSE(out[i].whole) << c.name;
    EXPECT_EQ(KindOf(out[i]), c.want.kind) << c.name;
    std::vector<MathPt> got = PointsOf(out[i]);
    ASSERT_EQ(got.size(), c.want.parts[i].size()) << c.name << " part " << i;
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_NEAR(got[k].x, c.want.parts[i][k].x, c.tol) << c.name << " part " << i << " point " << k;
      EXPECT_NEAR(got[k].y, c.want.parts[i][k].y, c.tol) << c.name << " part " << i << " point " << k;
    }
  }
}

const double kRoot125 = std::sqrt(125.0);

}  // namespace

// Every kind against the sample's rectangle R (10,10) 50 x 30, circle C
// about (100,25) radius 15 and concave polygon P, all three at once as the
// end of a cut splits against every region.
TEST(CutClipPlan, KindsAgainstTheSampleRegions) {
  CutWorkStore store;
  AddSampleRegions(&store);
  const Case cases[] = {
      {"line through R", Line(0, 20, 70, 20), Parts(2, {{{10, 20}, {60, 20}}})},
      {"line leaving R", Line(20, 30, 20, 90), Parts(2, {{{20, 30}, {20, 40}}})},
      {"circle cut by R's right edge", Circle(60, 25, 5), Parts(3, {{{60, 30}, {55, 25}, {60, 20}}})},
      {"circle across angle 0", Circle(10, 25, 5), Parts(3, {{{10, 20}, {15, 25}, {10, 30}}})},
      {"circle around R meeting nothing", Circle(35, 25, 40), Nothing()},
      {"polyline leaving and re-entering R",
       Polyline({0, 15, 30, 15, 30, 50, 40, 50, 40, 15, 70, 15}),
       Parts(6, {{{10, 15}, {30, 15}, {30, 40}}, {{40, 40}, {40, 15}, {60, 15}}})},
      {"arc cut by R's bottom", Arc(20, 0, 35, 15, 50, 0),
       Parts(3, {{{35 - kRoot125, 10}, {35, 15}, {35 + kRoot125, 10}}})},
      {"contour", Contour({{0, 12, 0}, {40, 12, 0}, {80, 12, 0}}, 40),
       Parts(17, {{{10, 12}, {40, 12}, {60, 12}}})},
      {"text inside R", Text(25, 32, 35, 36), Whole()},
      {"text whose midpoint lies outside", Text(55, 32, 75, 36), Nothing()},
      {"leader, written without a test", Leader(2, {45, 35, 55, 30}), Whole()},
      {"leader outside every region", Leader(2, {500, 500, 510, 510}), Whole()},
      {"dimension line", Dimension(15, 38, 45, 38), Whole()},
      {"fill by its first boundary point", Fill({{20, 15, 30, 15}, {30, 15, 30, 25}, {30, 25, 20, 25}, {20, 25, 20, 15}}),
       Whole()},
      {"fill outside", Fill({{0, 0, 5, 0}, {5, 0, 0, 5}, {0, 5, 0, 0}}), Nothing()},
      {"spline by its first point", Spline({40, 30, 45, 35, 50, 30}), Whole()},
      {"painted circle by its centre", PaintedCircle(35, 25, 3), Whole()},
      {"line through C", Line(80, 25, 125, 25), Parts(2, {{{85, 25}, {115, 25}}})},
      {"line through P", Line(130, 20, 210, 20), Parts(2, {{{140, 20}, {200, 20}}})},
      {"line into P's concave corner", Line(150, 40, 180, 40), Parts(2, {{{150, 40}, {160, 40}}})},
      {"circle inside P", Circle(150, 45, 5), Whole()},
  };
  for (const Case& c : cases) Check(&store, c);
  CutWorkStore again;
  AddSampleRegions(&again);
  std::vector<CutOutElement> out;
  for (int16_t kind : {13, 14, 20, 21}) EXPECT_EQ(Plan(&again, Kind(kind), &out), kCutDecompSkip) << kind;
  // a filled figure naming other elements (mode -4) is left out too
  EXPECT_EQ(Plan(&again, Fill({{20, 15, 30, 15}}).I16(38, -4), &out), kCutDecompSkip);
}

// The kinds against a convex polygon alone (a diamond) and a circle alone.
TEST(CutClipPlan, KindsAgainstAConvexPolygonAndACircle) {
  CutWorkStore diamond;
  AddPolygon(&diamond, {{50, 0}, {100, 50}, {50, 100}, {0, 50}});
  // the circle of radius 40 about the centre leaves the diamond where
  // |dx| + |dy| = 50: th from each axis
  const double th = std::asin(1.25 / std::sqrt(2.0)) - M_PI / 4, c = 40 * std::cos(th), s = 40 * std::sin(th);
  const Case in_diamond[] = {
      // both crossings are vertices, each met by two edges
      {"line through two vertices", Line(-10, 50, 110, 50), Parts(2, {{{0, 50}, {100, 50}}})},
      {"arc inside", Arc(20, 50, 50, 80, 80, 50), Whole()},
      {"circle across the edges",
       Circle(50, 50, 40),
       Parts(3, {{{50 + c, 50 - s}, {90, 50}, {50 + c, 50 + s}},
                 {{50 + s, 50 + c}, {50, 90}, {50 - s, 50 + c}},
                 {{50 - c, 50 + s}, {10, 50}, {50 - c, 50 - s}},
                 {{50 - s, 50 - c}, {50, 10}, {50 + s, 50 - c}}})},
      {"text in the middle", Text(45, 49, 55, 51), Whole()},
      {"text in a corner outside", Text(90, 90, 100, 100), Nothing()},
      {"painted circle inside", PaintedCircle(50, 50, 60), Whole()},
      {"painted circle outside", PaintedCircle(5, 5, 2), Nothing()},
      {"fill starting inside", Fill({{40, 40, 60, 40}, {60, 40, 50, 60}, {50, 60, 40, 40}}), Whole()},
      {"spline starting outside", Spline({5, 5, 50, 50, 95, 95}), Nothing()},
      {"dimension line outside", Dimension(200, 200, 300, 200), Whole()},
  };
  for (const Case& c : in_diamond) Check(&diamond, c);
  std::vector<CutOutElement> out;
  EXPECT_EQ(Plan(&diamond, Kind(13), &out), kCutDecompSkip);

  CutWorkStore circle;
  circle.AddRecord(true, CutRegion_Circle(50, 50, 30));
  const Case in_circle[] = {
      {"line", Line(0, 50, 100, 50), Parts(2, {{{20, 50}, {80, 50}}})},
      {"polyline", Polyline({0, 50, 50, 50, 50, 100}), Parts(6, {{{20, 50}, {50, 50}, {50, 80}}})},
      // a contour meets the circle's polygon of 189 sides: within 0.01 mm
      {"contour", Contour({{0, 50, 0}, {50, 50, 0}, {100, 50, 0}}, 50), Parts(17, {{{20, 50}, {50, 50}, {80, 50}}}),
       0.01},
      {"circle inside", Circle(50, 50, 10), Whole()},
      {"circle around it", Circle(50, 50, 35), Nothing()},
      // Meets side 64 alone, the first of the polygon's second block of
      // sides, while its box misses the first block: passing over the first
      // block must not pass over that side too.
      {"contour meeting the first side of a block", Contour({{25, 74.77, 0}, {33.5, 74.77, 0}}, 8.5),
       Parts(17, {{{50 - std::sqrt(900 - 24.77 * 24.77), 74.77}, {33.5, 74.77}}}), 0.02},
  };
  for (const Case& c : in_circle) Check(&circle, c);
}

TEST(CutClipPlan, ClothoidKeepsItsPartBetweenTheCrossings) {
  CutWorkStore store;
  AddSampleRegions(&store);
  std::vector<CutOutElement> out;
  ASSERT_EQ(Plan(&store, Clothoid(100, 120, 12, 0, 100), &out), kCutDecompOk);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(KindOf(out[0]), 18);
  std::vector<MathPt> ends = PointsOf(out[0]);
  EXPECT_NEAR(ends[0].x, 140, 0.01);
  EXPECT_NEAR(ends[1].x, 200, 0.01);
  EXPECT_GT(ends[1].y, ends[0].y);  // it turns left, as the source does

  // Against a circle alone, which a clothoid meets as its polygon of 126
  // sides, found to 0.01 mm: both ends of the part lie on the circle
  // within 0.02 mm.
  CutWorkStore circle;
  circle.AddRecord(true, CutRegion_Circle(170, 20, 20));
  ASSERT_EQ(Plan(&circle, Clothoid(100, 120, 12, 0, 100), &out), kCutDecompOk);
  ASSERT_EQ(out.size(), 1u);
  ends = PointsOf(out[0]);
  for (const MathPt& p : ends) EXPECT_NEAR(std::hypot(p.x - 170, p.y - 20), 20, 0.02) << p.x << "," << p.y;
  EXPECT_LT(ends[0].x, 160);
  EXPECT_GT(ends[1].x, 180);
}

TEST(CutClipPlan, LineEdgeCasesOfOneAndTwoRectangles) {
  struct RectCase {
    std::string name;
    std::vector<CutRegion> rects;
    Elem line;
    Want want;
  };
  const RectCase cases[] = {
      {"starts inside, crosses once", {CutRegion_Rect(0, 0, 10, 10)}, Line(5, 5, 20, 5), Parts(2, {{{5, 5}, {10, 5}}})},
      // the crossing at the start merges with the added 0: one part, no sliver
      {"starts on the left edge", {CutRegion_Rect(0, 0, 10, 10)}, Line(0, 5, 20, 5), Parts(2, {{{0, 5}, {10, 5}}})},
      {"inside two overlapping", {CutRegion_Rect(0, 0, 10, 10), CutRegion_Rect(2, 2, 10, 10)}, Line(3, 5, 8, 5), Whole()},
      {"from one into the other", {CutRegion_Rect(0, 0, 10, 10), CutRegion_Rect(8, 0, 10, 10)}, Line(-5, 5, 25, 5),
       Parts(2, {{{0, 5}, {18, 5}}})},
      {"through a corner", {CutRegion_Rect(0, 0, 10, 10)}, Line(-5, -5, 5, 5), Parts(2, {{{0, 0}, {5, 5}}})},
  };
  for (const RectCase& c : cases) {
    CutWorkStore store;
    for (const CutRegion& r : c.rects) store.AddRecord(true, r);
    Check(&store, Case{c.name, c.line, c.want});
  }
}

// A circle inside a concave polygon whose centre lies outside it: a square
// with a square hole, reached by a slit along y = 50. The circle meets only
// the slit (both of its sides at one point) and is written whole; tested by
// its centre, which lies in the hole, it was lost.
TEST(CutClipPlan, UnsplitCircleIsTestedOnItsLineNotByItsCentre) {
  CutWorkStore store;
  AddPolygon(&store, {{0, 50}, {0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 50}, {30, 50}, {30, 70}, {70, 70},
                      {70, 30}, {30, 30}, {30, 50}});
  Check(&store, Case{"circle around the hole", Circle(50, 50, 35), Whole()});
  Check(&store, Case{"circle in the hole", Circle(50, 50, 10), Nothing()});
}

// A polyline whose vertex lies on a boundary is split by no crossing (both
// sides meet it at an end), yet one side lies outside: only the inside side
// is written; decided by its last side the whole polyline was.
TEST(CutClipPlan, PolylineWithAVertexOnTheBoundaryKeepsOnlyItsInsideSide) {
  CutWorkStore store;
  store.AddRecord(true, CutRegion_Rect(10, 0, 20, 10));
  Check(&store, Case{"outside, then inside", Polyline({0, 5, 10, 5, 20, 5}), Parts(6, {{{10, 5}, {20, 5}}})});
  Check(&store, Case{"inside, then outside", Polyline({20, 5, 10, 5, 0, 5}), Parts(6, {{{20, 5}, {10, 5}}})});
}

TEST(CutClipPlan, DegenerateAndHostileRegions) {
  struct RegionCase {
    std::string name;
    void (*make)(CutWorkStore*);
    Elem element;
    Want want;
  };
  const RegionCase cases[] = {
      {"zero-size rectangle", [](CutWorkStore* s) { s->AddRecord(true, CutRegion_Rect(5, 5, 0, 0)); },
       Line(0, 5, 10, 5), Nothing()},
      {"zero-radius circle", [](CutWorkStore* s) { s->AddRecord(true, CutRegion_Circle(5, 5, 0)); },
       Line(0, 5, 10, 5), Nothing()},
      {"collinear polygon", [](CutWorkStore* s) { AddPolygon(s, {{0, 0}, {10, 0}, {20, 0}}); }, Line(5, -5, 5, 5),
       Nothing()},
      {"repeated vertex", [](CutWorkStore* s) { AddPolygon(s, {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}); },
       Line(-5, 5, 5, 5), Parts(2, {{{0, 5}, {5, 5}}})},
      {"bow-tie", [](CutWorkStore* s) { AddPolygon(s, {{200, 0}, {240, 40}, {240, 0}, {200, 40}}); },
       Line(190, 20, 250, 20), Parts(2, {{{200, 20}, {240, 20}}})},
      {"bow-tie, a point in one wing", [](CutWorkStore* s) { AddPolygon(s, {{200, 0}, {240, 40}, {240, 0}, {200, 40}}); },
       Text(203, 19, 205, 21), Whole()},
      {"bow-tie, a point between the wings", [](CutWorkStore* s) { AddPolygon(s, {{200, 0}, {240, 40}, {240, 0}, {200, 40}}); },
       Text(219, 5, 221, 7), Nothing()},
  };
  for (const RegionCase& c : cases) {
    CutWorkStore store;
    c.make(&store);
    Check(&store, Case{c.name, c.element, c.want});
  }
}

TEST(CutGeomRayInside, ARayThroughAVertexCountsOnce) {
  CutWorkStore store;
  AddPolygon(&store, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  store.AddRecord(true, CutRegion_Rect(0, 0, 10, 10));
  // from here the ray, rising by sin 10 degrees per unit, meets (10, 10)
  const MathPt p{5, 10 - 5 * kCutRaySin};
  for (int group : {1, 2}) EXPECT_TRUE(CutGeom_RayInside(p, store, group, 10)) << group;
  // and through the bottom-right vertex from below the square: outside
  const MathPt below{5, -5 * kCutRaySin};
  for (int group : {1, 2}) EXPECT_FALSE(CutGeom_RayInside(below, store, group, 10)) << group;
}

TEST(CutClipPlan, NonFiniteOrMissingGeometryWritesNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Elem cases[] = {
      Line(nan, 20, 70, 20), Line(0, 20, inf, 20), Circle(10, nan, 5), Arc(0, 0, 5, 5, nan, 0),
      Arc(0, 20, 20, 20, 40, 20),  // collinear
      Polyline({0, 15, nan, 15, 70, 15}), Polyline({0, 15}), Contour({{0, 12, 0}}, 1),
      Contour({{0, 12, 0}, {inf, 12, 0}}, 1), Text(nan, 0, 1, 1), Clothoid(nan, 120, 12, 0, 100),
  };
  for (const Elem& e : cases) {
    CutWorkStore store;
    AddSampleRegions(&store);
    std::vector<CutOutElement> out;
    EXPECT_EQ(Plan(&store, e, &out), kCutDecompUnusable) << KindOf(CutOutElement{false, false, {}, {}});
    EXPECT_TRUE(out.empty());
  }
}
