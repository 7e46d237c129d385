/*
 * Checks Dib_FitRect, which places a source DIB at a position in a target DIB. It fills in the
 * target origin and the first and last source pixels that land inside the target, or returns a
 * negative code. Each case passes its own position, scale factor and resolution flag.
 */
#include <gtest/gtest.h>

#include "drawlib/dib_ops.h"

namespace {

// Builds a bare 24-bit header; ppm sets both resolutions.
BITMAPINFOHEADER Header(int w, int h, int ppm = 0) {
  BITMAPINFOHEADER b{};
  b.biSize = sizeof(b);
  b.biWidth = w;
  b.biHeight = h;
  b.biPlanes = 1;
  b.biBitCount = 24;
  b.biXPelsPerMeter = ppm;
  b.biYPelsPerMeter = ppm;
  return b;
}

}  // namespace

TEST(DibFitRectTest, CutsToTheTargetAndMapsBackToTheSource) {
  const BITMAPINFOHEADER target = Header(100, -100, 2000);  // top-down counts by its size
  const BITMAPINFOHEADER source = Header(20, 10, 1000);
  // f scales source pixels to target pixels, so cutting 4 target pixels on the left skips 4 / f
  // source pixels: with f = 2, start.x is 2. useRes folds in the resolution ratio, 2000 / 1000 =
  // 2, which gives the same result. At (90, 95), 10 by 5 target pixels remain, so end is (9, 4).
  struct Case {
    BmpPoint pos;
    double f;
    int useRes;
    int rc;
    BmpPoint origin, start, end;
  } cases[] = {
      {{10, 5}, 1, 0, 0, {10, 5}, {0, 0}, {19, 9}},      // wholly inside
      {{-5, -3}, 1, 0, 0, {0, 0}, {5, 3}, {19, 9}},      // left and below cut
      {{90, 95}, 1, 0, 0, {90, 95}, {0, 0}, {9, 4}},     // right and top cut
      {{-4, 0}, 2, 0, 0, {0, 0}, {2, 0}, {19, 9}},       // the cut in source pixels
      {{-4, 0}, 1, 1, 0, {0, 0}, {2, 0}, {19, 9}},       // resolution doubles the factor
      {{100, 0}, 1, 0, -9130, {}, {}, {}},               // beyond the target
      {{-30, 0}, 1, 0, -9131, {}, {}, {}},               // wholly before it
      {{0, 0}, 0.00001, 0, -9472, {}, {}, {}},
      {{0, 0}, -1, 0, -9472, {}, {}, {}},
  };
  for (const Case& c : cases) {
    BmpPoint origin{-1, -1}, start{-1, -1}, end{-1, -1};
    int rc = Dib_FitRect(&target, &c.pos, &origin, &source, nullptr, nullptr, &start, &end, c.f, c.f, c.useRes);
    EXPECT_EQ(rc, c.rc) << c.pos.x << "," << c.pos.y << " f " << c.f;
    // The output points are compared only when both the call and the case report success.
    if (rc != 0 || c.rc != 0) continue;
    EXPECT_EQ(origin.x, c.origin.x);
    EXPECT_EQ(origin.y, c.origin.y);
    EXPECT_EQ(start.x, c.start.x);
    EXPECT_EQ(start.y, c.start.y);
    EXPECT_EQ(end.x, c.end.x);
    EXPECT_EQ(end.y, c.end.y);
  }
  // The corners are clipped to the source first.
  BmpPoint pos{0, 0}, origin, start, end, c1{15, 8}, c2{40, 40}, away{50, 50};
  ASSERT_EQ(Dib_FitRect(&target, &pos, &origin, &source, &c1, &c2, &start, &end, 1, 1, 0), 0);
  EXPECT_EQ(start.x, 15);
  EXPECT_EQ(end.x, 19);
  EXPECT_EQ(end.y, 9);
  EXPECT_EQ(Dib_FitRect(&target, &pos, &origin, &source, &away, &away, &start, &end, 1, 1, 0), -9309);
  // A null target header and a null origin both return the same code.
  EXPECT_EQ(Dib_FitRect(nullptr, &pos, &origin, &source, nullptr, nullptr, &start, &end, 1, 1, 0), -9129);
  EXPECT_EQ(Dib_FitRect(&target, &pos, nullptr, &source, nullptr, nullptr, &start, &end, 1, 1, 0), -9129);
}
