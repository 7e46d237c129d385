/*
 * Tests rubber bands on a 64×64 24-bit DIB section. For each kind, moving the tracking point and
 * then ending must leave every pixel as it was. Fixed polyline and polygon edges must stay until
 * they are toggled off. It also checks the codes for point lookups and for calls on ended or
 * unknown bands. pixels() calls GdiFlush before copying the bits, so the comparisons see all
 * drawing done so far.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "drawlib/rubber_band.h"
#include "platform/gdi/gdi.h"

namespace {

// A 24-bit raster DC with a pattern in it and a white pen, so that XOR
// steps change the pixels they touch.
class RasterDc : public ::testing::Test {
 protected:
  // 64 pixels × 3 bytes = 192 bytes a row, a multiple of 4, so rows carry no padding and
  // bytesSize() covers the whole bitmap.
  static constexpr int kSize = 64;
  void SetUp() override {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kSize;
    info.bmiHeader.biHeight = kSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    dc_ = CreateCompatibleDC(0);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, 0, 0);
    ASSERT_NE(bitmap_, 0u);
    old_bitmap_ = SelectObject(dc_, bitmap_);
    auto* bytes = static_cast<unsigned char*>(bits_);
    // i / 192 is the row number, so the pattern also differs from row to row.
    for (size_t i = 0; i < bytesSize(); ++i) bytes[i] = static_cast<unsigned char>(i * 37 + i / 192);
    pen_ = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    old_pen_ = SelectObject(dc_, pen_);
    // A known mode is set so the test can check that each band call puts it back.
    SetROP2(dc_, R2_COPYPEN);
  }
  void TearDown() override {
    SelectObject(dc_, old_pen_);
    SelectObject(dc_, old_bitmap_);
    DeleteObject(pen_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  static size_t bytesSize() { return static_cast<size_t>(kSize) * kSize * 3; }
  std::vector<unsigned char> pixels() const {
    GdiFlush();
    auto* bytes = static_cast<const unsigned char*>(bits_);
    return std::vector<unsigned char>(bytes, bytes + bytesSize());
  }

  HDC dc_ = 0;
  HBITMAP bitmap_ = 0;
  HPEN pen_ = 0;
  HGDIOBJ old_bitmap_ = 0;
  HGDIOBJ old_pen_ = 0;
  void* bits_ = nullptr;
};

TEST_F(RasterDc, EveryKindLeavesThePictureAsItWasAfterOnePointMovesAndEnd) {
  for (int kind : {RUBBER_RECTANGLE, RUBBER_POLYLINE, RUBBER_POLYGON, RUBBER_CIRCLE}) {
    SCOPED_TRACE(kind);
    const std::vector<unsigned char> before = pixels();
    HRUBBER band = Rubber_Create(dc_, kind);
    ASSERT_NE(band, nullptr);
    ASSERT_EQ(Rubber_AddPoint(band, POINT{20, 20}), 0);
    ASSERT_EQ(Rubber_Move(band, POINT{50, 35}), 0);
    // After one move the band is drawn, so the pixels differ.
    EXPECT_TRUE(pixels() != before);  // the band shows
    ASSERT_EQ(Rubber_Move(band, POINT{8, 55}), 0);
    ASSERT_EQ(Rubber_Move(band, POINT{40, 41}), 0);
    // The band's own drawing mode must not stay in the DC after a move.
    EXPECT_EQ(GetROP2(dc_), R2_COPYPEN);  // the DC's mode comes back
    ASSERT_EQ(Rubber_End(band), 0);
    // End erases the last band drawn, giving back the starting pixels.
    EXPECT_TRUE(pixels() == before);
  }
}

TEST_F(RasterDc, FixedEdgesStayAfterTheEndAndNothingElse) {
  for (int kind : {RUBBER_POLYLINE, RUBBER_POLYGON}) {
    SCOPED_TRACE(kind);
    const std::vector<unsigned char> before = pixels();
    HRUBBER band = Rubber_Create(dc_, kind);
    const POINT points[3] = {{5, 5}, {30, 12}, {50, 50}};
    for (const POINT& p : points) {
      // Each point is first tracked with Move and then fixed with AddPoint.
      ASSERT_EQ(Rubber_Move(band, p), 0);
      ASSERT_EQ(Rubber_AddPoint(band, p), 0);
    }
    Rubber_Move(band, POINT{10, 40});
    Rubber_Move(band, POINT{60, 3});
    // Moves alone add no points.
    EXPECT_EQ(Rubber_GetCount(band), 3);
    // Taking the two fixed edges away by hand must give the picture back.
    Rubber_ToggleFixedEdge(band, 1);
    Rubber_ToggleFixedEdge(band, 2);
    ASSERT_EQ(Rubber_End(band), 0);
    EXPECT_TRUE(pixels() == before);
  }
}

TEST_F(RasterDc, PointsCountsAndBadHandles) {
  HRUBBER band = Rubber_Create(dc_, RUBBER_POLYLINE);
  Rubber_AddPoint(band, POINT{1, 2});
  Rubber_AddPoint(band, POINT{3, 4});
  POINT p{};
  EXPECT_EQ(Rubber_GetPoint(band, 1, &p), 0);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 4);
  // Without an output pointer the call returns the count, whatever n is.
  EXPECT_EQ(Rubber_GetPoint(band, 5, nullptr), 2);  // without an output: the count
  EXPECT_EQ(Rubber_GetPoint(band, 2, &p), -9372);   // n equal to the count
  EXPECT_EQ(Rubber_GetPoint(band, -1, &p), -9372);  // never before the array
  EXPECT_EQ(Rubber_End(band), 0);

  // An ended band refuses each of these calls, each function with its own code.
  EXPECT_EQ(Rubber_GetPoint(band, 0, &p), -9371);  // ended
  EXPECT_EQ(Rubber_AddPoint(band, p), -9367);
  EXPECT_EQ(Rubber_Move(band, p), -9369);
  EXPECT_EQ(Rubber_End(band), -9371);
  // A null DC gives no band.
  EXPECT_EQ(Rubber_Create(0, RUBBER_CIRCLE), nullptr);

  // Kind 105 is none of the named kinds: points can be added and the band ended, but Move is
  // refused.
  HRUBBER odd = Rubber_Create(dc_, 105);
  EXPECT_EQ(Rubber_AddPoint(odd, POINT{1, 1}), 0);
  EXPECT_EQ(Rubber_Move(odd, POINT{2, 2}), -9370);
  EXPECT_EQ(Rubber_End(odd), 0);
}

}  // namespace
