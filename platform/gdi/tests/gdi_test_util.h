// Small helpers for the graphics tests: DIB sections in memory DCs.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/gdi_ext.h"
#include "platform/gdi/gdi_meta.h"

// The white a cleared test picture holds.
inline constexpr COLORREF kWhite = RGB(255, 255, 255);

// Owns a memory DC with a DIB section selected into it, so tests can draw through `dc` and read
// the raw pixels through `bits`. The destructor undoes the constructor in reverse order.
struct TestDib {
  HDC dc = 0;
  HBITMAP bmp = 0;
  HGDIOBJ old = 0;
  void* bits = nullptr;
  int w = 0, h = 0, bpp = 0;
  bool topDown = false;

  TestDib(int width, int height, int depth, bool top_down, std::vector<RGBQUAD> table = {}) {
    w = width;
    h = height;
    bpp = depth;
    topDown = top_down;
    // The buffer holds the header plus room for 256 four-byte colours, the largest table an 8-bit
    // DIB can have.
    std::vector<uint8_t> buf(sizeof(BITMAPINFOHEADER) + 256 * 4, 0);
    auto* bmi = reinterpret_cast<BITMAPINFO*>(buf.data());
    bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi->bmiHeader.biWidth = width;
    // A negative height asks for a top-down DIB, so row 0 is the first row in memory.
    bmi->bmiHeader.biHeight = top_down ? -height : height;
    bmi->bmiHeader.biPlanes = 1;
    bmi->bmiHeader.biBitCount = static_cast<WORD>(depth);
    if (depth <= 8) {
      if (table.empty()) {
        // With no caller table, a grey ramp is built from black to white. For depth 4, n is 16 and
        // entry i is i*255/15, so entry 1 is 17 and entry 15 is 255.
        int n = 1 << depth;
        for (int i = 0; i < n; ++i) {
          BYTE v = static_cast<BYTE>(n == 2 ? i * 255 : (i * 255) / (n - 1));
          table.push_back(RGBQUAD{v, v, v, 0});
        }
      }
      bmi->bmiHeader.biClrUsed = static_cast<DWORD>(table.size());
      std::memcpy(bmi->bmiColors, table.data(), table.size() * 4);
    }
    dc = CreateCompatibleDC(0);
    bmp = CreateDIBSection(dc, bmi, DIB_RGB_COLORS, &bits, 0, 0);
    EXPECT_NE(bmp, 0u);
    old = SelectObject(dc, bmp);
  }
  ~TestDib() {
    // Puts the previous bitmap back before deleting anything, so the DIB section is no longer
    // selected when DeleteObject frees it.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
  const gdi::Surface& surface() const { return *gdi::BitmapSurface(bmp); }
  uint32_t stored(int x, int y) const { return gdi::GetStored(surface(), x, y); }
};

// An enhanced metafile's bytes, as GetEnhMetaFileBits hands them out.
inline std::vector<uint8_t> MetafileBytes(HENHMETAFILE emf) {
  std::vector<uint8_t> b(GetEnhMetaFileBits(emf, 0, nullptr));
  GetEnhMetaFileBits(emf, static_cast<UINT>(b.size()), b.data());
  return b;
}
