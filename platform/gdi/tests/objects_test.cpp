/*
 * Tests of a GDI implementation, checked through its public calls: handle lifetime and stale
 * handles, memory DCs and bitmap selection, refused sizes, DIB section layout, depth conversion in
 * GetDIBits and SetDIBits, region combining, clipping with SaveDC and RestoreDC, mapping modes
 * with a world transform, and PNG output. Most drawing tests use the TestDib helper, whose dc,
 * bmp, bits, old and surface() members give a DC with a DIB section already selected.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/gdi/tests/gdi_test_util.h"
#include "platform/gdi/tests/png_read.h"

TEST(GdiObjects, StaleHandlesFailAndSelectedObjectsStay) {
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HDC dc = CreateCompatibleDC(0);
  // Selecting the pen is what makes the next DeleteObject fail; old keeps the DC's previous pen so
  // it can be put back.
  HGDIOBJ old = SelectObject(dc, pen);
  EXPECT_FALSE(DeleteObject(pen));  // selected: kept
  EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
  SelectObject(dc, old);
  EXPECT_TRUE(DeleteObject(pen));
  // Once deleted the handle is stale: its type reads 0, a second delete fails and selecting it
  // returns 0.
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(SelectObject(dc, pen), 0u);
  HPEN again = CreatePen(PS_SOLID, 1, 0);  // may reuse the slot, never the handle
  EXPECT_NE(again, pen);
  DeleteObject(again);
  // Deleting a stock object reports success, yet the object stays usable, as the next line checks.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
  DeleteDC(dc);
  // After DeleteDC the handle is stale, so queries on it return 0.
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 0);
}

TEST(GdiObjects, MemoryDcStartsMonochromeAndBitmapsLiveInOneDc) {
  HDC dc = CreateCompatibleDC(0);
  HBITMAP mono = CreateCompatibleBitmap(dc, 10, 10);
  BITMAP bm{};
  ASSERT_EQ(GetObjectA(mono, sizeof bm, &bm), static_cast<int>(sizeof bm));
  // A DC made from 0 starts with a 1-bit bitmap, so bitmaps compatible with it are monochrome.
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 1280);
  EXPECT_EQ(GetDeviceCaps(ic, BITSPIXEL), 24);
  EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 96);
  HBITMAP color = CreateCompatibleBitmap(ic, 10, 10);
  GetObjectA(color, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 24);
  HDC other = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, color);
  EXPECT_NE(old, 0u);
  // A bitmap already selected into dc cannot also be selected into other.
  EXPECT_EQ(SelectObject(other, color), 0u);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), color);
  EXPECT_FALSE(DeleteObject(color));
  SelectObject(dc, old);
  EXPECT_TRUE(DeleteObject(color));
  DeleteObject(mono);
  DeleteDC(other);
  DeleteDC(dc);
  DeleteDC(ic);
}

TEST(GdiObjects, HugeAndBadSizesAreRefused) {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  // A non-null value here lets the loop prove that each refused call writes null back.
  void* bits = reinterpret_cast<void*>(1);
  // Cases are 70000 x 70000 (about 19.6 GB at 4 bytes a pixel), a width of 0x7FFFFFFF, and a zero
  // width or height.
  for (auto [w, h] : {std::pair{70000, 70000}, std::pair{0x7FFFFFFF, 1}, std::pair{0, 5}, std::pair{5, 0}}) {
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = h;
    EXPECT_EQ(CreateDIBSection(0, &bmi, DIB_RGB_COLORS, &bits, 0, 0), 0u) << w << "x" << h;
    EXPECT_EQ(bits, nullptr);
  }
  EXPECT_EQ(CreateBitmap(100000, 100000, 1, 32, nullptr), 0u);
  EXPECT_EQ(CreateBitmap(-1, 10, 1, 24, nullptr), 0u);
}

TEST(GdiObjects, DibSectionsAreZeroedWithPaddedRows) {
  TestDib d(3, 2, 24, false);
  // Rows are 3 pixels of 3 bytes, 9 bytes, rounded up to a multiple of 4, giving 12.
  EXPECT_EQ(d.surface().stride, 12u);
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectA(d.bmp, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
  EXPECT_EQ(ds.dsBmih.biHeight, 2);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(static_cast<uint8_t*>(d.bits)[i], 0);
  SetPixel(d.dc, 0, 0, RGB(1, 2, 3));  // bottom-up: the top row is stored last
  // With height 2 bottom-up, row y = 0 starts at byte 12; pixels are stored blue, green, red, so
  // byte 12 is 3 and byte 14 is 1.
  EXPECT_EQ(static_cast<uint8_t*>(d.bits)[12], 3);
  EXPECT_EQ(static_cast<uint8_t*>(d.bits)[14], 1);
}

TEST(GdiObjects, GetAndSetDibitsConvertDepthsAndOrders) {
  TestDib d(5, 3, 24, true);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) SetPixel(d.dc, x, y, (x + y) % 2 ? RGB(255, 255, 255) : 0);
  std::vector<uint8_t> buf(sizeof(BITMAPINFOHEADER) + 2 * 4);
  auto* bmi = reinterpret_cast<BITMAPINFO*>(buf.data());
  bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  // With null bits only the header is filled from the bitmap; the buffer has room for two colour
  // entries for the 1-bit request that follows.
  ASSERT_EQ(GetDIBits(d.dc, d.bmp, 0, 3, nullptr, bmi, DIB_RGB_COLORS), 1);
  EXPECT_EQ(bmi->bmiHeader.biBitCount, 24);
  bmi->bmiHeader.biBitCount = 1;
  bmi->bmiHeader.biHeight = 3;  // bottom-up
  // Rows of 5 bits pad to 4 bytes, so 3 rows need 12.
  std::vector<uint8_t> bits(12);
  SelectObject(d.dc, d.old);  // GetDIBits wants the bitmap out of the DC on Windows; ours allows both
  ASSERT_EQ(GetDIBits(d.dc, d.bmp, 0, 3, bits.data(), bmi, DIB_RGB_COLORS), 3);
  EXPECT_EQ(bits[0], 0x50);  // bottom row y = 2: 0 1 0 1 0
  // Row y = 1 is 1 0 1 0 1, packed high bit first: 10101000 is 0xA8.
  EXPECT_EQ(bits[4], 0xA8);  // y = 1
  TestDib e(5, 3, 8, false);
  ASSERT_EQ(SetDIBits(e.dc, e.bmp, 0, 3, bits.data(), bmi, DIB_RGB_COLORS), 3);
  // Pixel (1, 0) has x + y odd, so it was white in the source.
  EXPECT_EQ(GetPixel(e.dc, 1, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(e.dc, 0, 0), 0u);
  // Puts d.bmp back into d.dc, with d.old again holding the bitmap it displaced.
  d.old = SelectObject(d.dc, d.bmp);
}

TEST(GdiObjects, RegionsCombineWithKinds) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), r = CreateRectRgn(0, 0, 0, 0);
  // The AND of [0,10) and [5,15) on each axis is the single rectangle 5..10.
  EXPECT_EQ(CombineRgn(r, a, b, RGN_AND), SIMPLEREGION);
  RECT box;
  GetRgnBox(r, &box);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(CombineRgn(r, a, b, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(CombineRgn(r, a, b, RGN_XOR), COMPLEXREGION);
  // (7, 7) lies in both sources, so XOR leaves it out.
  EXPECT_FALSE(PtInRegion(r, 7, 7));
  EXPECT_EQ(CombineRgn(r, a, a, RGN_DIFF), NULLREGION);
  // RGN_COPY ignores the second source, so it may be 0.
  EXPECT_EQ(CombineRgn(r, a, 0, RGN_COPY), SIMPLEREGION);
  DWORD size = GetRegionData(b, 0, nullptr);
  std::vector<uint8_t> data(size);
  GetRegionData(b, size, reinterpret_cast<RGNDATA*>(data.data()));
  HRGN c = ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA*>(data.data()));
  EXPECT_TRUE(EqualRgn(b, c));
  // A byte count one short of the reported size is refused.
  EXPECT_EQ(ExtCreateRegion(nullptr, size - 1, reinterpret_cast<RGNDATA*>(data.data())), 0u);
  for (HRGN h : {a, b, r, c}) DeleteObject(h);
}

TEST(GdiObjects, ClipRegionAndSaveRestore) {
  TestDib d(20, 20, 24, true);
  int level = SaveDC(d.dc);
  IntersectClipRect(d.dc, 5, 5, 10, 10);
  // Cutting the 5..6 corner out makes the region non-rectangular, while its bounding box stays
  // 5..10.
  ExcludeClipRect(d.dc, 5, 5, 6, 6);
  RECT box;
  EXPECT_EQ(GetClipBox(d.dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 10);
  SaveDC(d.dc);
  SetTextColor(d.dc, RGB(1, 2, 3));
  RECT all{0, 0, 20, 20};
  FillRect(d.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetPixel(d.dc, 5, 5), CLR_INVALID);  // clipped out
  // -2 goes back two saves, to the state saved at level, dropping both the clip and the text
  // colour.
  EXPECT_TRUE(RestoreDC(d.dc, -2));
  EXPECT_EQ(GetTextColor(d.dc), 0u);
  EXPECT_EQ(GetClipBox(d.dc, &box), SIMPLEREGION);
  // (6, 6) was inside the clip, so the white fill reached it; (5, 5) was excluded and (4, 4) lay
  // outside.
  EXPECT_EQ(GetPixel(d.dc, 6, 6), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(d.dc, 5, 5), 0u);
  EXPECT_EQ(GetPixel(d.dc, 4, 4), 0u);
  // Restoring with -2 consumed the save at level, so it can no longer be restored.
  EXPECT_FALSE(RestoreDC(d.dc, level));
}

TEST(GdiMapping, RoundTripsEveryModeAndWorldTransform) {
  HDC dc = CreateCompatibleDC(0);
  const POINT dev[] = {{0, 0}, {100, 37}, {-250, 999}, {1279, 1023}};
  for (int mode = MM_TEXT; mode <= MM_ANISOTROPIC; ++mode) {
    SetMapMode(dc, mode);
    // A window of 1000 onto a viewport of 500 and -500 halves the scale and flips y.
    if (mode >= MM_ISOTROPIC) {
      SetWindowExtEx(dc, 1000, 1000, nullptr);
      SetViewportExtEx(dc, 500, -500, nullptr);
      SetWindowOrgEx(dc, 7, 9, nullptr);
    }
    for (POINT p : dev) {
      // Fine units: device -> logical -> device gives the pixel back.
      POINT q = p;
      DPtoLP(dc, &q, 1);
      LPtoDP(dc, &q, 1);
      // Every mode but MM_LOENGLISH is required to give the exact pixel back.
      if (mode == MM_HIMETRIC || mode == MM_HIENGLISH || mode == MM_TWIPS || mode == MM_TEXT ||
          mode == MM_LOMETRIC || mode >= MM_ISOTROPIC) {
        EXPECT_EQ(q.x, p.x) << mode;
        EXPECT_EQ(q.y, p.y) << mode;
      }
    }
  }
  SetMapMode(dc, MM_LOMETRIC);
  POINT p{100, 100};
  LPtoDP(dc, &p, 1);
  EXPECT_LT(p.y, 0);  // y up
  SetMapMode(dc, MM_ISOTROPIC);
  SetWindowExtEx(dc, 100, 100, nullptr);
  // Window 100 onto viewport 400 by 200 would give 4 and 2 pixels per unit; the smaller, 2, is
  // used on both axes.
  SetViewportExtEx(dc, 400, 200, nullptr);
  SIZE v;
  GetViewportExtEx(dc, &v);
  EXPECT_EQ(v.cx, 200);  // shrunk to keep units square
  EXPECT_EQ(v.cy, 200);
  SetMapMode(dc, MM_TEXT);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  // SetGraphicsMode returns the previous mode, which is GM_COMPATIBLE on a new DC.
  ASSERT_EQ(SetGraphicsMode(dc, GM_ADVANCED), GM_COMPATIBLE);
  // A rotation with cosine 0.6 and sine 0.8, then a shift by (10, 20).
  XFORM rot{0.6f, 0.8f, -0.8f, 0.6f, 10, 20};
  ASSERT_TRUE(SetWorldTransform(dc, &rot));
  POINT pts[] = {{0, 0}, {50, 0}, {-30, 70}};
  POINT orig[3];
  std::memcpy(orig, pts, sizeof pts);
  LPtoDP(dc, pts, 3);
  EXPECT_EQ(pts[0].x, 10);
  // (50, 0) maps to x = 50 * 0.6 + 10 = 40 and y = 50 * 0.8 + 20 = 60.
  EXPECT_EQ(pts[1].x, 40);
  EXPECT_EQ(pts[1].y, 60);
  // The inverse transform must give back the original integer points.
  DPtoLP(dc, pts, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pts[i].x, orig[i].x);
    EXPECT_EQ(pts[i].y, orig[i].y);
  }
  DeleteDC(dc);
}


// Every depth reads back as stored; a 32-bit surface's fourth byte is no
// alpha unless the caller says so (a DIB leaves it 0, which would hide the
// whole picture in a viewer).
TEST(GdiImages, WritePngReadsBackUnchanged) {
  // mkdtemp replaces the trailing X characters, so each run writes into its own directory.
  char tmpl[] = "/tmp/gdi_png_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  struct Case {
    int bpp;
    gdi::PngAlpha alpha;
  } cases[] = {{1, gdi::PngAlpha::None},  {8, gdi::PngAlpha::None},  {24, gdi::PngAlpha::None},
               {32, gdi::PngAlpha::None}, {32, gdi::PngAlpha::Straight}};
  for (const Case& c : cases) {
    int bpp = c.bpp;
    for (bool top : {false, true}) {
      TestDib d(13, 7, bpp, top);
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) gdi::SetStored(d.surface(), x, y, static_cast<uint32_t>((x * 31 + y * 17) * 2654435761u) & (bpp == 1 ? 1 : bpp == 8 ? 0xFF : 0xFFFFFFFFu));
      std::string path = std::string(tmpl) + "/a.png";
      ASSERT_TRUE(gdi::WritePng(d.surface(), path, c.alpha));
      TestPng png;
      ASSERT_TRUE(ReadTestPng(path, &png));
      ASSERT_EQ(png.width, 13);
      ASSERT_EQ(png.height, 7);
      bool alpha = c.alpha == gdi::PngAlpha::Straight;
      if (bpp > 8) {
        // The colour type is checked only above 8 bits; 1 and 8 bits are compared as raw indices
        // below.
        ASSERT_EQ(png.colorType, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB) << bpp;
      }
      const auto& rows = png.rows;
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) {
          uint32_t v = d.stored(x, y);
          if (bpp <= 8) {
            // 1-bit rows pack eight pixels per byte, high bit first: x = 10 is bit 5 of byte 1.
            uint32_t idx = bpp == 8 ? rows[y][x] : (rows[y][x / 8] >> (7 - x % 8)) & 1;
            ASSERT_EQ(idx, v);
          } else {
            int n = alpha ? 4 : 3;
            ASSERT_EQ(rows[y][x * n], (v >> 16) & 0xFF);
            ASSERT_EQ(rows[y][x * n + 1], (v >> 8) & 0xFF);
            ASSERT_EQ(rows[y][x * n + 2], v & 0xFF);
            if (alpha) {
              // The fourth byte is written only as straight alpha; with PngAlpha::None the rows
              // hold 3 bytes a pixel.
              ASSERT_EQ(rows[y][x * n + 3], v >> 24);
            }
          }
        }
      std::remove(path.c_str());
    }
  }
  rmdir(tmpl);
}
