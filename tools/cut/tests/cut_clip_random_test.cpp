// Random elements against random regions (fixed seeds, bounded rounds):
// lines agree with an independent convex clip, and for every kind what is
// written lies inside and what lies inside is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "drawlib/cutgeometry/cut_geometry.h"
#include "tools/cut/cut_clip_plan.h"
#include "tools/cut/tests/cut_test_elements.h"

namespace {

using namespace cuttest;

// Tolerance used three ways: how far a written point may stray outside a region, how far clipped
// line ends may differ from the reference clip, and how close a line end may come to a boundary
// before the round is skipped.
constexpr double kSlack = 0.02;  // points this close to a boundary may fall either way

// Projects p onto the line through a and b, then clamps the parameter to [0,1] so a point beyond
// either end measures to that end. A zero-length segment gives the distance to a. Example: p(5,3),
// a(0,0), b(10,0) gives t 0.5 and distance 3.
double SegDistance(const MathPt& p, const MathPt& a, const MathPt& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// A region as the test sees it, independent of the clipper: a polygon
// (even-odd) or a circle.
struct Region {
  std::vector<MathPt> poly;
  MathPt centre{};
  // A negative r marks a polygon. Any r of 0 or more is a circle, so a zero radius is still a
  // circle.
  double r = -1;

  // A circle counts as inside only strictly within r. A polygon uses even-odd crossings of a ray
  // to the right of p. The half-open test on y counts a vertex lying on the ray once, not twice.
  // Example: square (0,0)-(10,10) and p(5,5): only the edge at x = 10 lies right of p, so p is
  // inside.
  bool Inside(const MathPt& p) const {
    if (r >= 0) return std::hypot(p.x - centre.x, p.y - centre.y) < r;
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
      const MathPt &a = poly[i], &b = poly[j];
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
  }
  // Circle: the gap between p's distance from the centre and r. Polygon: the nearest of all sides,
  // including the closing side from the last vertex to the first.
  double BoundaryDistance(const MathPt& p) const {
    if (r >= 0) return std::fabs(std::hypot(p.x - centre.x, p.y - centre.y) - r);
    double d = INFINITY;
    for (size_t i = 0; i < poly.size(); ++i) d = std::min(d, SegDistance(p, poly[i], poly[(i + 1) % poly.size()]));
    return d;
  }
  // A polygon goes in as one edge record per side. Only the first is added with true, so all its
  // sides form a single region, as MakeRegion does with a polygon's edges.
  void AddTo(CutWorkStore* store) const {
    if (r >= 0) {
      store->AddRecord(true, CutRegion_Circle(centre.x, centre.y, r));
      return;
    }
    for (size_t i = 0; i < poly.size(); ++i) {
      const MathPt &a = poly[i], &b = poly[(i + 1) % poly.size()];
      store->AddRecord(i == 0, CutRegion_Edge(a.x, a.y, b.x, b.y));
    }
  }
};

// Puts 3 to 8 points at sorted random angles on one circle. Points on a circle in angle order
// always make a convex, counterclockwise polygon.
Region ConvexPolygon(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  const int n = 3 + static_cast<int>(u(rng) * 6);
  std::vector<double> angles;
  for (int i = 0; i < n; ++i) angles.push_back(u(rng) * 2 * M_PI);
  std::sort(angles.begin(), angles.end());
  Region reg;
  const MathPt c{u(rng) * 100, u(rng) * 100};
  const double radius = 20 + u(rng) * 60;
  for (double a : angles) reg.poly.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
  return reg;
}

Region RectRegion(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  const double x = u(rng) * 100, y = u(rng) * 100, w = 5 + u(rng) * 80, h = 5 + u(rng) * 80;
  // Corners run counterclockwise, with width and height each between 5 and 85.
  return Region{{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}};
}

// Each vertex's angle is jittered only within the middle of its own n-th slice, so vertices stay
// in angular order and the outline does not cross itself. The random radii of 10 to 70 make it
// concave.
Region ConcavePolygon(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  Region reg;
  const int n = 5 + static_cast<int>(u(rng) * 8);
  const MathPt c{50 + u(rng) * 20, 50 + u(rng) * 20};
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * (i + 0.2 + 0.6 * u(rng)) / n;
    const double radius = 10 + u(rng) * 60;  // a star: concave at its inner vertices
    reg.poly.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
  }
  return reg;
}

Region CircleRegion(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  Region reg;
  reg.centre = {30 + u(rng) * 60, 30 + u(rng) * 60};
  reg.r = 5 + u(rng) * 50;
  return reg;
}

// Cyrus-Beck: the parameters of the line inside a convex polygon.
bool ConvexClip(const std::vector<MathPt>& poly, const MathPt& p, const MathPt& q, double* t0, double* t1) {
  // The shoelace sum's sign gives the winding, and orient flips each edge normal so that inward
  // always points into the polygon. For the counterclockwise square (0,0),(10,0),(10,10),(0,10),
  // the bottom edge's inward normal is (0,10).
  double area = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const MathPt &a = poly[i], &b = poly[(i + 1) % poly.size()];
    area += a.x * b.y - b.x * a.y;
  }
  const double orient = area > 0 ? 1 : -1;
  *t0 = 0;
  *t1 = 1;
  const MathPt d{q.x - p.x, q.y - p.y};
  for (size_t i = 0; i < poly.size(); ++i) {
    const MathPt &a = poly[i], &b = poly[(i + 1) % poly.size()];
    const MathPt inward{-(b.y - a.y) * orient, (b.x - a.x) * orient};
    // num is p's scaled inward distance from the edge, and den is how fast the line moves inward.
    // A parallel line outside any edge misses entirely.
    const double num = inward.x * (p.x - a.x) + inward.y * (p.y - a.y);
    const double den = inward.x * d.x + inward.y * d.y;
    if (den == 0) {
      if (num < 0) return false;
      continue;
    }
    // Entering edges (den > 0) raise t0 and leaving edges lower t1, starting from the segment's
    // own [0,1]. Example: square above, p(-5,5), q(15,5): the left edge gives t 0.25 entering, the
    // right gives 0.75 leaving, so the inside part runs from x 0 to 10.
    const double t = -num / den;
    if (den > 0) *t0 = std::max(*t0, t);
    else *t1 = std::min(*t1, t);
  }
  return *t1 > *t0;
}

