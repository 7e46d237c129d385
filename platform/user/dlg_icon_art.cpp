/*
 * Rasterizes simple shapes into a UiPixelImage and paints the predefined icon and cursor pictures
 * with them. PixelCanvas owns the image. Set clips single pixels, and FillRect clips rectangles
 * with exclusive right and bottom edges; FrameRect and Line are built on FillRect, while
 * FillEllipse and FillPolygon are built on Set. PaintStockIcon and PaintStockCursor lay out each
 * picture on a 32-unit grid, scale it to the requested square size with S, and move the finished
 * image out with Take. The canvas holds nothing useful after Take.
 */
#include "platform/user/dlg_icon_art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace user {

// Negative sizes clamp to 0, which gives an empty image in which every draw call does nothing.
// Every pixel starts as fill. Fill defaults to 0, which is fully transparent in the 0xAARRGGBB
// format.
PixelCanvas::PixelCanvas(int width, int height, uint32_t fill) {
  image_.width = std::max(0, width);
  image_.height = std::max(0, height);
  image_.pixels.assign(static_cast<size_t>(image_.width) * static_cast<size_t>(image_.height), fill);
}

// Points outside the image are dropped silently. Pixels are stored row by row, so (x, y) lives at
// index y * width + x.
void PixelCanvas::Set(int x, int y, uint32_t color) {
  if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
  image_.pixels[static_cast<size_t>(y) * image_.width + x] = color;
}

// The rectangle is clipped to the image before filling, so an inverted or fully outside rectangle
// leaves the loops empty. Because right and bottom are exclusive, (2, 3, 5, 4) fills the three
// pixels x = 2..4 on row 3.
void PixelCanvas::FillRect(int left, int top, int right, int bottom, uint32_t color) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, image_.width);
  bottom = std::min(bottom, image_.height);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) image_.pixels[static_cast<size_t>(y) * image_.width + x] = color;
}

// Paints four one-pixel strips along the inside of the rectangle's edges. The corners are painted
// twice, which changes nothing for an overwrite.
void PixelCanvas::FrameRect(int left, int top, int right, int bottom, uint32_t color) {
  FillRect(left, top, right, top + 1, color);
  FillRect(left, bottom - 1, right, bottom, color);
  FillRect(left, top, left + 1, bottom, color);
  FillRect(right - 1, top, right, bottom, color);
}

