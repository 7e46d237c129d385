// A small pixel canvas for the library's code-drawn pictures: fills, lines,
// rectangles and discs on 32-bit 0xAARRGGBB pixels, top-down rows.
#pragma once

#include <cstdint>

#include "platform/user/resources.h"

namespace vekres {

class Canvas {
 public:
  Canvas(int width, int height);  // transparent
  void Fill(uint32_t argb);
  void Pixel(int x, int y, uint32_t argb);
  void Rect(int x0, int y0, int x1, int y1, uint32_t argb);       // filled, inclusive
  void Frame(int x0, int y0, int x1, int y1, uint32_t argb);      // outline, inclusive
  void Line(int x0, int y0, int x1, int y1, uint32_t argb);
  void Disc(double cx, double cy, double r, uint32_t argb);
  // Shapes given on a 32-unit grid, scaled to the canvas (icons are drawn
  // once for every size).
  int S(double units) const;
  UiPixelImage Take() { return std::move(image_); }

 private:
  UiPixelImage image_;
};

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t Argb(int r, int g, int b) {
  return kOpaque | (static_cast<uint32_t>(r & 0xFF) << 16) | (static_cast<uint32_t>(g & 0xFF) << 8) |
         static_cast<uint32_t>(b & 0xFF);
}

}  // namespace vekres
