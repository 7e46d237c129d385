/*
 * Checks the 4x4 transform functions and the angle and distance helpers. Mtx_Compose scales, then
 * rotates, then translates, and refuses non-finite input without touching the matrix. Mtx_Multiply
 * may write over either input, and point mapping divides by w but refuses a zero or NaN w and
 * reports the origin. The angle helpers are checked for normalisation into [0, 2pi), non-finite
 * values and edge vectors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "toolframe/geometry/angles.h"
#include "toolframe/geometry/mtx.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(MtxCompose, MapsScaleThenRotateThenTranslate) {
  Mtx m;
  ASSERT_EQ(Mtx_Compose(&m, 10.0, 20.0, kGeomPi / 2.0, 2.0, 3.0), 0);
  double x = 1.0, y = 1.0;
  ASSERT_EQ(Mtx_ApplyPoint(&m, &x, &y), 0);
  // (2, 3) turned a quarter to (-3, 2), then moved by (10, 20).
  EXPECT_NEAR(x, 7.0, 1e-12);
  EXPECT_NEAR(y, 22.0, 1e-12);
  double ox, oy, oz;
  // z passes through unchanged, as Compose acts only on x and y.
  ASSERT_EQ(Mtx_ApplyPoint3D(&m, 1.0, 1.0, 5.0, &ox, &oy, &oz), 0);
  EXPECT_NEAR(ox, 7.0, 1e-12);
  EXPECT_NEAR(oy, 22.0, 1e-12);
  EXPECT_NEAR(oz, 5.0, 1e-12);
}

TEST(MtxCompose, AngleIsNormalisedAndScaleMatrixIsExact) {
  Mtx a, b;
  // -pi/2 and 3pi/2 give matching matrices because the angle is normalised first.
  ASSERT_EQ(Mtx_Compose(&a, 1.0, 2.0, -kGeomPi / 2.0, 1.0, 1.0), 0);
  ASSERT_EQ(Mtx_Compose(&b, 1.0, 2.0, 3.0 * kGeomPi / 2.0, 1.0, 1.0), 0);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], 1e-12) << i;
  ASSERT_EQ(Mtx_Compose(&a, 0.0, 0.0, 0.0, 1.5, 1.5), 0);
  Mtx s;
  Mtx_Scale(&s, 1.5, 1.5, 1.0);
  // No turn and no move gives the same bits as Mtx_Scale with z scale 1.
  EXPECT_EQ(std::memcmp(&a, &s, sizeof a), 0);
}

TEST(MtxCompose, NonFiniteArgumentsLeaveTheTransform) {
  const double bad[] = {kNan, kInf, -kInf};
  for (double v : bad) {
    for (int arg = 0; arg < 5; ++arg) {
      double args[5] = {1.0, 2.0, 0.5, 1.0, 1.0};
      args[arg] = v;
      Mtx m;
      // The matrix starts from a valid placement, so a refused call that wrote anything, even the
      // identity, would differ from before.
      Mtx_Compose(&m, 3.0, 4.0, 0.25, 2.0, 2.0);
      Mtx before = m;
      EXPECT_EQ(Mtx_Compose(&m, args[0], args[1], args[2], args[3], args[4]), kGeomErrNonFinite)
          << arg;
      EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0) << arg;
    }
  }
}

TEST(MtxMultiply, OutputMayAliasAnInput) {
  Mtx r, t, expect;
  Mtx_Rotate(&r, 0.3);
  Mtx_Translate(&t, 5.0, 6.0, 7.0);
  // The product written into a separate output is the reference that both aliased calls must match
  // bit for bit.
  Mtx_Multiply(&r, &t, &expect);
  Mtx a = r;
  Mtx_Multiply(&a, &t, &a);
  EXPECT_EQ(std::memcmp(&a, &expect, sizeof a), 0);
  Mtx b = t;
  Mtx_Multiply(&r, &b, &b);
  EXPECT_EQ(std::memcmp(&b, &expect, sizeof b), 0);
}

TEST(MtxApplyPoint, ZeroWGivesOriginAndCode) {
  Mtx zero;
  std::memset(&zero, 0, sizeof zero);  // a transform that a damaged file left empty
  double x = 12.0, y = 34.0;
  EXPECT_EQ(Mtx_ApplyPoint(&zero, &x, &y), kGeomErrUnmappable);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);
  double ox = 1, oy = 1, oz = 1;
  EXPECT_EQ(Mtx_ApplyPoint3D(&zero, 1.0, 2.0, 3.0, &ox, &oy, &oz), kGeomErrUnmappable);
  EXPECT_EQ(ox, 0.0);
  EXPECT_EQ(oy, 0.0);
  EXPECT_EQ(oz, 0.0);
  Mtx nan_w;
  Mtx_Identity(&nan_w);
  nan_w.m[15] = kNan;
  x = 1.0, y = 1.0;
  EXPECT_EQ(Mtx_ApplyPoint(&nan_w, &x, &y), kGeomErrUnmappable);
  EXPECT_EQ(x, 0.0);
  // A projective transform divides by w.
  Mtx p;
  Mtx_Identity(&p);
  // A w of 2 halves the point: (4, 6) gives (2, 3).
  p.m[15] = 2.0;
  x = 4.0, y = 6.0;
  EXPECT_EQ(Mtx_ApplyPoint(&p, &x, &y), 0);
  EXPECT_EQ(x, 2.0);
  EXPECT_EQ(y, 3.0);
}

TEST(MathNormalizeAngle, Table) {
  struct Case {
    double in, out;
  } cases[] = {
      {0.0, 0.0},
      {kGeomPi, kGeomPi},
      {-kGeomPi / 2.0, 3.0 * kGeomPi / 2.0},
      {2.0 * kGeomPi, 0.0},
      {5.0 * kGeomPi, kGeomPi},
      {-4.0 * kGeomPi, 0.0},
      {-1e-17, 0.0},  // the rest rounds up to 2pi, which is outside the range
  };
  for (const auto& c : cases) {
    double a = c.in;
    EXPECT_EQ(Math_NormalizeAngle(&a), 0) << c.in;
    EXPECT_NEAR(a, c.out, 1e-9) << c.in;
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, kGeomTwoPi);
  }
}

TEST(MathNormalizeAngle, HugeAndNonFiniteAnglesReturnAtOnce) {
  double a = 1e300;
  // Even 1e300 comes back inside [0, 2pi) with success.
  EXPECT_EQ(Math_NormalizeAngle(&a), 0);
  EXPECT_GE(a, 0.0);
  EXPECT_LT(a, kGeomTwoPi);
  a = -1e300;
  EXPECT_EQ(Math_NormalizeAngle(&a), 0);
  EXPECT_GE(a, 0.0);
  EXPECT_LT(a, kGeomTwoPi);
  for (double v : {kInf, -kInf, kNan}) {
    double b = v;
    EXPECT_EQ(Math_NormalizeAngle(&b), kGeomErrNonFinite);
    // Non-finite angles are refused and left as they were.
    EXPECT_TRUE(std::isnan(v) ? std::isnan(b) : b == v);
  }
}

TEST(MathVectorAngle, EdgeValues) {
  EXPECT_DOUBLE_EQ(Math_VectorAngle(1.0, 0.0), kGeomTwoPi);  // callers normalise afterwards
  EXPECT_EQ(Math_VectorAngle(0.0, 0.0), 0.0);
  // A vector with components of 1e-5 gives 0.
  EXPECT_EQ(Math_VectorAngle(0.00001, -0.00001), 0.0);
  EXPECT_DOUBLE_EQ(Math_VectorAngle(0.0, 1.0), kGeomPi / 2.0);
  EXPECT_DOUBLE_EQ(Math_VectorAngle(-1.0, 0.0), kGeomPi);
  EXPECT_DOUBLE_EQ(Math_VectorAngle(0.0, -1.0), 3.0 * kGeomPi / 2.0);
  EXPECT_EQ(Math_VectorAngle(kNan, 1.0), 0.0);
  EXPECT_EQ(Math_SegmentAngle(1.0, 1.0, 5.0, 1.0), 0.0);
  EXPECT_DOUBLE_EQ(Math_SegmentAngle(1.0, 1.0, 0.0, 0.0), 5.0 * kGeomPi / 4.0);
  EXPECT_EQ(Math_SegmentAngle(1.0, 1.0, 1.0, 1.0), 0.0);
}

TEST(MathAnglesAndDistances, SmallFunctions) {
  EXPECT_NEAR(Math_RadToDeg(-kGeomPi / 2.0), 270.0, 1e-9);
  EXPECT_NEAR(Math_RadToDeg(kGeomTwoPi + kGeomPi), 180.0, 1e-9);
  EXPECT_EQ(Math_RadToDeg(kInf), 0.0);
  // A difference of 9e-6 counts as equal, 2e-5 does not.
  EXPECT_EQ(Math_NearlyEqual(1.0, 1.000009), 1);
  EXPECT_EQ(Math_NearlyEqual(1.0, 1.00002), 0);
  EXPECT_DOUBLE_EQ(Math_Distance3D(0, 0, 0, 1, 2, 2), 3.0);
  // Both coincident points and points 0.001 apart give 0.00001.
  EXPECT_EQ(Math_Distance3D(1, 1, 1, 1, 1, 1), 0.00001);
  EXPECT_EQ(Math_Distance3D(0, 0, 0, 0.001, 0, 0), 0.00001);
}

}  // namespace