// Walks the line with integer error stepping: err tracks the offset from the ideal line, each step
// moves in x, y or both, and both endpoints are visited. Each visited point stamps a
// width-by-width square, and half centres it. Width 3 gives half 1 and covers x0-1..x0+1. Width 2
// gives half 0, so the square leans right and down.
void PixelCanvas::Line(int x0, int y0, int x1, int y1, uint32_t color, int width) {
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  int half = (width - 1) / 2;
  for (;;) {
    FillRect(x0 - half, y0 - half, x0 - half + width, y0 - half + width, color);
    if (x0 == x1 && y0 == y1) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// A pixel is filled when its centre (x + 0.5, y + 0.5), normalised by the radii, lies inside the
// unit circle. A box with no width or no height draws nothing.
void PixelCanvas::FillEllipse(int left, int top, int right, int bottom, uint32_t color) {
  double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
  if (rx <= 0 || ry <= 0) return;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
      if (nx * nx + ny * ny <= 1.0) Set(x, y, color);
    }
}

// Uses the even-odd rule. A ray is cast right from every pixel centre, and each polygon edge it
// crosses flips inside, so a self-crossing outline leaves alternating regions empty. The whole
// image is scanned rather than the polygon's bounds, so the cost is width * height * count edge
// tests.
void PixelCanvas::FillPolygon(const POINT* points, int count, uint32_t color) {
  if (!points || count < 3) return;
  for (int y = 0; y < image_.height; ++y) {
    double fy = y + 0.5;
    for (int x = 0; x < image_.width; ++x) {
      double fx = x + 0.5;
      bool inside = false;
      for (int i = 0, j = count - 1; i < count; j = i++) {
        double yi = points[i].y, yj = points[j].y, xi = points[i].x, xj = points[j].x;
        // The straddle test (yi > fy) != (yj > fy) already excludes horizontal edges, so the
        // division by yj - yi never divides by zero.
        if ((yi > fy) != (yj > fy) && fx < (xj - xi) * (fy - yi) / (yj - yi) + xi) inside = !inside;
      }
      if (inside) Set(x, y, color);
    }
  }
}

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Scales a coordinate drawn on a 32-pixel grid.
int S(int v, int size) { return v * size / 32; }

// Draws a disc that nearly fills the square, then a mark in the second colour. The mark is a
// diagonal cross for 'x', a bent hook plus a dot for '?', and a dot over a bar for 'i'; any other
// kind leaves just the disc. Stroke width is a tenth of the size but at least 1, so it is 3 at
// size 32 and 1 at size 16.
void Glyph(PixelCanvas& c, int size, uint32_t disc, uint32_t mark, char kind) {
  // Coordinates scale with truncating division: at size 48 the disc box runs from S(1) = 1 to
  // S(31) = 31 * 48 / 32 = 46.
  c.FillEllipse(S(1, size), S(1, size), S(31, size), S(31, size), disc);
  int w = std::max(1, size / 10);
  switch (kind) {
    case 'x':
      c.Line(S(10, size), S(10, size), S(21, size), S(21, size), mark, w);
      c.Line(S(21, size), S(10, size), S(10, size), S(21, size), mark, w);
      break;
    case '?':
      c.Line(S(11, size), S(11, size), S(16, size), S(7, size), mark, w);
      c.Line(S(16, size), S(7, size), S(21, size), S(11, size), mark, w);
      c.Line(S(21, size), S(11, size), S(16, size), S(17, size), mark, w);
      c.Line(S(16, size), S(17, size), S(16, size), S(20, size), mark, w);
      c.FillRect(S(15, size), S(23, size), S(15, size) + w, S(23, size) + w, mark);
      break;
    case 'i':
      c.FillRect(S(15, size), S(7, size), S(15, size) + w, S(7, size) + w, mark);
      c.FillRect(S(15, size), S(13, size), S(15, size) + w, S(25, size), mark);
      break;
    default:
      break;
  }
}

}  // namespace

// Each case paints onto a transparent square canvas. An unknown id returns false and leaves out
// untouched.
bool PaintStockIcon(UINT id, int size, UiPixelImage* out) {
  PixelCanvas c(size, size);
  switch (id) {
    case 32512: {  // IDI_APPLICATION: a window
      c.FillRect(S(2, size), S(4, size), S(30, size), S(28, size), kWhite);
      c.FillRect(S(2, size), S(4, size), S(30, size), S(9, size), 0xFF000080u);
      c.FrameRect(S(2, size), S(4, size), S(30, size), S(28, size), kBlack);
      break;
    }
    case 32513:  // IDI_HAND / IDI_ERROR
      Glyph(c, size, 0xFFD00000u, kWhite, 'x');
      break;
    case 32514:  // IDI_QUESTION
      Glyph(c, size, 0xFF2050C0u, kWhite, '?');
      break;
    case 32515: {  // IDI_EXCLAMATION / IDI_WARNING
      // A triangle with its apex at top centre. The black bar and dot drawn next sit inside it.
      POINT tri[3] = {{S(16, size), S(1, size)}, {S(31, size), S(30, size)}, {S(1, size), S(30, size)}};
      c.FillPolygon(tri, 3, 0xFFF0C000u);
      int w = std::max(1, size / 10);
      c.FillRect(S(15, size), S(9, size), S(15, size) + w, S(21, size), kBlack);
      c.FillRect(S(15, size), S(24, size), S(15, size) + w, S(24, size) + w, kBlack);
      break;
    }
    case 32516:  // IDI_ASTERISK / IDI_INFORMATION
      Glyph(c, size, 0xFF2050C0u, kWhite, 'i');
      break;
    case 32517:  // IDI_WINLOGO
      c.FillRect(S(4, size), S(4, size), S(15, size), S(15, size), 0xFFE04020u);
      c.FillRect(S(17, size), S(4, size), S(28, size), S(15, size), 0xFF40B040u);
      c.FillRect(S(4, size), S(17, size), S(15, size), S(28, size), 0xFF3070E0u);
      c.FillRect(S(17, size), S(17, size), S(28, size), S(28, size), 0xFFF0C000u);
      break;
    default:
      return false;
  }
  *out = c.Take();
  return true;
}