// Pieces of what was written (a whole element: the source's own pieces).
std::vector<CutPiece> WrittenPieces(const CutOutElement& o, const Elem& source) {
  // A whole output carries no geometry of its own, so the source's head and data are decomposed
  // instead.
  std::vector<CutStoredPiece> stored;
  if (o.whole) {
    CutGeom_DecomposeData(source.head.data(), source.data.data(), static_cast<int>(source.data.size()),
                          kCutClipTable, &stored);
  } else {
    CutGeom_DecomposeData(o.head, o.data.data(), static_cast<int>(o.data.size()), kCutClipTable, &stored);
  }
  std::vector<CutPiece> pieces;
  for (const auto& s : stored) pieces.push_back(s.piece);
  return pieces;
}

// Points along a piece; a contour part's own cubic differs from its
// source's between the records, so only its records are taken.
std::vector<MathPt> Samples(const CutPiece& piece, int n) {
  // Gives n + 1 points at even parameter steps from 0 to 1. A piece that Cut_SetPiece rejects
  // yields no points and so adds no length.
  CutCurve curve;
  std::vector<MathPt> pts;
  if (Cut_SetPiece(&curve, &piece) != 0) return pts;
  if (piece.kind == kCutPieceContour) n = 1;
  for (int i = 0; i <= n; ++i) pts.push_back(Cut_PointAt(&curve, static_cast<double>(i) / n));
  return pts;
}

