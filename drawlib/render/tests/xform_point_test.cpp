/*
 * Checks that Xform_Point maps a point in place and that a zero w or a null matrix or point gives
 * kGeomErrUnmappable.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "drawlib/render/xform_point.h"

TEST(XformPoint, MapsThePointInPlace) {
  Mtx m;
  Mtx_Compose(&m, 10, 20, M_PI / 2, 2, 2);
  double p[2] = {1, 0};
  // (1, 0) scaled by 2, turned a quarter turn and moved by (10, 20) lands at (10, 22).
  EXPECT_EQ(Xform_Point(&m, p), 0);
  EXPECT_NEAR(p[0], 10, 1e-9);
  EXPECT_NEAR(p[1], 22, 1e-9);
}

TEST(XformPoint, UnmappableAndMissingArguments) {
  Mtx m;
  Mtx_Identity(&m);
  m.m[15] = 0;  // w = 0 for every point
  double p[2] = {3, 4};
  EXPECT_EQ(Xform_Point(&m, p), kGeomErrUnmappable);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(Xform_Point(nullptr, p), kGeomErrUnmappable);
  EXPECT_EQ(Xform_Point(&m, nullptr), kGeomErrUnmappable);
}
