/*
 * Carries out raster conversions on a header block and a separate pixel block, both from
 * Mem_GlobalAllocZero. Each conversion reads pixels through the shared Get and Put and writes into
 * a freshly zeroed block. On success it frees the old pixel block, installs the new one and
 * rewrites width, height and biSizeImage in the header. The crop instead leaves its input alone
 * and returns two new blocks, after Dib_ClipToImage has ordered and clamped the rectangle. A
 * failure returns its negative code before anything is replaced.
 */
#include "driver/printout/prn_dib.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "driver/printout/prn_dib_pixels.h"
#include "drawlib/global_mem.h"
#include "toolframe/mem_blocks.h"

using namespace dibpx;

// The zeroed block leaves biCompression 0, biClrUsed 0 (read as the full palette) and every
// palette entry black until the caller fills it in. For 10 by 3 pixels at 1 bit, a row takes (10 +
// 31) / 32 × 4 = 4 bytes, so biSizeImage is 12 and the block is 40 + 8 = 48 bytes.
BITMAPINFO* Dib_CreateEmpty(int width, int height, int bits, int x_resolution, int y_resolution) {
  if (width < 1 || height < 1 || x_resolution < 0 || y_resolution < 0 || !Depth(bits)) return nullptr;
  size_t bytes = HeaderBytes(bits);
  auto* info = static_cast<BITMAPINFO*>(Mem_GlobalAllocZero(1, bytes));
  if (!info) return nullptr;
  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bits);
  h.biSizeImage = static_cast<DWORD>(RowBytes(width, bits) * size_t(height));
  h.biXPelsPerMeter = x_resolution;
  h.biYPelsPerMeter = y_resolution;
  return info;
}

namespace {

enum class Turn { Quarter, Half, ThreeQuarters };

// Walks every source pixel once and puts it at its turned place in the new block, so the depth
// never changes and the palette in the header stays valid. For a 3-wide, 2-high image a quarter
// turn gives 2 by 3: pixel (0, 0) goes to (1, 0) and pixel (2, 1) goes to (0, 2).
int Rotate(BITMAPINFO* header, void** pixels, Turn turn) {
  if (!header || !pixels || !*pixels) return -9686;
  BITMAPINFOHEADER& h = header->bmiHeader;
  int bits = h.biBitCount;
  if (bits == 0 || bits > 24 || !Depth(bits)) return -9021;
  int w = h.biWidth, ht = h.biHeight;
  if (w < 1 || ht < 1) return -9686;
  // A half turn keeps the sides; the other two turns swap them.
  int nw = turn == Turn::Half ? w : ht, nh = turn == Turn::Half ? ht : w;
  size_t in_row = RowBytes(w, bits), out_row = RowBytes(nw, bits);
  auto* out = static_cast<uint8_t*>(Mem_GlobalAllocZero(out_row, size_t(nh)));
  if (!out) return -9018;
  const auto* in = static_cast<const uint8_t*>(*pixels);
  for (int y = 0; y < ht; ++y) {
    const uint8_t* row = in + in_row * size_t(y);
    for (int x = 0; x < w; ++x) {
      int tx, ty;
      switch (turn) {
        case Turn::Quarter: tx = ht - 1 - y, ty = x; break;
        case Turn::Half: tx = w - 1 - x, ty = ht - 1 - y; break;
        default: tx = y, ty = w - 1 - x; break;
      }
      Put(out + out_row * size_t(ty), tx, bits, Get(row, x, bits));
    }
  }
  Mem_Free(*pixels);
  *pixels = out;
  h.biWidth = nw, h.biHeight = nh;
  h.biSizeImage = static_cast<DWORD>(out_row * size_t(nh));
  return 0;
}

}  // namespace

int Dib_Rotate90(BITMAPINFO* header, void** pixels) { return Rotate(header, pixels, Turn::Quarter); }
int Dib_Rotate180(BITMAPINFO* header, void** pixels) { return Rotate(header, pixels, Turn::Half); }
int Dib_Rotate270(BITMAPINFO* header, void** pixels) { return Rotate(header, pixels, Turn::ThreeQuarters); }