double PieceLength(const CutPiece& piece) {
  // A chord sum over 2000 steps, which falls slightly short on curves; the tolerance at the length
  // comparison absorbs this.
  const std::vector<MathPt> pts = Samples(piece, 2000);
  double len = 0;
  for (size_t i = 1; i < pts.size(); ++i) len += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
  return len;
}

// Length of the source inside the region, by its samples' midpoints.
double InsideLength(const Elem& source, const Region& reg) {
  double len = 0;
  // Passing an empty whole output makes WrittenPieces decompose the source itself. Each of 4000
  // chords counts when its midpoint lies inside, which uses the test's own region test and not the
  // clipper's.
  for (const CutPiece& p : WrittenPieces(CutOutElement{true, false, {}, {}}, source)) {
    const std::vector<MathPt> pts = Samples(p, 4000);
    for (size_t i = 1; i < pts.size(); ++i) {
      const MathPt mid{(pts[i].x + pts[i - 1].x) / 2, (pts[i].y + pts[i - 1].y) / 2};
      if (reg.Inside(mid)) len += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    }
  }
  return len;
}

Elem RandomElement(std::mt19937& rng, int which) {
  std::uniform_real_distribution<double> u(0, 1);
  // Coordinates from -20 to 140 cover the regions' spread, so elements often cross boundaries.
  auto c = [&] { return -20 + u(rng) * 160; };
  switch (which) {
    case 0: return Line(c(), c(), c(), c());
    case 1: {
      const MathPt centre{c(), c()};
      // The sweep of 0.5 to 5.5 radians stays under a full turn, so the arc's three defining
      // points are distinct.
      const double r = 5 + u(rng) * 60, a = u(rng) * 6, sweep = 0.5 + u(rng) * 5;
      auto at = [&](double t) { return MathPt{centre.x + r * std::cos(a + t * sweep), centre.y + r * std::sin(a + t * sweep)}; };
      const MathPt s = at(0), m = at(0.5), e = at(1);
      return Arc(s.x, s.y, m.x, m.y, e.x, e.y);
    }
    case 2: return Circle(c(), c(), 5 + u(rng) * 60);
    case 3: {
      Elem e = Kind(6);
      const int n = 2 + static_cast<int>(u(rng) * 6);
      for (int i = 0; i < n; ++i) e.Data({c(), c()});
      return e;
    }
    case 4: {
      // a gently bending contour: tangents near the chord directions
      Elem e = Kind(17);
      const int n = 2 + static_cast<int>(u(rng) * 4);
      MathPt p{c(), c()};
      double heading = u(rng) * 2 * M_PI;
      // Each record's point steps 10 to 40 units at heading + 0.1, while its stored angle is the
      // heading itself. The heading turns 0.2 per record.
      for (int i = 0; i < n; ++i) {
        CutContourRecord rec{p.x, p.y, heading, 1, 1};
        e.Bytes(&rec, sizeof rec);
        const double step = 10 + u(rng) * 30;
        p = {p.x + step * std::cos(heading + 0.1), p.y + step * std::sin(heading + 0.1)};
        heading += 0.2;
      }
      return e;
    }
    default: {
      const double a = 40 + u(rng) * 80;
      return Clothoid(a, c(), c(), 0, a * a / (30 + u(rng) * 100));
    }
  }
}

}  // namespace

