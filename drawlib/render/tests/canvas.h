// A 24-bit DIB section to render into, black unless filled, and its pixels.
#pragma once

#include <gtest/gtest.h>

#include "drawlib/mem_dc.h"
#include "platform/gdi/gdi.h"

namespace rendertest {

class Canvas {
 public:
  Canvas(int width, int height) : w(width), h(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    EXPECT_EQ(Dib_CreateSection(0, &info, &dc, &bitmap, nullptr), 0);
  }
  ~Canvas() { Dib_DeleteMemDC(dc, bitmap); }
  // Red in the low byte.
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  int Count(COLORREF colour) const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += At(x, y) == colour;
    return n;
  }
  // The smallest rectangle of pixels that are not `background` (left, top,
  // right, bottom inclusive); all -1 when there are none.
  RECT Ink(COLORREF background = 0) const {
    RECT r{-1, -1, -1, -1};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (At(x, y) == background) continue;
        if (r.left < 0 || x < r.left) r.left = x;
        if (r.top < 0 || y < r.top) r.top = y;
        if (x > r.right) r.right = x;
        if (y > r.bottom) r.bottom = y;
      }
    return r;
  }

  int w, h;
  HDC dc = 0;
  HBITMAP bitmap = 0;
};

}  // namespace rendertest
