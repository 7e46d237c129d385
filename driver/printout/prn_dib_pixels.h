// Pixel access shared by the raster conversions: a pixel value is a
// palette index (1, 4, 8 bits) or blue | green << 8 | red << 16 (24 bits).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi_types.h"

namespace dibpx {

inline bool Depth(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24; }

inline size_t RowBytes(int width, int bits) { return (size_t(bits) * size_t(width) + 31) / 32 * 4; }

inline int PaletteEntries(const BITMAPINFOHEADER& h) {
  if (h.biBitCount > 8) return 0;
  int full = 1 << h.biBitCount;
  return h.biClrUsed && int(h.biClrUsed) < full ? int(h.biClrUsed) : full;
}

// The header with its palette as stored.
inline size_t InfoBytes(const BITMAPINFOHEADER& h) { return 40 + 4 * size_t(PaletteEntries(h)); }
// A header of our own making: the full palette.
inline size_t HeaderBytes(int bits) { return 40 + (bits <= 8 ? 4 * (size_t(1) << bits) : 0); }

inline uint32_t Get(const uint8_t* row, int x, int bits) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    case 8: return row[x];
    default: {
      const uint8_t* p = row + size_t(x) * 3;
      return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
  }
}

inline void Put(uint8_t* row, int x, int bits, uint32_t v) {
  switch (bits) {
    case 1: {
      uint8_t mask = uint8_t(0x80 >> (x & 7));
      row[x >> 3] = v ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask);
      break;
    }
    case 4: {
      int shift = (x & 1) ? 0 : 4;
      row[x >> 1] = uint8_t((row[x >> 1] & ~(15 << shift)) | ((v & 15) << shift));
      break;
    }
    case 8: row[x] = uint8_t(v); break;
    default: {
      uint8_t* p = row + size_t(x) * 3;
      p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16);
    }
  }
}

// The colour of a pixel value as red, green, blue (an index past the
// palette is black).
inline void Colour(const BITMAPINFO& info, uint32_t v, int* r, int* g, int* b) {
  const BITMAPINFOHEADER& h = info.bmiHeader;
  if (h.biBitCount == 24) {
    *b = int(v & 255), *g = int((v >> 8) & 255), *r = int((v >> 16) & 255);
    return;
  }
  if (int(v) >= PaletteEntries(h)) {
    *r = *g = *b = 0;
    return;
  }
  const RGBQUAD& q = info.bmiColors[v];
  *r = q.rgbRed, *g = q.rgbGreen, *b = q.rgbBlue;
}

}  // namespace dibpx
