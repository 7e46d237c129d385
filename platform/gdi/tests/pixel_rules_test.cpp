/*
 * Draws on small TestDib bitmaps with GDI calls and reads the result back through GetPixel or the
 * raw stored value, pinning down exact pixel rules. The rules cover which pixels lines,
 * rectangles, fills, polygons and paths cover, how dashes, pattern brushes and hatches tile, how
 * stretches and monochrome blits map colours, and how wide inside-frame pens keep to their box.
 * Several tests draw the same figure two ways under the same clip and compare every pixel, so any
 * difference between the routes fails: LineTo against the cosmetic line drawer, and Polygon
 * against a polygon region, a path region or a path clip. Each test builds its own bitmaps, so no
 * state carries between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/gdi/tests/gdi_test_util.h"

namespace {

// Counts pixels whose GetPixel value equals c over the whole bitmap; pixels outside a selected
// clip read back as CLR_INVALID in these tests, so they never match a real colour.
int CountSet(const TestDib& d, COLORREF c) {
  int n = 0;
  for (int y = 0; y < d.h; ++y)
    for (int x = 0; x < d.w; ++x) n += GetPixel(d.dc, x, y) == c;
  return n;
}
}  // namespace

// A line one pixel long sets only its start, because the end (5,6) is left out: exactly one pixel,
// (4,6), turns white.
TEST(PixelRules, LineToNextPixelSetsOnePixel) {
  TestDib d(10, 10, 24, false);
  SelectObject(d.dc, GetStockObject(WHITE_PEN));
  MoveToEx(d.dc, 4, 6, nullptr);
  LineTo(d.dc, 5, 6);
  EXPECT_EQ(CountSet(d, kWhite), 1);
  EXPECT_EQ(GetPixel(d.dc, 4, 6), kWhite);
}

TEST(PixelRules, ConnectedLinesLeaveOutOnlyTheLastPixel) {
  TestDib d(20, 20, 8, true);
  SelectObject(d.dc, GetStockObject(WHITE_PEN));
  MoveToEx(d.dc, 2, 2, nullptr);
  LineTo(d.dc, 12, 2);
  LineTo(d.dc, 12, 12);
  EXPECT_EQ(CountSet(d, kWhite), 20);
  EXPECT_EQ(GetPixel(d.dc, 12, 12), 0u);
  EXPECT_EQ(GetPixel(d.dc, 12, 2), kWhite);
}

// A one-pixel line steps along its longer axis from its start and leaves
// out its end; at each step the pixel across is the one nearest the true
// line, a tie going to the larger coordinate. Lines of every direction and
// steepness, ties, and lines that start or end outside the bitmap, at each
// depth the pixel store has a size for.
struct LineCase {
  // Endpoints in device pixels; several entries are the same line in both directions, and some
  // start or end off the 44 by 42 surface.
  int x0, y0, x1, y1;
};
const LineCase kSlopedLines[] = {
    {2, 3, 40, 17},  {40, 17, 2, 3},   {5, 40, 19, 2},   {19, 2, 5, 40},   {1, 1, 9, 5},
    {9, 5, 1, 1},    {3, 30, 11, 26},  {30, 3, 34, 11},  {-25, 7, 30, 33}, {33, -20, 8, 44},
    {20, 20, 70, 41}, {44, 40, -9, 1}, {0, 0, 43, 43},   {43, 0, 0, 43},   {7, 21, 7, 21},
};

TEST(PixelRules, SlopedLinesTakeTheNearestPixelAtEveryStep) {
  // Each depth and line gets a fresh bitmap, so pixels left by an earlier line are never counted.
  for (int depth : {8, 24, 32}) {
    for (const LineCase& c : kSlopedLines) {
      SCOPED_TRACE(::testing::Message() << "depth " << depth << ", (" << c.x0 << "," << c.y0 << ")-(" << c.x1
                                        << "," << c.y1 << ")");
      TestDib d(44, 42, depth, false);
      SelectObject(d.dc, GetStockObject(WHITE_PEN));
      MoveToEx(d.dc, c.x0, c.y0, nullptr);
      LineTo(d.dc, c.x1, c.y1);
      // expected is the model, one flag per pixel in row-major order. It is set for steps k from 0
      // to n-1, so step n, the end, is never included, and (7,21)-(7,21) has n = 0 and expects no
      // pixel.
      std::vector<bool> expected(size_t(d.w) * d.h, false);
      const int dx = c.x1 - c.x0, dy = c.y1 - c.y0;
      const int n = std::max(std::abs(dx), std::abs(dy));
      for (int k = 0; k < n; ++k) {
        // Exact halves stay exact in a double division of small integers.
        const double fx = c.x0 + double(k) * dx / n, fy = c.y0 + double(k) * dy / n;
        // floor(f + 0.5) sends exact halves upward: for (1,1)-(9,5), n = 8, and step k = 1 gives
        // fy = 1.5, which becomes y = 2, the larger coordinate.
        const int x = int(std::floor(fx + 0.5)), y = int(std::floor(fy + 0.5));
        // Steps off the bitmap are dropped, not clamped, so lines coming in from outside expect
        // only their on-surface pixels.
        if (x >= 0 && y >= 0 && x < d.w && y < d.h) expected[size_t(y) * d.w + x] = true;
      }
      int wrong = 0;
      for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x)
          if ((GetPixel(d.dc, x, y) == kWhite) != expected[size_t(y) * d.w + x] && ++wrong <= 3)
            ADD_FAILURE() << "pixel " << x << "," << y << (expected[size_t(y) * d.w + x] ? " missing" : " extra");
      EXPECT_EQ(wrong, 0);
    }
  }
}

// The cosmetic line drawer (one set-up for many lines, for the monitor's
// renderer) sets exactly the pixels MoveToEx and LineTo set: on 24 bits in
// both row orders, within a clip rectangle and a clip of two rectangles,
// with a dotted pen, XOR, on 8 bits, and for ends far outside.
TEST(PixelRules, CosmeticLinesSetWhatLineToSets) {
  struct Setting {
    const char* name;
    int depth;
    bool top_down;
    int style, rop2, clip;  // clip: 0 none, 1 a rectangle, 2 two rectangles
  };
  const Setting settings[] = {
      {"24 bits", 24, false, PS_SOLID, R2_COPYPEN, 0},       {"24 bits top-down", 24, true, PS_SOLID, R2_COPYPEN, 0},
      {"clip rectangle", 24, false, PS_SOLID, R2_COPYPEN, 1}, {"clip of two", 24, true, PS_SOLID, R2_COPYPEN, 2},
      {"dotted", 24, false, PS_DOT, R2_COPYPEN, 0},           {"xor", 24, false, PS_SOLID, R2_XORPEN, 0},
      {"8 bits", 8, true, PS_SOLID, R2_COPYPEN, 1},
  };
  // Besides the sloped cases, two lines end about two billion and three hundred million pixels
  // away and must clip to the pixels LineTo gives.
  std::vector<LineCase> lines(std::begin(kSlopedLines), std::end(kSlopedLines));
  lines.push_back({-2000000000, 5, 2000000000, 30});
  lines.push_back({10, 300000000, 12, -300000000});
  for (const Setting& set : settings) {
    SCOPED_TRACE(set.name);
    // draw builds a fresh bitmap with the same pen, ROP2 and clip for each route and returns it in
    // a unique_ptr, so both results outlive the lambda and can be compared.
    auto draw = [&](bool by_drawer) {
      auto d = std::make_unique<TestDib>(44, 42, set.depth, set.top_down);
      HPEN pen = CreatePen(set.style, 0, RGB(200, 40, 90));
      HGDIOBJ old = SelectObject(d->dc, pen);
      SetROP2(d->dc, set.rop2);
      if (set.clip) {
        // clip 1 is one rectangle; clip 2 ORs in a second, overlapping one, giving a region that
        // is not a single box.
        HRGN region = CreateRectRgn(3, 4, 30, 33);
        if (set.clip == 2) {
          HRGN second = CreateRectRgn(25, 20, 41, 40);
          CombineRgn(region, region, second, RGN_OR);
          DeleteObject(second);
        }
        SelectClipRgn(d->dc, region);
        DeleteObject(region);
      }
      gdi::CosmeticLines drawer;
      // Begin runs only after pen, ROP2 and clip are set, which is the state LineTo sees. A false
      // return fails the check, but the lines are still drawn.
      if (by_drawer) { EXPECT_TRUE(drawer.Begin(d->dc)); }
      for (const LineCase& c : lines) {
        if (by_drawer) {
          drawer.Line(c.x0, c.y0, c.x1, c.y1);
        } else {
          MoveToEx(d->dc, c.x0, c.y0, nullptr);
          LineTo(d->dc, c.x1, c.y1);
        }
      }
      SelectObject(d->dc, old);
      DeleteObject(pen);
      return d;
    };
    auto by_line_to = draw(false), by_drawer = draw(true);
    int wrong = 0, drawn = 0;
    for (int y = 0; y < by_line_to->h; ++y)
      for (int x = 0; x < by_line_to->w; ++x) {
        // Raw stored values are compared rather than colours, so a difference in stored bytes or
        // palette index counts. Under R2_XORPEN a pixel crossed twice goes back to zero, so the
        // number of hits per pixel must agree too.
        wrong += by_line_to->stored(x, y) != by_drawer->stored(x, y);
        drawn += by_line_to->stored(x, y) != 0;
      }
    EXPECT_EQ(wrong, 0);
    // Requiring over 100 drawn pixels stops two routes that both drew nothing from agreeing.
    EXPECT_GT(drawn, 100);
  }
}

TEST(PixelRules, RectangleOutlineAndNullPenInterior) {
  TestDib d(20, 20, 24, true);
  SelectObject(d.dc, GetStockObject(WHITE_PEN));
  SelectObject(d.dc, GetStockObject(GRAY_BRUSH));
  // The box [2,10) x [3,9) is 8 wide and 6 high. Its outline is two rows of 8 plus two columns of
  // 6 - 2 = 4, which makes 24 white pixels, with the gray brush inside.
  Rectangle(d.dc, 2, 3, 10, 9);
  // Outline on the outermost pixels of [2, 10) x [3, 9).
  EXPECT_EQ(GetPixel(d.dc, 2, 3), kWhite);
  EXPECT_EQ(GetPixel(d.dc, 9, 8), kWhite);
  EXPECT_EQ(GetPixel(d.dc, 10, 8), 0u);
  EXPECT_EQ(GetPixel(d.dc, 5, 5), RGB(128, 128, 128));
  EXPECT_EQ(CountSet(d, kWhite), 2 * 8 + 2 * 4);

  TestDib n(20, 20, 24, false);
  SelectObject(n.dc, GetStockObject(NULL_PEN));
  SelectObject(n.dc, GetStockObject(WHITE_BRUSH));
  // With NULL_PEN only the interior is filled, over x 2..8 and y 3..7, as the checks at (8,7),
  // (9,7) and (8,8) pin down.
  Rectangle(n.dc, 2, 3, 10, 9);
  EXPECT_EQ(CountSet(n, kWhite), 7 * 5);  // loses the right column and bottom row
  EXPECT_EQ(GetPixel(n.dc, 8, 7), kWhite);
  EXPECT_EQ(GetPixel(n.dc, 9, 7), 0u);
  EXPECT_EQ(GetPixel(n.dc, 8, 8), 0u);
}

TEST(PixelRules, FillRectCoversExactlyItsBoxOnEveryDepth) {
  for (int bpp : {1, 4, 8, 24, 32})
    for (bool top : {false, true}) {
      // Every depth from 1 to 32 bits runs in both row orders. The odd width of 37 makes rows end
      // mid-byte at 1 and 4 bits.
      TestDib d(37, 11, bpp, top);
      HBRUSH b = CreateSolidBrush(kWhite);
      RECT all{0, 0, 37, 11};
      FillRect(d.dc, &all, b);
      EXPECT_EQ(CountSet(d, kWhite), 37 * 11) << bpp << " " << top;
      RECT black{3, 2, 30, 7};
      FillRect(d.dc, &black, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      // The black box {3,2,30,7} leaves out its right and bottom edges, giving 27 columns by 5
      // rows = 135 pixels. (29,6) is its last pixel, and (30,6) stays white.
      EXPECT_EQ(CountSet(d, 0), 27 * 5) << bpp << " " << top;
      EXPECT_EQ(GetPixel(d.dc, 29, 6), 0u);
      EXPECT_EQ(GetPixel(d.dc, 30, 6), kWhite);
      DeleteObject(b);
    }
}

TEST(PixelRules, CosmeticDashRunsCarryAcrossSegmentsAndRestartAtMoveTo) {
  TestDib d(100, 3, 24, true);
  HPEN pen = CreatePen(PS_DASH, 0, kWhite);
  SelectObject(d.dc, pen);
  // In transparent mode the dash gaps keep the bitmap's starting black.
  SetBkMode(d.dc, TRANSPARENT);
  MoveToEx(d.dc, 0, 0, nullptr);
  LineTo(d.dc, 10, 0);
  LineTo(d.dc, 60, 0);
  // The dash is 18 pixels on and 6 off, a period of 24. It carries across the joint at x = 10
  // instead of restarting, so x = 17 is set, 18..23 are gaps and 24 begins the next dash.
  for (int x = 0; x < 60; ++x) EXPECT_EQ(GetPixel(d.dc, x, 0) == kWhite, (x % 24) < 18) << x;
  SetBkMode(d.dc, OPAQUE);
  SetBkColor(d.dc, RGB(0, 0, 255));
  // MoveToEx restarts the pattern at x 0 on row 2. In opaque mode the gaps take the blue
  // background, as the checks at 17, 18 and 24 show.
  MoveToEx(d.dc, 0, 2, nullptr);
  LineTo(d.dc, 30, 2);
  EXPECT_EQ(GetPixel(d.dc, 17, 2), kWhite);
  EXPECT_EQ(GetPixel(d.dc, 18, 2), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(d.dc, 24, 2), kWhite);
  // The pen is deselected first, so the DC no longer holds it when it is deleted.
  SelectObject(d.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(PixelRules, EvenOddHoleWindingAndPathRegionAgree) {
  // The outer square closes back to (10,10) before the inner one starts, and both squares run in
  // the same direction within one ten-point polygon.
  const POINT pts[] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10},
                       {20, 20}, {40, 20}, {40, 40}, {20, 40}, {20, 20}};
  TestDib alt(64, 64, 24, true), wind(64, 64, 24, true), rgn(64, 64, 24, true);
  for (TestDib* d : {&alt, &wind}) {
    SelectObject(d->dc, GetStockObject(NULL_PEN));
    SelectObject(d->dc, GetStockObject(WHITE_BRUSH));
  }
  SetPolyFillMode(alt.dc, ALTERNATE);
  Polygon(alt.dc, pts, 10);
  SetPolyFillMode(wind.dc, WINDING);
  Polygon(wind.dc, pts, 10);
  EXPECT_EQ(GetPixel(alt.dc, 30, 30), 0u);
  EXPECT_EQ(GetPixel(alt.dc, 15, 15), kWhite);
  EXPECT_EQ(GetPixel(wind.dc, 30, 30), kWhite);
  // Filled pixels span [10,50), with the hole [20,40). ALTERNATE leaves the hole, 1600 - 400 =
  // 1200 pixels; under WINDING the hole is wound twice in the same direction, which is nonzero, so
  // all 1600 fill.
  EXPECT_EQ(CountSet(alt, kWhite), 40 * 40 - 20 * 20);
  EXPECT_EQ(CountSet(wind, kWhite), 40 * 40);

  const POINT outer[] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
  const POINT inner[] = {{20, 20}, {40, 20}, {40, 40}, {20, 40}};
  BeginPath(rgn.dc);
  Polygon(rgn.dc, outer, 4);
  EndPath(rgn.dc);
  HRGN ro = PathToRegion(rgn.dc);
  BeginPath(rgn.dc);
  Polygon(rgn.dc, inner, 4);
  EndPath(rgn.dc);
  HRGN ri = PathToRegion(rgn.dc);
  ASSERT_NE(ro, 0u);
  ASSERT_NE(ri, 0u);
  // Taking the inner region from the outer leaves a ring, which is no single rectangle, so
  // COMPLEXREGION is expected. Filled, the ring must equal the ALTERNATE polygon at every pixel.
  EXPECT_EQ(CombineRgn(ro, ro, ri, RGN_DIFF), COMPLEXREGION);
  FillRgn(rgn.dc, ro, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(GetPixel(rgn.dc, x, y), GetPixel(alt.dc, x, y)) << x << "," << y;
  DeleteObject(ro);
  DeleteObject(ri);
}

// Polygons fill by spans straight from their edges; a polygon region of the
// same points, filled under the same clip, must give the same pixels: a
// self-crossing star by both rules, running off the surface, clipped to two
// separate pieces.
TEST(PixelRules, PolygonSpansMatchPolygonRegionUnderComplexClip) {
  // Taken in order, the five points cross to form a star that reaches past every edge of the 60 by
  // 50 surface: y -8 and 58, x -6 and 66.
  const POINT star[] = {{30, -8}, {52, 58}, {-6, 18}, {66, 18}, {8, 58}};
  for (int mode : {ALTERNATE, WINDING}) {
    TestDib direct(60, 50, 24, true), viaRgn(60, 50, 24, true);
    // The clip joins [0,25) x [0,30) and [35,70) x [10,45), two pieces with the gap x 25..34
    // between them.
    HRGN clip = CreateRectRgn(0, 0, 25, 30);
    HRGN second = CreateRectRgn(35, 10, 70, 45);
    CombineRgn(clip, clip, second, RGN_OR);
    for (TestDib* d : {&direct, &viaRgn}) SelectClipRgn(d->dc, clip);
    SelectObject(direct.dc, GetStockObject(NULL_PEN));
    SelectObject(direct.dc, GetStockObject(WHITE_BRUSH));
    SetPolyFillMode(direct.dc, mode);
    Polygon(direct.dc, star, 5);
    // The region uses the same fill mode, and FillRgn is drawn under the same clip, so the bitmaps
    // must agree everywhere, including the CLR_INVALID read outside the clip.
    HRGN poly = CreatePolygonRgn(star, 5, mode);
    FillRgn(viaRgn.dc, poly, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_GT(CountSet(direct, kWhite), 300) << mode;
    EXPECT_EQ(GetPixel(direct.dc, 30, 20), CLR_INVALID) << mode;  // between the clip pieces
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 60; ++x)
        ASSERT_EQ(GetPixel(direct.dc, x, y), GetPixel(viaRgn.dc, x, y)) << mode << " " << x << "," << y;
    DeleteObject(poly);
    DeleteObject(second);
    DeleteObject(clip);
  }
}

// A path reaching billions of pixels past the surface makes its region and
// its clip from the rows on the surface only (else it takes minutes), with
// the pixels of the same polygon filled directly.
TEST(PixelRules, PathFarPastTheSurfaceGivesTheRegionOnIt) {
  // far is the largest LONG, so the edges reach billions of pixels past the 60 by 60 surface.
  const LONG far = 2147483647;
  const std::vector<std::vector<POINT>> shapes = {
      {{10, 10}, {50, 10}, {30, far}},           // a spike downwards
      {{10, 50}, {50, 50}, {30, -far}},          // upwards
      {{0, 20}, {far, 30}, {0, 40}},             // to the right
      {{50, 5}, {-far, far}, {-far, -far}},      // from the left, crossing the whole surface
      {{-far, -far}, {far, -far}, {far, far}, {-far, far}},  // around it
  };
  for (size_t i = 0; i < shapes.size(); ++i) {
    const std::vector<POINT>& pts = shapes[i];
    TestDib direct(60, 60, 24, true), viaRgn(60, 60, 24, true), viaClip(60, 60, 24, true);
    SelectObject(direct.dc, GetStockObject(NULL_PEN));
    SelectObject(direct.dc, GetStockObject(WHITE_BRUSH));
    Polygon(direct.dc, pts.data(), static_cast<int>(pts.size()));
    for (TestDib* d : {&viaRgn, &viaClip}) {
      BeginPath(d->dc);
      Polygon(d->dc, pts.data(), static_cast<int>(pts.size()));
      EndPath(d->dc);
    }
    HRGN rgn = PathToRegion(viaRgn.dc);
    ASSERT_NE(rgn, 0u) << i;
    RECT box{};
    GetRgnBox(rgn, &box);
    // The region's box must fit inside the surface, showing that only on-surface rows went into
    // it.
    EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= 60 && box.bottom <= 60) << i;
    FillRgn(viaRgn.dc, rgn, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(SelectClipPath(viaClip.dc, RGN_COPY)) << i;
    PatBlt(viaClip.dc, 0, 0, 60, 60, WHITENESS);
    // The clip is dropped before reading back; pixels outside a clip read as CLR_INVALID and would
    // not match the unclipped direct bitmap.
    SelectClipRgn(viaClip.dc, 0);
    // Over 500 white pixels make sure each shape really covers part of the surface.
    EXPECT_GT(CountSet(direct, kWhite), 500) << i;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) {
        ASSERT_EQ(GetPixel(viaRgn.dc, x, y), GetPixel(direct.dc, x, y)) << i << ": " << x << "," << y;
        ASSERT_EQ(GetPixel(viaClip.dc, x, y), GetPixel(direct.dc, x, y)) << i << ": " << x << "," << y;
      }
    DeleteObject(rgn);
  }
}

TEST(PixelRules, PatternBrushBitsTakeTextAndBackgroundColours) {
  // Monochrome bitmap rows are word-aligned, so each WORD holds one 8-pixel row, and these values
  // keep every bit in the low byte.
  const WORD rows[8] = {0xF0, 0x0F, 0xAA, 0x55, 0xFF, 0x00, 0x81, 0x18};
  HBITMAP mono = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH brush = CreatePatternBrush(mono);
  TestDib d(16, 16, 24, false);
  SetTextColor(d.dc, RGB(255, 0, 0));
  SetBkColor(d.dc, RGB(0, 0, 255));
  RECT rc{0, 0, 16, 16};
  FillRect(d.dc, &rc, brush);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // The brush tiles every 8 pixels from origin 0. A set bit, counted from bit 7 at the left,
      // takes the background blue, and a clear bit takes the text red.
      bool bit = (rows[y % 8] >> (7 - x % 8)) & 1;
      EXPECT_EQ(GetPixel(d.dc, x, y), bit ? RGB(0, 0, 255) : RGB(255, 0, 0)) << x << "," << y;
    }
  DeleteObject(brush);
  DeleteObject(mono);
}

TEST(PixelRules, HatchTilesFromTheBrushOriginAcrossSeams) {
  const uint8_t cell[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
  HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(255, 255, 255));
  for (POINT org : {POINT{0, 0}, POINT{3, 5}}) {
    TestDib d(40, 24, 24, true);
    SetBkColor(d.dc, RGB(0, 128, 0));
    SetBrushOrgEx(d.dc, org.x, org.y, nullptr);
    // The two fills meet at x = 17, not a multiple of 8, so the seam cuts through a cell; the
    // second fill must keep the origin's tiling rather than restart at its own edge.
    RECT a{0, 0, 17, 24}, b{17, 0, 40, 24};
    FillRect(d.dc, &a, brush);
    FillRect(d.dc, &b, brush);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 40; ++x) {
        // Adding 8 before the second modulo keeps the index non-negative left of or above the
        // origin: x = 1 with origin 3 gives -2 % 8 = -2, then 6.
        int cx = ((x - org.x) % 8 + 8) % 8, cy = ((y - org.y) % 8 + 8) % 8;
        bool line = (cell[cy] >> (7 - cx)) & 1;
        // Set cell bits take the hatch white; clear bits take the green background.
        ASSERT_EQ(GetPixel(d.dc, x, y), line ? RGB(255, 255, 255) : RGB(0, 128, 0)) << x << "," << y;
      }
  }
  DeleteObject(brush);
}

TEST(PixelRules, StretchCoversSourceRangesAndMirrors) {
  TestDib src(4, 1, 24, true), dst(8, 2, 24, true);
  const COLORREF c[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
  for (int x = 0; x < 4; ++x) SetPixel(src.dc, x, 0, c[x]);
  SetStretchBltMode(dst.dc, COLORONCOLOR);
  StretchBlt(dst.dc, 0, 0, 8, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
  // Doubling the width maps destination x to source x / 2, so each colour covers two pixels.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(GetPixel(dst.dc, x, 0), c[x / 2]);
  // A negative width from x = 7 mirrors the copy: destination x takes source 3 - x / 2, so x = 0
  // gets the last colour and x = 7 the first.
  StretchBlt(dst.dc, 7, 1, -8, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(GetPixel(dst.dc, x, 1), c[3 - x / 2]) << x;
}

TEST(PixelRules, MonochromeBlitsUseDcColours) {
  HBITMAP mono = CreateBitmap(2, 1, 1, 1, nullptr);
  HDC mdc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(mdc, mono);
  SetPixel(mdc, 1, 0, RGB(255, 255, 255));
  TestDib d(2, 1, 24, true);
  SetTextColor(d.dc, RGB(200, 0, 0));
  SetBkColor(d.dc, RGB(0, 0, 200));
  // From monochrome to colour, a 0 bit takes the destination's text colour and a 1 bit its
  // background. Pixel 0 is never set and comes out (200,0,0); the white pixel 1 comes out blue.
  BitBlt(d.dc, 0, 0, 2, 1, mdc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(d.dc, 0, 0), RGB(200, 0, 0));
  EXPECT_EQ(GetPixel(d.dc, 1, 0), RGB(0, 0, 200));
  // Onto a monochrome bitmap: 1 where the source has its DC's background colour.
  SetBkColor(d.dc, RGB(200, 0, 0));
  BitBlt(mdc, 0, 0, 2, 1, d.dc, 0, 0, SRCCOPY);
  // d's pixel 0 is (200,0,0), now d's background, so it becomes 1 and reads white; pixel 1 is blue
  // and becomes 0.
  EXPECT_EQ(GetPixel(mdc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mdc, 1, 0), 0u);
  SelectObject(mdc, old);
  DeleteDC(mdc);
  DeleteObject(mono);
}

// A wide PS_INSIDEFRAME pen keeps the whole outline inside the box and
// reaches its edges; the same pen as PS_SOLID spills over them.
TEST(PixelRules, InsideFramePenStaysInsideTheBox) {
  // Rectangle, Ellipse, RoundRect, Chord and Pie; the chord and the pie
  // leave out the right-hand side (their arc runs from 45 to 315 degrees).
  for (int figure = 0; figure < 5; ++figure) {
    // A width-7 PS_SOLID pen straddles the outline and spills past [10,40); PS_INSIDEFRAME must
    // pull the whole stroke inside.
    for (int style : {PS_INSIDEFRAME, PS_SOLID}) {
      TestDib d(50, 50, 24, true);
      HPEN pen = CreatePen(style, 7, kWhite);
      HGDIOBJ old = SelectObject(d.dc, pen);
      SelectObject(d.dc, GetStockObject(NULL_BRUSH));
      switch (figure) {
        case 0: Rectangle(d.dc, 10, 10, 40, 40); break;
        case 1: Ellipse(d.dc, 10, 10, 40, 40); break;
        case 2: RoundRect(d.dc, 10, 10, 40, 40, 16, 12); break;
        case 3: Chord(d.dc, 10, 10, 40, 40, 40, 10, 40, 40); break;
        default: Pie(d.dc, 10, 10, 40, 40, 40, 10, 40, 40); break;
      }
      int outside = 0;
      for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
          if (x < 10 || x >= 40 || y < 10 || y >= 40) outside += GetPixel(d.dc, x, y) == kWhite;
      if (style == PS_INSIDEFRAME) {
        EXPECT_EQ(outside, 0) << figure;
        // The left, bottom and top edge pixels must be inked, so the pen reaches the box edge
        // rather than falling short. The right edge and the empty centre are checked only for
        // figures 0 to 2, because the chord and the pie leave out the right side.
        EXPECT_EQ(GetPixel(d.dc, 10, 25), kWhite) << figure;
        EXPECT_EQ(GetPixel(d.dc, 25, 39), kWhite) << figure;
        EXPECT_EQ(GetPixel(d.dc, 25, 10), kWhite) << figure;
        if (figure < 3) {
          EXPECT_EQ(GetPixel(d.dc, 39, 25), kWhite) << figure;
          EXPECT_EQ(GetPixel(d.dc, 25, 25), 0u) << figure;
        }
      } else {
        EXPECT_GT(outside, 0) << figure;
      }
      SelectObject(d.dc, old);
      DeleteObject(pen);
    }
  }
}

// Under a rotating world transform the box is no box on the device: GDI
// draws an inside-frame pen there as a plain solid one.
TEST(PixelRules, InsideFrameUnderRotationDrawsAsSolid) {
  for (int figure = 0; figure < 5; ++figure) {
    std::vector<uint32_t> got[2];
    int k = 0;
    for (int style : {PS_INSIDEFRAME, PS_SOLID}) {
      TestDib d(80, 80, 24, true);
      SetGraphicsMode(d.dc, GM_ADVANCED);
      // eM11 = eM22 = 0.866 and eM12 = -eM21 = 0.5 rotate by about 30 degrees, and the 40 in x
      // keeps the turned box on the 80 by 80 surface.
      XFORM turn{0.866f, 0.5f, -0.5f, 0.866f, 40, 0};
      SetWorldTransform(d.dc, &turn);
      HPEN pen = CreatePen(style, 7, kWhite);
      HGDIOBJ old = SelectObject(d.dc, pen);
      switch (figure) {
        case 0: Rectangle(d.dc, 10, 10, 50, 40); break;
        case 1: Ellipse(d.dc, 10, 10, 50, 40); break;
        case 2: RoundRect(d.dc, 10, 10, 50, 40, 16, 12); break;
        case 3: Chord(d.dc, 10, 10, 50, 40, 50, 10, 50, 40); break;
        default: Pie(d.dc, 10, 10, 50, 40, 50, 10, 50, 40); break;
      }
      for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) got[k].push_back(d.stored(x, y));
      SelectObject(d.dc, old);
      DeleteObject(pen);
      ++k;
    }
    // Both styles must store identical pixels, and more than 200 white stored values prove
    // something was drawn.
    EXPECT_EQ(got[0], got[1]) << figure;
    int inked = 0;
    for (uint32_t v : got[1]) inked += v == 0xFFFFFF;
    EXPECT_GT(inked, 200) << figure;
  }
}

// HALFTONE averages when shrinking; enlarging repeats each source pixel
// (every destination pixel covers one), so colours are never blended.
TEST(PixelRules, HalftoneEnlargingRepeatsSourcePixels) {
  TestDib src(2, 2, 24, false), dst(6, 4, 24, true);
  const COLORREF c[2][2] = {{RGB(255, 0, 0), RGB(0, 255, 0)}, {RGB(0, 0, 255), RGB(255, 255, 255)}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) SetPixel(src.dc, x, y, c[y][x]);
  SetStretchBltMode(dst.dc, HALFTONE);
  // The 2 by 2 source grows three times across and twice down, so destination (x, y) takes c[y /
  // 2][x / 3]. Source and destination differ in row order, but SetPixel and GetPixel both use
  // logical rows.
  ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 6, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(GetPixel(dst.dc, x, y), c[y / 2][x / 3]) << x << "," << y;
}
