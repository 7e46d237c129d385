/*
 * Tests the matrix inverse against transforms built with Mtx_Compose, by applying each one and
 * mapping the points back, including inversion in place. Also covers the identity returned for
 * singular input, known determinants and cofactors, the orientation tolerance and segment
 * extension.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "drawlib/cutgeometry/mtx_inverse.h"

namespace {


TEST(MtxInverse, MapsComposedPointsBack) {
  const double angles[] = {0.0, kGeomPi / 2, kGeomPi, 3 * kGeomPi / 2, 0.4, 5.9};
  const double pts[][2] = {{0, 0}, {100, 0}, {0, 100}, {-37.5, 812.25}};
  for (double a : angles) {
    Mtx m, inv;
    ASSERT_EQ(Mtx_Compose(&m, 171.75, 15.0, a, 0.267, 0.5), 0);
    ASSERT_EQ(Mtx_Inverse(&m, &inv), 0) << a;
    for (const auto& p : pts) {
      double x = p[0], y = p[1];
      ASSERT_EQ(Mtx_ApplyPoint(&m, &x, &y), 0);
      ASSERT_EQ(Mtx_ApplyPoint(&inv, &x, &y), 0);
      EXPECT_NEAR(x, p[0], 1e-9) << a;
      EXPECT_NEAR(y, p[1], 1e-9) << a;
    }
    Mtx product;
    Mtx_Multiply(&m, &inv, &product);
    // i % 5 == 0 selects 0, 5, 10 and 15, the diagonal of the row-major 4x4 matrix.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], i % 5 == 0 ? 1.0 : 0.0, 1e-12);
  }
  Mtx m, same;
  Mtx_Compose(&m, 1, 2, 0.3, 2, 3);
  same = m;
  // Inverting in place must give the same bytes as inverting into a separate matrix.
  ASSERT_EQ(Mtx_Inverse(&same, &same), 0);  // in place
  Mtx expect;
  Mtx_Inverse(&m, &expect);
  EXPECT_EQ(std::memcmp(&same, &expect, sizeof same), 0);
}

TEST(MtxInverse, SingularGivesIdentityAndCode) {
  Mtx zero_scale, nan_m, identity, out;
  Mtx_Identity(&identity);
  // A scale of 0 on one axis makes the determinant 0.
  Mtx_Compose(&zero_scale, 5, 5, 1.0, 0.0, 1.0);  // flattens the sheet
  Mtx_Identity(&nan_m);
  nan_m.m[5] = NAN;
  Mtx big;
  // 1e200 cubed overflows to infinity, so the determinant is not finite.
  Mtx_Scale(&big, 1e200, 1e200, 1e200);  // determinant overflows
  for (const Mtx* m : {&zero_scale, &nan_m, &big}) {
    // The 0x5A fill shows that out really is overwritten with the identity.
    std::memset(&out, 0x5A, sizeof out);
    EXPECT_EQ(Mtx_Inverse(m, &out), kGeomErrSingular);
    EXPECT_EQ(std::memcmp(&out, &identity, sizeof out), 0);
  }
}

TEST(MtxDeterminants, KnownValues) {
  const double m3[9] = {2, 0, 1, 1, 3, 2, 1, 1, 1};
  // Expanding along the first row gives 2*(3-2) - 0 + 1*(1-3) = 0.
  EXPECT_DOUBLE_EQ(Mtx_Det3(m3), 2 * (3 - 2) - 0 + 1 * (1 - 3));
  Mtx s;
  Mtx_Scale(&s, 2, 3, 4);
  EXPECT_DOUBLE_EQ(Mtx_Det4(&s), 24.0);
  // For diag(2,3,4,1), removing row 0 and column 0 leaves 3*4*1 = 12, and removing row 3 and
  // column 3 leaves 2*3*4 = 24; row 4 is out of range, which gives 0.
  EXPECT_DOUBLE_EQ(Mtx_Cofactor(&s, 0, 0), 12.0);
  EXPECT_DOUBLE_EQ(Mtx_Cofactor(&s, 3, 3), 24.0);
  EXPECT_EQ(Mtx_Cofactor(&s, 4, 0), 0.0);
  Mtx r;
  Mtx_Rotate(&r, 0.8);
  EXPECT_NEAR(Mtx_Det4(&r), 1.0, 1e-15);
}

TEST(MathOrientation, Table) {
  struct Case {
    double x1, y1, x2, y2, x3, y3;
    int out;
  } cases[] = {
      {0, 0, 1, 0, 1, 1, 1},
      {0, 0, 0, 1, 1, 1, -1},
      {0, 0, 1, 1, 2, 2, 0},
      {0, 0, 1, 1e-9, 2, 0, 0},  // half-area 1e-9: within the tolerance
      {0, 0, 1, 3e-9, 2, 0, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Math_Orientation(&c.x1, &c.y1, &c.x2, &c.y2, &c.x3, &c.y3), c.out) << c.y2;
}

TEST(MathExtendSegment, ByLengthAndDegenerate) {
  double x = 3, y = 4;
  Math_ExtendSegment(0, 0, &x, &y, 5);
  EXPECT_DOUBLE_EQ(x, 6.0);
  EXPECT_DOUBLE_EQ(y, 8.0);
  // A move of -10 along the direction (0.6,0.8) from (6,8) ends at (0,0).
  Math_ExtendSegment(0, 0, &x, &y, -10);
  EXPECT_NEAR(x, 0.0, 1e-12);
  EXPECT_NEAR(y, 0.0, 1e-12);
  double ex = 2, ey = 2;
  Math_ExtendSegment(2, 2, &ex, &ey, 5);
  EXPECT_EQ(ex, 2.0);
  EXPECT_EQ(ey, 2.0);
}

}  // namespace
