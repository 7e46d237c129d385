/*
 * Checks the DIB section and memory DC helpers and the GDI drawing helpers. Drawing goes either
 * into a white 24-bit DIB, read back with GetPixel, or into a recording DC whose text lists the
 * calls made. DrawDib owns the DC and bitmap and deletes both when it goes out of scope, so pixel
 * reads must happen while it lives. Arc and circle cases compare against a hand-built polyline,
 * bound the number of points sent for huge radii, and check where the current position is left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "drawlib/gdi_draw.h"
#include "drawlib/mem_dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/recording_dc.h"
#include "toolframe/mem_blocks.h"

namespace {
// A 24-bit white DIB section in a memory DC with a black pen.
class DrawDib {
 public:
  // The section is filled white, so only what the helpers draw with the DC's black pen turns
  // black.
  DrawDib(int w, int h) : w_(w), h_(h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    EXPECT_EQ(Dib_CreateSection(0, &info, &dc_, &bm_, nullptr), 0);
    Dib_FillColor(dc_, bm_, 255, 255, 255);
  }
  ~DrawDib() { Dib_DeleteMemDC(dc_, bm_); }
  HDC dc() const { return dc_; }
  // A pixel counts as black only if it matches RGB(0, 0, 0) exactly.
  bool Black(int x, int y) const { return GetPixel(dc_, x, y) == RGB(0, 0, 0); }
  // Pixels are listed row by row, left to right, so lists from two same-size DIBs can be compared
  // in pairs.
  std::vector<POINT> BlackPixels() const {
    std::vector<POINT> out;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (Black(x, y)) out.push_back(POINT{x, y});
    return out;
  }

 private:
  int w_, h_;
  HDC dc_ = 0;
  HBITMAP bm_ = 0;
};

// A line counts only if it is exactly the prefix or starts with the prefix and a space, so a
// longer call name that merely begins with the prefix is left out.
int CountLines(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line))
    if (line.rfind(prefix + " ", 0) == 0 || line == prefix) ++n;
  return n;
}

TEST(MemDcTest, FillColorCoversEverySectionDepthAndRowOrder) {
  for (int bits : {1, 4, 8, 24, 32}) {
    for (int sign : {1, -1}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, height sign " << sign);
      struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[256];
      } info{};
      info.h.biSize = 40;
      info.h.biWidth = 13;
      // A negative height gives a top-down section, so both row orders are covered.
      info.h.biHeight = 7 * sign;
      info.h.biPlanes = 1;
      info.h.biBitCount = static_cast<WORD>(bits);
      // RGBQUAD holds blue, green, red, so {30, 200, 10} is RGB(10, 200, 30), and palette depths
      // can show the fill exactly.
      info.colors[1] = RGBQUAD{30, 200, 10, 0};  // the fill colour; entry 0 black
      HDC dc = 0;
      HBITMAP bm = 0;
      void* px = nullptr;
      ASSERT_EQ(Dib_CreateSection(0, reinterpret_cast<BITMAPINFO*>(&info), &dc, &bm, &px), 0);
      ASSERT_NE(px, nullptr);
      EXPECT_EQ(GetPixel(dc, 12, 6), RGB(0, 0, 0));  // cleared to black
      ASSERT_EQ(Dib_FillColor(dc, bm, 10, 200, 30), 0);
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) ASSERT_EQ(GetPixel(dc, x, y), RGB(10, 200, 30)) << x << "," << y;
      EXPECT_EQ(Dib_DeleteMemDC(dc, bm), 0);
    }
  }
}

TEST(MemDcTest, DeviceBitmapsAndReadingBack) {
  BITMAPINFOHEADER h{};
  h.biWidth = 9;
  h.biHeight = 4;
  h.biBitCount = 24;
  HDC dc = 0;
  HBITMAP bm = 0;
  // A null header is refused with its own code.
  EXPECT_EQ(Dib_CreateDDB(0, nullptr, &dc, &bm), -9273);
  ASSERT_EQ(Dib_CreateDDB(0, &h, &dc, &bm), 0);
  EXPECT_EQ(GetPixel(dc, 8, 3), RGB(0, 0, 0));
  SetPixel(dc, 2, 0, RGB(1, 2, 3));  // top row: the last row of a bottom-up copy
  BITMAPINFOHEADER from{};
  ASSERT_EQ(Dib_InfoFromBitmap(bm, &from), 0);
  EXPECT_EQ(from.biWidth, 9);
  EXPECT_EQ(from.biHeight, 4);
  // 9 pixels of 3 bytes make 27, padded to 28 per row.
  EXPECT_EQ(from.biSizeImage, 28u * 4);
  EXPECT_EQ(Dib_InfoFromBitmap(bm, nullptr), -9434);
  EXPECT_EQ(Dib_InfoFromBitmap(0, &from), -9283);
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[256];
  } info{};
  void* px = nullptr;
  ASSERT_EQ(Dib_GetBits(dc, bm, &px, reinterpret_cast<BITMAPINFO*>(&info)), 0);
  // In the bottom-up copy the DC's top row is the last row, at 3 * 28. Pixel 2 starts at byte 6 in
  // blue, green, red order, which gives 3, 2, 1.
  const auto* row = static_cast<const uint8_t*>(px) + 3 * 28;
  EXPECT_EQ(row[6], 3);
  EXPECT_EQ(row[7], 2);
  EXPECT_EQ(row[8], 1);
  // Without a pixel pointer only the info is filled in.
  EXPECT_EQ(Dib_GetBits(dc, bm, nullptr, reinterpret_cast<BITMAPINFO*>(&info)), 0);
  EXPECT_EQ(info.h.biHeight, 4);
  EXPECT_EQ(Dib_GetBits(0, bm, nullptr, reinterpret_cast<BITMAPINFO*>(&info)), -9269);
  EXPECT_EQ(Dib_GetBits(dc, bm, nullptr, nullptr), -9278);
  Mem_Free(px);
  EXPECT_EQ(Dib_DeleteMemDC(dc, bm), 0);
  // A second delete of the same DC and bitmap returns an error code.
  EXPECT_EQ(Dib_DeleteMemDC(dc, bm), -9267);

  h.biBitCount = 1;
  ASSERT_EQ(Dib_CreateDDB(0, &h, &dc, &bm), 0);
  ASSERT_EQ(Dib_InfoFromBitmap(bm, &from), 0);
  EXPECT_EQ(from.biBitCount, 1);
  Dib_DeleteMemDC(dc, bm);
  int w = 0, ht = 0, bpp = 0;
  // The display caps report a positive width and 24 bits per pixel.
  EXPECT_EQ(Disp_GetCaps(&w, &ht, &bpp), 0);
  EXPECT_GT(w, 0);
  EXPECT_EQ(bpp, 24);
}

TEST(GdiDrawTest, PenBrushAndAxisHelpers) {
  DrawDib d(20, 20);
  HDC dc = d.dc();
  HPEN first = Gdi_SetPenColor(dc, 0, 0, 0);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(Gdi_SetPenColor(dc, 0, 0, 0), first);  // same colour: nothing new
  HPEN red = Gdi_SetPenColor(dc, 255, 0, 0);
  ASSERT_NE(red, first);
  LOGPEN lp{};
  ASSERT_EQ(Gdi_GetLogPen(dc, &lp), 0);
  EXPECT_EQ(lp.lopnColor, RGB(255, 0, 0));
  EXPECT_EQ(Gdi_GetLogPen(dc, nullptr), -9362);
  HPEN dashed = Gdi_SetPenStyle(dc, PS_DASH);
  EXPECT_EQ(GetObjectType(red), 0u);  // replaced pens are deleted
  EXPECT_EQ(Gdi_GetCurrentPen(dc), dashed);
  // Selecting the white pen also deletes the dashed pen it replaces.
  EXPECT_EQ(Gdi_SelectWhitePen(dc), 0);
  EXPECT_EQ(GetObjectType(dashed), 0u);
  EXPECT_EQ(Gdi_SelectNullBrush(dc), 0);
  EXPECT_EQ(Gdi_SetTextColor(dc, 1, 2, 3), 0);
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));

  // MM_TEXT has y pointing down. Every mode from MM_LOMETRIC to MM_TWIPS has y up. MM_ANISOTROPIC
  // counts as up only when the window and viewport y extents differ in sign.
  EXPECT_EQ(Gdi_IsYAxisUp(dc), 0);
  for (int mode = MM_LOMETRIC; mode <= MM_TWIPS; ++mode) {
    SetMapMode(dc, mode);
    EXPECT_EQ(Gdi_IsYAxisUp(dc), 1) << mode;
  }
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 10, 10, nullptr);
  SetViewportExtEx(dc, 10, 10, nullptr);
  EXPECT_EQ(Gdi_IsYAxisUp(dc), 0);
  SetViewportExtEx(dc, 10, -10, nullptr);
  EXPECT_EQ(Gdi_IsYAxisUp(dc), 1);
  SetMapMode(dc, MM_TEXT);

  MathPt a{5, 9}, b{2, 3};
  // Swaps per axis so that a holds the minima and b the maxima.
  Rect_Normalize(&a, &b);
  EXPECT_EQ(a.x, 2);
  EXPECT_EQ(a.y, 3);
  EXPECT_EQ(b.x, 5);
  EXPECT_EQ(b.y, 9);
}

TEST(GdiDrawTest, PointsLinesAndRectangles) {
  DrawDib d(20, 20);
  HDC dc = d.dc();
  MathPt p{4.5, 6.49};  // rounds to (5, 6)
  ASSERT_EQ(Gdi_DrawPoint(dc, &p), 0);
  auto px = d.BlackPixels();
  ASSERT_EQ(px.size(), 1u);
  EXPECT_EQ(px[0].x, 5);
  EXPECT_EQ(px[0].y, 6);
  MathPt s{1, 1}, e{1, 10};
  EXPECT_EQ(Gdi_DrawLine(dc, &s, nullptr), 0);  // only moves
  EXPECT_EQ(d.BlackPixels().size(), 1u);
  // With a null start the line runs from the current position (1,1) to (1,10). The end pixel is
  // not drawn, so 9 pixels are added, making 10 in all.
  EXPECT_EQ(Gdi_DrawLine(dc, nullptr, &e), 0);
  EXPECT_EQ(d.BlackPixels().size(), 10u);
  MathPt r1{12, 12}, r2{16, 15};
  // Both corners are drawn, so x 12..16 and y 12..15 make a 5 by 4 outline of 14 pixels with a
  // white inside.
  EXPECT_EQ(Gdi_DrawRect(dc, &r1, &r2), 0);
  EXPECT_TRUE(d.Black(16, 15));
  EXPECT_TRUE(d.Black(12, 15));
  EXPECT_FALSE(d.Black(14, 13));
  EXPECT_EQ(d.BlackPixels().size(), 10u + 14u);
}

TEST(GdiDrawTest, ArcsGoToAngleArcOrPolylines) {
  HDC dc = gdi::CreateRecordingDC(60000, 60000);
  ASSERT_NE(dc, 0u);
  MathPt c{1000, 1000}, s{1100, 1000}, e{1000, 900};
  // With radius 100 (from (1000,1000) to (1100,1000)), the arc goes out as one AngleArc.
  ASSERT_EQ(Gdi_DrawArc(dc, &c, &s, &e, 1, 0, 5.0), 0);
  std::string text = gdi::RecordingText(dc);
  EXPECT_EQ(CountLines(text, "anglearc"), 1) << text;
  EXPECT_NE(text.find("r=100"), std::string::npos) << text;

  gdi::RecordingClear(dc);
  MathPt bc{30000, 30000}, bs{50000, 30000}, be{10000, 30000};
  // With radius 20000 the arc goes out as a single PolylineTo instead, and the position is left at
  // the end point.
  ASSERT_EQ(Gdi_DrawArc(dc, &bc, &bs, &be, 1, 0, 5.0), 0);
  text = gdi::RecordingText(dc);
  EXPECT_EQ(CountLines(text, "anglearc"), 0);
  EXPECT_EQ(CountLines(text, "polylineto"), 1) << text.substr(0, 300);
  POINT pos{};
  GetCurrentPositionEx(dc, &pos);
  EXPECT_EQ(pos.x, 10000);
  EXPECT_EQ(pos.y, 30000);
  DeleteDC(dc);

  MathPt none{0, 0};
  // A null centre is refused with its own code.
  EXPECT_EQ(Gdi_DrawArc(dc, nullptr, &none, &none, 1, 0, 5), -9305);
}

// The clipped polyline sets the same pixels as the whole one.
TEST(GdiDrawTest, ClippedArcKeepsTheVisiblePixels) {
  const double r = 20000, step = 5;
  MathPt c{150, 20100}, s{150 + r, 20100}, e{150 - r, 20100};
  DrawDib clipped(300, 300), whole(300, 300);
  ASSERT_EQ(Gdi_DrawArc(clipped.dc(), &c, &s, &e, 1, 0, step), 0);
  // The expected polyline uses the step da = 5 / 20000. That gives n = floor(pi / da) = 12566
  // inner points, each rounded. y is c.y minus the sine term, so the arc runs over the top from s
  // to e.
  double da = step / r;
  int n = static_cast<int>(std::floor(M_PI / da));
  std::vector<POINT> pts{{static_cast<LONG>(std::lround(s.x)), static_cast<LONG>(std::lround(s.y))}};
  for (int k = 1; k <= n; ++k)
    pts.push_back(POINT{static_cast<LONG>(std::round(c.x + r * std::cos(k * da))),
                        static_cast<LONG>(std::round(c.y - r * std::sin(k * da)))});
  pts.push_back(POINT{static_cast<LONG>(std::lround(e.x)), static_cast<LONG>(std::lround(e.y))});
  Polyline(whole.dc(), pts.data(), static_cast<int>(pts.size()));
  auto a = clipped.BlackPixels(), b = whole.BlackPixels();
  // The arc's top, at y 100, crosses the 300 by 300 DIB, so more than 250 pixels are visible and
  // must match.
  ASSERT_GT(b.size(), 250u);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].x, b[i].x);
    EXPECT_EQ(a[i].y, b[i].y);
  }
}

TEST(GdiDrawTest, HugeCircleDrawsOnlyItsVisibleArc) {
  const double r = 10000000;
  MathPt c{500, 500 + r};  // its top touches the middle of the DIB
  DrawDib d(1000, 1000);
  ASSERT_EQ(Gdi_DrawCircle(d.dc(), &c, r), 0);
  auto px = d.BlackPixels();
  ASSERT_GE(px.size(), 1000u);
  std::vector<bool> column(1000);
  for (const POINT& p : px) {
    // Each black pixel must lie within 1 of the true circle, and each of the 1000 columns must
    // hold one, so the visible stretch is drawn whole.
    double dist = std::hypot(p.x - c.x, p.y - c.y) - r;
    ASSERT_LE(std::fabs(dist), 1.0) << p.x << "," << p.y;
    column[p.x] = true;
  }
  for (int x = 0; x < 1000; ++x) EXPECT_TRUE(column[x]) << x;
  POINT pos{};
  GetCurrentPositionEx(d.dc(), &pos);
  EXPECT_EQ(pos.x, 500);

  // The point list stays short: count the points in a path.
  HDC rec = gdi::CreateRecordingDC(1000, 1000);
  ASSERT_EQ(Gdi_DrawCircle(rec, &c, r), 0);
  std::string text = gdi::RecordingText(rec);
  // The recorded text stays under 20000 characters, so only a short run of points is sent rather
  // than the whole circumference.
  EXPECT_LT(text.size(), 20000u);
  EXPECT_GE(CountLines(text, "polylineto"), 1);
  DeleteDC(rec);
}

// A circle far larger than the page seen through a pen about as wide: all
// of it is within the pen's reach of the page, and it is still drawn from a
// bounded number of chords (its step would give hundreds of millions), each
// end on the circle.
TEST(GdiDrawTest, HugeCircleUnderAsWideAPenHasBoundedChords) {
  const double r = 200000000;
  MathPt c{500, 500 + r};
  DrawDib d(1000, 1000);
  HPEN pen = CreatePen(PS_SOLID, 400000000, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(d.dc(), pen);
  BeginPath(d.dc());
  ASSERT_EQ(Gdi_DrawCircle(d.dc(), &c, r), 0);
  EndPath(d.dc());
  // GetPath with no buffers returns the number of points in the path.
  const int n = GetPath(d.dc(), nullptr, nullptr, 0);
  EXPECT_GT(n, 100000);
  // 3 << 20 is 3145728, far below the chord count the step alone would give.
  EXPECT_LT(n, 3 << 20);
  std::vector<POINT> pts(static_cast<size_t>(std::max(n, 1)));
  std::vector<BYTE> types(pts.size());
  ASSERT_EQ(GetPath(d.dc(), pts.data(), types.data(), n), n);
  double worst = 0;
  for (int i = 0; i + 1 < n; ++i)  // the last point is the centre the circle ends at
    worst = std::max(worst, std::fabs(std::hypot(pts[i].x - c.x, pts[i].y - c.y) - r));
  EXPECT_LE(worst, 1.0);
  SelectObject(d.dc(), old);
  DeleteObject(pen);
}

TEST(GdiDrawTest, CirclesAndThreePointArcs) {
  DrawDib d(100, 100);
  MathPt c{50, 50};
  ASSERT_EQ(Gdi_DrawCircle(d.dc(), &c, 20), 0);
  // Each of the four axis points of the radius-20 circle, or a neighbouring pixel to allow for
  // rounding, must be black.
  for (auto [x, y] : {std::pair{30, 50}, {70, 50}, {50, 30}, {50, 70}}) EXPECT_TRUE(d.Black(x, y) || d.Black(x - 1, y) || d.Black(x, y - 1)) << x << "," << y;
  EXPECT_FALSE(d.Black(50, 50));
  POINT pos{};
  GetCurrentPositionEx(d.dc(), &pos);
  EXPECT_EQ(pos.x, 50);
  EXPECT_EQ(pos.y, 50);
  // A negative radius returns 0 rather than an error code.
  EXPECT_EQ(Gdi_DrawCircle(d.dc(), &c, -1), 0);

  // Over the top, and under the bottom, by the middle point.
  for (int middleY : {20, 80}) {
    DrawDib a(100, 100);
    // s and e lie on y 50. A middle y of 20 gives the upper half and 80 the lower half, and the
    // opposite point at 100 - middleY must stay white.
    MathPt s{80, 50}, m{50, static_cast<double>(middleY)}, e{20, 50};
    ASSERT_EQ(Gdi_DrawArc3P(a.dc(), &s, &m, &e), 0);
    int otherY = 100 - middleY;
    EXPECT_TRUE(a.Black(50, middleY) || a.Black(49, middleY) || a.Black(50, middleY - 1) || a.Black(50, middleY + 1));
    EXPECT_FALSE(a.Black(50, otherY) || a.Black(49, otherY) || a.Black(50, otherY - 1) || a.Black(50, otherY + 1));
  }
}
}  // namespace
