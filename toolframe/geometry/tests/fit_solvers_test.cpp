/*
 * Checks the three fit solvers, which recover a placement matrix, origin, angle and scales from
 * point readings. Each check builds a known placement, either with Mtx_Compose or by hand with
 * MakeFrame. It maps chosen sheet points through that placement, hands the mapped points to a
 * solver, and expects the returned matrix to map the sheet points back onto them with matching
 * angle, scale and origin. CalibFrom and Corner repeat the calibration dialog's arithmetic, so
 * Fit_ThreePoints gets the same inner angle and scales a caller would pass. The last check feeds
 * refused input and expects an error code with every output still holding the sentinels set by
 * Outputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "toolframe/geometry/angles.h"
#include "toolframe/geometry/fit_solvers.h"

namespace {

// The four quarter turns, where a sine or cosine is exactly zero, plus one irregular angle; the
// scales cover unchanged, shrunk and enlarged.
constexpr double kAngles[] = {0.0, kGeomPi / 2, kGeomPi, 3 * kGeomPi / 2, 0.7321};
constexpr double kScales[] = {1.0, 0.25, 2.5};

// The outputs of one fit, so a refused call can be shown to leave them all.
struct Outputs {
  Mtx m;
  // Sentinels that are distinct and unlike any real result, so Same catches a solver that writes
  // any output before refusing.
  double ox = 11, oy = 22, angle = 0.33, sx = 44, sy = 55;
  Outputs() {
    // Each of the 16 matrix entries gets its own sentinel, 100 to 115.
    for (int i = 0; i < 16; ++i) m.m[i] = 100 + i;
  }
  bool Same(const Outputs& o) const {
    // The matrix is compared bit for bit, not within a tolerance, because a refused call must
    // leave it untouched.
    return std::memcmp(&m, &o.m, sizeof m) == 0 && ox == o.ox && oy == o.oy &&
           angle == o.angle && sx == o.sx && sy == o.sy;
  }
};

// An ASSERT inside a void helper only returns from the helper, so the calling test goes on to its
// later checks; the 1e-9 tolerance is absolute.
void ExpectMaps(const Mtx& m, double x, double y, double tx, double ty, const char* what) {
  ASSERT_EQ(Mtx_ApplyPoint(&m, &x, &y), 0) << what;
  EXPECT_NEAR(x, tx, 1e-9) << what;
  EXPECT_NEAR(y, ty, 1e-9) << what;
}

// std::remainder brings the difference into [-pi, pi], so angles either side of zero count as
// close: 0.1 and 2pi - 0.1 give a gap of 0.2, not 2pi - 0.2.
double AngleGap(double a, double b) {
  double d = std::fabs(std::remainder(a - b, kGeomTwoPi));
  return d;
}

TEST(FitArbitraryTwoPoints, MapsBothPointsOverAnglesAndScales) {
  for (double a : kAngles) {
    for (double s : kScales) {
      Mtx truth;
      // The true placement: origin (30, -12), angle a and the same scale s on both axes.
      ASSERT_EQ(Mtx_Compose(&truth, 30.0, -12.0, a, s, s), 0);
      double s1x = 13.5, s1y = 7.25, s2x = -42.0, s2y = 88.0;
      double d1x = s1x, d1y = s1y, d2x = s2x, d2y = s2y;
      Mtx_ApplyPoint(&truth, &d1x, &d1y);
      Mtx_ApplyPoint(&truth, &d2x, &d2y);
      Outputs o;
      ASSERT_EQ(Fit_ArbitraryTwoPoints(&o.m, &o.ox, &o.oy, &o.angle, &o.sx, &o.sy, s1x, s1y, d1x,
                                       d1y, s2x, s2y, d2x, d2y),
                0);
      ExpectMaps(o.m, s1x, s1y, d1x, d1y, "P1");
      ExpectMaps(o.m, s2x, s2y, d2x, d2y, "P2");
      EXPECT_NEAR(o.sx, s, 1e-12);
      // Two points give one uniform scale, so the two outputs must be equal exactly.
      EXPECT_EQ(o.sx, o.sy);
      EXPECT_LT(AngleGap(o.angle, a), 1e-12) << a;
      EXPECT_GE(o.angle, 0.0);
      EXPECT_LT(o.angle, kGeomTwoPi);
      // The origin is where the fit sends sheet (0, 0), which is the truth's translation.
      EXPECT_NEAR(o.ox, 30.0, 1e-9);
      EXPECT_NEAR(o.oy, -12.0, 1e-9);
    }
  }
}

// Sheet vector (100, 0) becomes device vector (0, 100): the same length gives scale 1, the
// direction turns from 0 to pi/2, and sheet (0, 0) lands on (50, 50), which becomes the origin.
TEST(FitArbitraryTwoPoints, QuarterTurnCase) {
  Outputs o;
  ASSERT_EQ(Fit_ArbitraryTwoPoints(&o.m, &o.ox, &o.oy, &o.angle, &o.sx, &o.sy, 0, 0, 50, 50, 100,
                                   0, 50, 150),
            0);
  EXPECT_NEAR(o.angle, kGeomPi / 2, 1e-12);
  EXPECT_NEAR(o.sx, 1.0, 1e-12);
  EXPECT_NEAR(o.ox, 50.0, 1e-12);
  EXPECT_NEAR(o.oy, 50.0, 1e-12);
}

TEST(FitFrameTwoPoints, MapsTheFrameOverAnglesAndScales) {
  const double w = 400, h = 300;
  for (double a : kAngles) {
    for (double s : kScales) {
      Mtx truth;
      ASSERT_EQ(Mtx_Compose(&truth, 25.0, 40.0, a, s, s), 0);
      double llx = 0, lly = 0, urx = w, ury = h;
      Mtx_ApplyPoint(&truth, &llx, &lly);
      Mtx_ApplyPoint(&truth, &urx, &ury);
      Outputs o;
      ASSERT_EQ(Fit_FrameTwoPoints(&o.m, &o.ox, &o.oy, &o.angle, &o.sx, &o.sy, 0, 0, w, h, llx,
                                   lly, urx, ury),
                0);
      ExpectMaps(o.m, 0, 0, llx, lly, "lower-left");
      ExpectMaps(o.m, w, h, urx, ury, "upper-right");
      // Only the two diagonal corners are fitted, so the lower-right corner shows the rotation was
      // resolved: it must sit s*w along angle a from the origin (25, 40).
      ExpectMaps(o.m, w, 0, 25.0 + s * w * std::cos(a), 40.0 + s * w * std::sin(a), "lower-right");
      EXPECT_NEAR(o.sx, s, 1e-12);
      EXPECT_LT(AngleGap(o.angle, a), 1e-12) << a;
    }
  }
}

// The angle is taken once from the readings and corrected once by the offset
// turned through that first angle; offsets in the frame's proportion make the
// first angle exact, so the fit is exact too.
TEST(FitFrameTwoPoints, OffsetsInsideTheCorners) {
  // Offsets 8 and 6 keep the frame's 400:300 proportion, the case the note above says is exact.
  const double w = 400, h = 300, ox = 8, oy = 6;
  for (double a : kAngles) {
    // Readings an offset inside the corners, along the frame's axes.
    double c = std::cos(a), s = std::sin(a);
    // The readings are the images of sheet (ox, oy) and (w-ox, h-oy) under scale 1, angle a and
    // origin (25, 40), written out as a rotation.
    double llx = 25 + ox * c - oy * s, lly = 40 + ox * s + oy * c;
    double urx = 25 + (w - ox) * c - (h - oy) * s, ury = 40 + (w - ox) * s + (h - oy) * c;
    Outputs o;
    ASSERT_EQ(Fit_FrameTwoPoints(&o.m, &o.ox, &o.oy, &o.angle, &o.sx, &o.sy, ox, oy, w, h, llx,
                                 lly, urx, ury),
              0);
    EXPECT_NEAR(o.ox, 25, 1e-9);
    EXPECT_NEAR(o.oy, 40, 1e-9);
    EXPECT_NEAR(o.sx, 1.0, 1e-12);
    EXPECT_LT(AngleGap(o.angle, a), 1e-12);
    // The corner of the full frame, not the reading, must land where the truth puts it.
    ExpectMaps(o.m, w, h, 25 + w * c - h * s, 40 + w * s + h * c, "upper-right corner");
  }
}

// Readings (10, 20) and (430, 317) differ by exactly (420, 297), the frame size, so the expected
// result is angle exactly 0, scale 1 and origin (10, 20).
TEST(FitFrameTwoPoints, CornersOfTheFrameGiveIdentityPlacement) {
  Outputs o;
  ASSERT_EQ(Fit_FrameTwoPoints(&o.m, &o.ox, &o.oy, &o.angle, &o.sx, &o.sy, 0, 0, 420, 297, 10,
                               20, 430, 317),
            0);
  EXPECT_EQ(o.angle, 0.0);
  EXPECT_NEAR(o.sx, 1.0, 1e-12);
  EXPECT_NEAR(o.ox, 10.0, 1e-12);
  EXPECT_NEAR(o.oy, 20.0, 1e-12);
}

// Device corners of a frame W x H placed with axis angle s, inner angle t,
// sides h (along x) and v (along y), and the three readings of an order.
struct Frame {
  MathPt ll, lr, ul, ur;
};

// lr lies h along axis angle s, ul lies v along s + t, and ur completes the parallelogram as lr +
// ul - o; t = pi/2 gives a rectangle, and other t shear it.
Frame MakeFrame(MathPt o, double s, double t, double h, double v) {
  Frame f;
  f.ll = o;
  f.lr = MathPt{o.x + h * std::cos(s), o.y + h * std::sin(s)};
  f.ul = MathPt{o.x + v * std::cos(s + t), o.y + v * std::sin(s + t)};
  f.ur = MathPt{f.lr.x + f.ul.x - o.x, f.lr.y + f.ul.y - o.y};
  return f;
}

// The calibration dialog's arithmetic: axis angle, inner angle and scales
// from the three corners of a reading order.
struct Calib {
  double s, theta, sx, sy;
};

// Each order measures the axis angle on a side that runs along x and n on a side that runs along
// y, so theta = n - s is the inner angle. For order 1 (lr, ll, ul) both sides start at ll; for
// order 2 the axis is ul to ur and n is ll to ul; for order 3 the axis is ll to lr and n is lr to
// ur.
Calib CalibFrom(int order, const MathPt& p1, const MathPt& p2, const MathPt& p3, double w,
                double h) {
  Calib c;
  double n;
  double d12 = Math_PointDistance(&p1, &p2), d23 = Math_PointDistance(&p2, &p3);
  if (order == 1) {
    c.s = Math_SegmentAngle(p2.x, p2.y, p1.x, p1.y);
    n = Math_SegmentAngle(p2.x, p2.y, p3.x, p3.y);
  } else if (order == 2) {
    c.s = Math_SegmentAngle(p2.x, p2.y, p3.x, p3.y);
    n = Math_SegmentAngle(p1.x, p1.y, p2.x, p2.y);
  } else {
    c.s = Math_SegmentAngle(p3.x, p3.y, p2.x, p2.y);
    n = Math_SegmentAngle(p2.x, p2.y, p1.x, p1.y);
  }
  c.theta = n - c.s;
  Math_NormalizeAngle(&c.theta);
  // In order 1 the horizontal side is P1-P2; in orders 2 and 3 it is P2-P3.
  double hs = order == 1 ? d12 : d23, vs = order == 1 ? d23 : d12;
  c.sx = std::fabs(hs / w);
  // cos(pi/2 - theta) is sin(theta), so sy is the vertical side's height across the axis over h;
  // theta = pi/2 gives vs / h.
  c.sy = std::fabs(std::cos(kGeomPi / 2 - c.theta) * vs / h);
  return c;
}

TEST(FitThreePoints, EachReadingOrderOnARotatedShearedFrame) {
  const double w = 400, h = 300;
  const double thetas[] = {kGeomPi / 2, 1.3, 1.9};
  for (double s : kAngles) {
    for (double t : thetas) {
      // Sides 0.8w and 1.3h, so sx comes out 0.8 and sy 1.3 sin(t).
      Frame f = MakeFrame(MathPt{35, -20}, s, t, 0.8 * w, 1.3 * h);
      for (int order = 1; order <= 3; ++order) {
        // Order 1 reads lr, ll, ul; order 2 reads ll, ul, ur; order 3 reads ur, lr, ll.
        MathPt p1 = order == 1 ? f.lr : order == 2 ? f.ll : f.ur;
        MathPt p2 = order == 1 ? f.ll : order == 2 ? f.ul : f.lr;
        MathPt p3 = order == 1 ? f.ul : order == 2 ? f.ur : f.ll;
        Calib c = CalibFrom(order, p1, p2, p3, w, h);
        Outputs o;
        // The solver reads o.angle as input as well as writing it.
        o.angle = c.s + 4 * kGeomPi;  // normalised on the way out
        ASSERT_EQ(Fit_ThreePoints(&o.m, &o.ox, &o.oy, &o.angle, c.sx, c.sy, order, &p1, &p2, &p3,
                                  c.theta),
                  0);
        SCOPED_TRACE(::testing::Message() << "s " << s << " theta " << t << " order " << order);
        EXPECT_NEAR(o.angle, c.s, 1e-9);
        // The origin is the lower-left corner in every order, whichever place it takes in the
        // readings.
        EXPECT_NEAR(o.ox, f.ll.x, 1e-12);
        EXPECT_NEAR(o.oy, f.ll.y, 1e-12);
        ExpectMaps(o.m, 0, 0, f.ll.x, f.ll.y, "lower-left");
        // All four corners are checked, including the one that was never read.
        ExpectMaps(o.m, w, 0, f.lr.x, f.lr.y, "lower-right");
        ExpectMaps(o.m, 0, h, f.ul.x, f.ul.y, "upper-left");
        ExpectMaps(o.m, w, h, f.ur.x, f.ur.y, "upper-right");
      }
    }
  }
}

// The calibration dialog's correction of a reading taken an offset inside its
// corner (kind 2 upper-left, 3 lower-left, 4 lower-right).
MathPt Corner(MathPt p, int kind, double ox, double oy, double s) {
  // Kind 1 moves by (+ox, +oy), 2 by (-ox, +oy), 3 by (-ox, -oy) and 4 by (+ox, -oy) in frame
  // axes. Adding s turns that direction into device axes, and the length is hypot(ox, oy). With s
  // = 0 and offset 10, kind 3 moves (10, 10) to (0, 0).
  double vx = (kind == 1 || kind == 4) ? ox : -ox;
  double vy = (kind == 1 || kind == 2) ? oy : -oy;
  double a = Math_SegmentAngle(0, 0, vx, vy) + s;
  double len = Math_Distance3D(0, 0, 0, ox, oy, 0);
  return MathPt{p.x + len * std::cos(a), p.y + len * std::sin(a)};
}

TEST(FitThreePoints, Frame400x300GivesTheIdentity) {
  struct Case {
    MathPt r1, r2, r3;
    double off;
  } cases[] = {
      {{400, 0}, {0, 0}, {0, 300}, 0},
      {{390, 10}, {10, 10}, {10, 290}, 10},
  };
  // For the second case s = 0: kind 4 moves (390, 10) to (400, 0), kind 3 moves (10, 10) to (0, 0)
  // and kind 2 moves (10, 290) to (0, 300). These are the corners of the first case, so both cases
  // must give the identity.
  for (const auto& c : cases) {
    double s = Math_SegmentAngle(c.r2.x, c.r2.y, c.r1.x, c.r1.y);
    MathPt p1 = c.r1, p2 = c.r2, p3 = c.r3;
    // Zero offsets skip the correction, since Math_Distance3D reports 0.00001 for coincident
    // points and would still move the reading.
    if (c.off != 0) {
      p1 = Corner(c.r1, 4, c.off, c.off, s);
      p2 = Corner(c.r2, 3, c.off, c.off, s);
      p3 = Corner(c.r3, 2, c.off, c.off, s);
    }
    Calib k = CalibFrom(1, p1, p2, p3, 400, 300);
    EXPECT_NEAR(k.theta, kGeomPi / 2, 1e-12);
    EXPECT_NEAR(k.sx, 1.0, 1e-12);
    EXPECT_NEAR(k.sy, 1.0, 1e-12);
    Outputs o;
    o.angle = k.s;
    ASSERT_EQ(Fit_ThreePoints(&o.m, &o.ox, &o.oy, &o.angle, k.sx, k.sy, 1, &p1, &p2, &p3,
                              k.theta),
              0);
    Mtx id;
    Mtx_Identity(&id);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(o.m.m[i], id.m[i], 1e-12) << i;
    EXPECT_NEAR(o.ox, 0.0, 1e-12);
    EXPECT_NEAR(o.oy, 0.0, 1e-12);
  }
}

// Each block starts from a fresh Outputs, so any write by a refusing solver shows up against the
// sentinels.
TEST(FitSolvers, DegenerateInputLeavesEveryOutput) {
  const Outputs fresh;
  auto check = [&](int rc, const Outputs& o, int code, const char* what) {
    EXPECT_EQ(rc, code) << what;
    EXPECT_TRUE(o.Same(fresh)) << what;
  };
  {
    // Both sheet points are (5, 5), which leaves no direction to fit.
    Outputs o;  // coincident sheet points
    check(Fit_ArbitraryTwoPoints(&o.m, &o.ox, &o.oy, &o.angle, &o.sx, &o.sy, 5, 5, 0, 0, 5, 5,
                                 10, 10),
          o, kGeomErrDegenerate, "arbitrary: sheet points coincide");
  }
  {
    Outputs o;  // coincident device points: scale 0
    check(Fit_ArbitraryTwoPoints(&o.m, &o.ox, &o.oy, &o.angle, &o.sx, &o.sy, 0, 0, 3, 3, 10, 0,
                                 3, 3),
          o, kGeomErrDegenerate, "arbitrary: device points coincide");
  }
  {
    Outputs o;
    check(Fit_ArbitraryTwoPoints(&o.m, &o.ox, &o.oy, &o.angle, &o.sx, &o.sy, 0, 0, 0, 0, NAN, 0,
                                 1, 1),
          o, kGeomErrDegenerate, "arbitrary: NaN");
  }
  {
    Outputs o;  // zero frame
    check(Fit_FrameTwoPoints(&o.m, &o.ox, &o.oy, &o.angle, &o.sx, &o.sy, 0, 0, 0, 0, 0, 0, 10,
                             10),
          o, kGeomErrDegenerate, "frame: zero frame");
  }
  {
    Outputs o;  // offsets that use up the frame
    // Offsets of exactly half the frame make the inner points (ox, oy) and (w-ox, h-oy) coincide.
    check(Fit_FrameTwoPoints(&o.m, &o.ox, &o.oy, &o.angle, &o.sx, &o.sy, 200, 150, 400, 300, 0,
                             0, 10, 10),
          o, kGeomErrDegenerate, "frame: offsets fill the frame");
  }
  {
    Outputs o;  // coincident corners
    check(Fit_FrameTwoPoints(&o.m, &o.ox, &o.oy, &o.angle, &o.sx, &o.sy, 0, 0, 400, 300, 7, 7, 7,
                             7),
          o, kGeomErrDegenerate, "frame: corners coincide");
  }
  // a, b and c lie on the x axis; d lies above a.
  MathPt a{0, 0}, b{100, 0}, c{200, 0}, d{0, 100};
  // Bad geometry, bad scales or a NaN angle give kGeomErrDegenerate, while an order outside 1 to 3
  // gives the separate kGeomErrArgument.
  struct ThreeCase {
    const MathPt *p1, *p2, *p3;
    double sx, sy, inner;
    int order, code;
    const char* what;
  } three[] = {
      {&b, &a, &c, 1, 1, 0.0, 1, kGeomErrDegenerate, "collinear: inner angle 0"},
      {&b, &a, &c, 1, 1, kGeomPi, 1, kGeomErrDegenerate, "collinear: inner angle pi"},
      {&b, &a, &a, 1, 1, kGeomPi / 2, 1, kGeomErrDegenerate, "order 1: P2 = P3"},
      {&a, &a, &d, 1, 1, kGeomPi / 2, 2, kGeomErrDegenerate, "order 2: P1 = P2"},
      {&b, &a, &d, 0.0, 1, kGeomPi / 2, 1, kGeomErrDegenerate, "scale x 0"},
      {&b, &a, &d, 1, 0.000001, kGeomPi / 2, 1, kGeomErrDegenerate, "scale y tiny"},
      {&b, &a, &d, 1, 1, NAN, 1, kGeomErrDegenerate, "inner angle NaN"},
      {&b, &a, &d, 1, 1, kGeomPi / 2, 0, kGeomErrArgument, "order 0"},
      {&b, &a, &d, 1, 1, kGeomPi / 2, 4, kGeomErrArgument, "order 4"},
  };
  for (const auto& t : three) {
    Outputs o;
    check(Fit_ThreePoints(&o.m, &o.ox, &o.oy, &o.angle, t.sx, t.sy, t.order, t.p1, t.p2, t.p3,
                          t.inner),
          o, t.code, t.what);
  }
  {
    // An infinite input angle is refused and left as it was; the sentinel is put back so Same
    // compares every other output.
    Outputs o;
    double keep = o.angle;
    o.angle = INFINITY;
    EXPECT_EQ(Fit_ThreePoints(&o.m, &o.ox, &o.oy, &o.angle, 1, 1, 1, &b, &a, &d, kGeomPi / 2),
              kGeomErrDegenerate);
    EXPECT_TRUE(std::isinf(o.angle));
    o.angle = keep;
    EXPECT_TRUE(o.Same(fresh));
  }
}

}  // namespace