TEST(CutClipRandom, LinesAgreeWithAConvexClip) {
  // The fixed seed makes every round reproducible. Odd rounds use rectangles and even rounds
  // convex polygons.
  std::mt19937 rng(20261213);
  std::uniform_real_distribution<double> u(0, 1);
  int compared = 0;
  for (int round = 0; round < 2000; ++round) {
    const Region reg = round % 2 ? RectRegion(rng) : ConvexPolygon(rng);
    const MathPt p{-20 + u(rng) * 160, -20 + u(rng) * 160}, q{-20 + u(rng) * 160, -20 + u(rng) * 160};
    const double len = std::hypot(q.x - p.x, q.y - p.y);
    double t0, t1;
    const bool hit = ConvexClip(reg.poly, p, q, &t0, &t1);
    // Too short to tell, or ends on the boundary: either answer is right.
    if (len < 1 || (hit && (t1 - t0) * len < 0.05) || reg.BoundaryDistance(p) < kSlack || reg.BoundaryDistance(q) < kSlack)
      continue;
    CutWorkStore store;
    reg.AddTo(&store);
    std::vector<CutOutElement> out;
    // When the reference clip misses, nothing may be written. When it hits, exactly one part with
    // one line piece must be written, ending at p + t·(q − p) for t0 and t1.
    ASSERT_EQ(Plan(&store, Line(p.x, p.y, q.x, q.y), &out), kCutDecompOk);
    if (!hit) {
      EXPECT_TRUE(out.empty()) << "round " << round;
      continue;
    }
    ++compared;
    ASSERT_EQ(out.size(), 1u) << "round " << round;
    const std::vector<CutPiece> pieces = WrittenPieces(out[0], Line(p.x, p.y, q.x, q.y));
    ASSERT_EQ(pieces.size(), 1u);
    const CutLineGeom g = CutPiece_Get<CutLineGeom>(&pieces[0]);
    EXPECT_NEAR(g.x1, p.x + t0 * (q.x - p.x), kSlack) << "round " << round;
    EXPECT_NEAR(g.y1, p.y + t0 * (q.y - p.y), kSlack) << "round " << round;
    EXPECT_NEAR(g.x2, p.x + t1 * (q.x - p.x), kSlack) << "round " << round;
    EXPECT_NEAR(g.y2, p.y + t1 * (q.y - p.y), kSlack) << "round " << round;
  }
  // Ensures that the skipped rounds leave enough real comparisons.
  EXPECT_GT(compared, 300);
}

TEST(CutClipRandom, WrittenPartsLieInsideAndCoverWhatLiesInside) {
  const char* kinds[] = {"line", "arc", "circle", "polyline", "contour", "clothoid"};
  const char* regions[] = {"rectangle", "circle", "convex polygon", "concave polygon"};
  std::mt19937 rng(7);
  // There are 4 region kinds × 6 element kinds × 40 rounds, all drawn from one generator, so each
  // case depends on every draw before it.
  for (int region_kind = 0; region_kind < 4; ++region_kind) {
    for (int kind = 0; kind < 6; ++kind) {
      for (int round = 0; round < 40; ++round) {
        const Region reg = region_kind == 0   ? RectRegion(rng)
                           : region_kind == 1 ? CircleRegion(rng)
                           : region_kind == 2 ? ConvexPolygon(rng)
                                              : ConcavePolygon(rng);
        const Elem e = RandomElement(rng, kind);
        const std::string what = std::string(kinds[kind]) + " in " + regions[region_kind] + " round " + std::to_string(round);
        CutWorkStore store;
        reg.AddTo(&store);
        std::vector<CutOutElement> out;
        ASSERT_EQ(Plan(&store, e, &out), kCutDecompOk) << what;
        double written = 0;
        for (const CutOutElement& o : out) {
          for (const CutPiece& piece : WrittenPieces(o, e)) {
            for (const MathPt& p : Samples(piece, 200)) {
              ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << what;
              EXPECT_TRUE(reg.Inside(p) || reg.BoundaryDistance(p) < kSlack) << what << " at " << p.x << "," << p.y;
            }
            if (piece.kind != kCutPieceContour) written += PieceLength(piece);
          }
        }
        if (kind == 4) continue;  // a contour part's length is its own cubic's
        const double inside = InsideLength(e, reg);
        // The allowed gap grows with the inside length: for 100 units it is 0.2 + 0.5 = 0.7.
        EXPECT_NEAR(written, inside, 0.2 + 0.005 * inside) << what;
      }
    }
  }
}