// Works like PaintStockIcon, but also sets *hot to the click point in scaled pixels. *hot is
// written only for ids it knows. mid is the canvas centre and is used directly rather than through
// S.
bool PaintStockCursor(UINT id, int size, UiPixelImage* out, POINT* hot) {
  PixelCanvas c(size, size);
  int mid = size / 2;
  switch (id) {
    case 32512:    // IDC_ARROW
    case 32650:    // IDC_APPSTARTING
    case 32649: {  // IDC_HAND (drawn as the arrow)
      // The arrow's tip is at the origin, which is why its hot spot is (0, 0).
      POINT arrow[7] = {{0, 0}, {0, S(17, size)}, {S(4, size), S(13, size)}, {S(8, size), S(20, size)},
                        {S(10, size), S(19, size)}, {S(7, size), S(12, size)}, {S(12, size), S(12, size)}};
      c.FillPolygon(arrow, 7, kBlack);
      *hot = POINT{0, 0};
      break;
    }
    case 32513:  // IDC_IBEAM
      c.Line(mid, S(4, size), mid, S(27, size), kBlack);
      c.Line(mid - S(3, size), S(4, size), mid + S(3, size), S(4, size), kBlack);
      c.Line(mid - S(3, size), S(27, size), mid + S(3, size), S(27, size), kBlack);
      *hot = POINT{mid, mid};
      break;
    // The corners are listed top-left, top-right, bottom-left, bottom-right. The outline therefore
    // crosses itself at the centre, and the even-odd fill yields two triangles meeting point to
    // point.
    case 32514: {  // IDC_WAIT: an hourglass
      POINT glass[4] = {{S(8, size), S(2, size)}, {S(24, size), S(2, size)}, {S(8, size), S(30, size)},
                        {S(24, size), S(30, size)}};
      c.FillPolygon(glass, 4, kBlack);
      *hot = POINT{mid, mid};
      break;
    }
    case 32515:  // IDC_CROSS
      c.Line(mid, S(2, size), mid, S(30, size), kBlack);
      c.Line(S(2, size), mid, S(30, size), mid, kBlack);
      *hot = POINT{mid, mid};
      break;
    case 32516:  // IDC_UPARROW
      c.Line(mid, S(2, size), mid, S(30, size), kBlack, std::max(1, size / 16));
      c.Line(mid, S(2, size), mid - S(6, size), S(9, size), kBlack);
      c.Line(mid, S(2, size), mid + S(6, size), S(9, size), kBlack);
      *hot = POINT{mid, 0};
      break;
    case 32642:  // IDC_SIZENWSE
    case 32643:  // IDC_SIZENESW
    case 32644:  // IDC_SIZEWE
    case 32645:  // IDC_SIZENS
    case 32646:  // IDC_SIZEALL
      // The five sizing cursors share one case. IDC_SIZEALL draws the diagonal plus the horizontal
      // and vertical strokes; each of the others draws one stroke. All strokes are 2 pixels wide
      // whatever the size.
      if (id == 32642 || id == 32646) c.Line(S(4, size), S(4, size), S(28, size), S(28, size), kBlack, 2);
      if (id == 32643) c.Line(S(28, size), S(4, size), S(4, size), S(28, size), kBlack, 2);
      if (id == 32644 || id == 32646) c.Line(S(2, size), mid, S(30, size), mid, kBlack, 2);
      if (id == 32645 || id == 32646) c.Line(mid, S(2, size), mid, S(30, size), kBlack, 2);
      *hot = POINT{mid, mid};
      break;
    case 32648:  // IDC_NO
      c.FillEllipse(S(4, size), S(4, size), S(28, size), S(28, size), 0xFFD00000u);
      // The inner disc is painted with 0, which clears it back to transparent and leaves a red
      // ring.
      c.FillEllipse(S(8, size), S(8, size), S(24, size), S(24, size), 0);
      c.Line(S(9, size), S(9, size), S(23, size), S(23, size), 0xFFD00000u, std::max(1, size / 10));
      *hot = POINT{mid, mid};
      break;
    default:
      return false;
  }
  *out = c.Take();
  return true;
}

}  // namespace user
