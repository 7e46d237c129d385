/*
 * Draws into an ARGB pixel image held in row-major order. Rect fills areas, Frame and Line trace
 * Bresenham lines, and Disc fills the pixels whose centres lie inside a radius. Every write goes
 * through Pixel, which drops anything off the image.
 */
#include "maker/resources/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vekres {

Canvas::Canvas(int width, int height) {
  image_.width = width;
  image_.height = height;
  // Every pixel starts as 0.
  image_.pixels.assign(static_cast<size_t>(width) * height, 0u);
}

void Canvas::Fill(uint32_t argb) { std::fill(image_.pixels.begin(), image_.pixels.end(), argb); }

void Canvas::Pixel(int x, int y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
  image_.pixels[static_cast<size_t>(y) * image_.width + x] = argb;
}

// The corners may come in either order, and both are inclusive.
void Canvas::Rect(int x0, int y0, int x1, int y1, uint32_t argb) {
  for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) Pixel(x, y, argb);
}

void Canvas::Frame(int x0, int y0, int x1, int y1, uint32_t argb) {
  Line(x0, y0, x1, y0, argb);
  Line(x1, y0, x1, y1, argb);
  Line(x1, y1, x0, y1, argb);
  Line(x0, y1, x0, y0, argb);
}

// The error term decides whether each step moves x, y or both. The loop runs until the end point,
// which is drawn too.
void Canvas::Line(int x0, int y0, int x1, int y1, uint32_t argb) {
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Pixel(x0, y0, argb);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

void Canvas::Disc(double cx, double cy, double r, uint32_t argb) {
  for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r) + 1; ++y)
    for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r) + 1; ++x) {
      // Pixel centres are tested: a disc of radius 0.5 at (2.5, 2.5) fills only pixel (2, 2).
      const double ddx = x + 0.5 - cx, ddy = y + 0.5 - cy;
      if (ddx * ddx + ddy * ddy <= r * r) Pixel(x, y, argb);
    }
}

// Scales units of a grid 32 wide to this image's width; a width of 64 gives S(3) = 6.
int Canvas::S(double units) const { return static_cast<int>(std::lround(units * image_.width / 32.0)); }

}  // namespace vekres