int Dib_ScaleNearest(BITMAPINFO* header, void** pixels, double fx, double fy) {
  if (!header || !pixels || !*pixels) return -9182;
  // This near-identity test runs before any other check, so it returns 0 even for a header whose
  // depth or size would otherwise be refused.
  if (std::fabs(fx - 1) < 0.00001 && std::fabs(fy - 1) < 0.00001) return 0;
  BITMAPINFOHEADER& h = header->bmiHeader;
  int bits = h.biBitCount;
  if (!Depth(bits)) return -9184;
  int w = h.biWidth, ht = h.biHeight;
  if (w < 1 || ht < 1 || !std::isfinite(fx) || !std::isfinite(fy)) return -9182;
  double nwd = std::round(w * fx), nhd = std::round(ht * fy);
  // The rounded sides must lie in 1..1e6; larger ones also give -9182, which keeps the int casts
  // and block sizes bounded.
  if (nwd < 1 || nhd < 1 || nwd > 1e6 || nhd > 1e6) return -9182;
  int nw = int(nwd), nh = int(nhd);
  // Each target pixel takes the source pixel its index falls on at the
  // ratio of the sizes, never past the last one.
  double rx = (nw + fx - 1) / w, ry = (nh + fy - 1) / ht;
  size_t in_row = RowBytes(w, bits), out_row = RowBytes(nw, bits);
  auto* out = static_cast<uint8_t*>(Mem_GlobalAllocZero(out_row, size_t(nh)));
  if (!out) return -9183;
  const auto* in = static_cast<const uint8_t*>(*pixels);
  for (int ty = 0; ty < nh; ++ty) {
    // With w 4 and fx 2, nw is 8 and rx is 9 / 4 = 2.25, so target columns 0..7 round to source
    // columns 0, 0, 1, 1, 2, 2, 3, 3. The min stops an index rounded past the last row or column.
    int sy = std::min(int(std::lround(ty / ry)), ht - 1);
    const uint8_t* row = in + in_row * size_t(sy);
    uint8_t* target = out + out_row * size_t(ty);
    for (int tx = 0; tx < nw; ++tx) Put(target, tx, bits, Get(row, std::min(int(std::lround(tx / rx)), w - 1), bits));
  }
  Mem_Free(*pixels);
  *pixels = out;
  h.biWidth = nw, h.biHeight = nh;
  h.biSizeImage = static_cast<DWORD>(out_row * size_t(nh));
  return 0;
}

// For a 4 by 6 image, corners (5, -3) and (-2, 8) are ordered into (-2, -3) and (5, 8), then
// clamped to (0, 0) and (3, 5). A rectangle that overlaps the image in a single pixel still
// passes.
int Dib_ClipToImage(int width, int height, const BmpPoint* start, const BmpPoint* end, BmpPoint* out_start,
                    BmpPoint* out_end) {
  if (!start || !end || !out_start || !out_end || width < 1 || height < 1) return -9309;
  int sx = std::min(start->x, end->x), ex = std::max(start->x, end->x);
  int sy = std::min(start->y, end->y), ey = std::max(start->y, end->y);
  if (ex < 0 || ey < 0 || sx > width - 1 || sy > height - 1) return -9309;
  *out_start = {std::max(sx, 0), std::max(sy, 0)};
  *out_end = {std::min(ex, width - 1), std::min(ey, height - 1)};
  return 0;
}

int Dib_CropCopy(const BITMAPINFO* header, const void* pixels, const BmpPoint* start, const BmpPoint* end,
                 BITMAPINFO** out_header, void** out_pixels) {
  if (!header || !pixels || !start || !end || !out_header || !out_pixels) return -9394;
  const BITMAPINFOHEADER& h = header->bmiHeader;
  int bits = h.biBitCount;
  if (!Depth(bits) || h.biWidth < 1 || h.biHeight < 1) return -9395;
  BmpPoint s{}, e{};
  if (Dib_ClipToImage(h.biWidth, h.biHeight, start, end, &s, &e) != 0) return -9394;
  int nw = e.x - s.x + 1, nh = e.y - s.y + 1;
  // The copied header keeps the stored palette (InfoBytes), so the cropped pixel values keep their
  // colours.
  size_t info_bytes = InfoBytes(h), in_row = RowBytes(h.biWidth, bits), out_row = RowBytes(nw, bits);
  auto* info = static_cast<BITMAPINFO*>(Mem_GlobalAllocZero(1, info_bytes));
  auto* out = static_cast<uint8_t*>(Mem_GlobalAllocZero(out_row, size_t(nh)));
  if (!info || !out) {
    Mem_Free(info);
    Mem_Free(out);
    return -9395;
  }
  std::memcpy(info, header, info_bytes);
  info->bmiHeader.biWidth = nw, info->bmiHeader.biHeight = nh;
  info->bmiHeader.biSizeImage = static_cast<DWORD>(out_row * size_t(nh));
  const auto* in = static_cast<const uint8_t*>(pixels);
  for (int y = 0; y < nh; ++y) {
    // Rows are stored bottom-up, so s.y counts from the image's bottom row.
    const uint8_t* row = in + in_row * size_t(s.y + y);
    uint8_t* target = out + out_row * size_t(y);
    // At whole-byte depths each row is copied with one memcpy. At 1 and 4 bits the start column
    // can fall inside a byte, so pixels are moved one at a time to realign them.
    if (bits % 8 == 0) {
      std::memcpy(target, row + size_t(s.x) * (bits / 8), size_t(nw) * (bits / 8));
    } else {
      for (int x = 0; x < nw; ++x) Put(target, x, bits, Get(row, s.x + x, bits));
    }
  }
  *out_header = info;
  *out_pixels = out;
  return 0;
}
