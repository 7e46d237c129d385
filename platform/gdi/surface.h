// Pixel memory every raster backend draws on: a DIB (1, 4, 8, 24 or 32 bits,
// either row order) or a device-dependent bitmap kept in the same layout.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi_types.h"

namespace gdi {

struct Surface {
  int width = 0;
  int height = 0;
  int bpp = 0;
  size_t stride = 0;          // bytes per stored row, a multiple of 4
  uint8_t* bits = nullptr;    // first stored row (the bottom one when !topDown)
  bool topDown = true;
  // A table gives the colours of palette pixels. A 1-bit surface without
  // one is a monochrome bitmap: 0 black, 1 white, blits use the DC colours.
  bool hasTable = false;
  std::vector<RGBQUAD> table;

  uint8_t* Row(int y) const {
    return topDown ? bits + static_cast<size_t>(y) * stride
                   : bits + static_cast<size_t>(height - 1 - y) * stride;
  }
  bool IsMono() const { return bpp == 1 && !hasTable; }
  bool IsPalette() const { return bpp <= 8; }
};

// Row bytes of a DIB row, 0 when it would pass the size cap.
uint64_t DibRowBytes(int64_t width, int bpp);
// The cap on one pixel block: 4 GiB - 1.
constexpr uint64_t kMaxPixelBytes = 0xFFFFFFFFull;

// Stored value <-> colour. A palette surface takes the nearest entry
// (squared RGB distance, the first of equals); a monochrome bitmap the
// nearer of black and white.
uint32_t ColorToStored(const Surface& s, COLORREF c);
COLORREF StoredToColor(const Surface& s, uint32_t v);
uint32_t NearestIndex(const RGBQUAD* table, int count, COLORREF c);

inline uint32_t GetStored(const Surface& s, int x, int y) {
  const uint8_t* r = s.Row(y);
  switch (s.bpp) {
    case 1: return (r[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (r[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 8: return r[x];
    case 24: return r[3 * x] | (r[3 * x + 1] << 8) | (static_cast<uint32_t>(r[3 * x + 2]) << 16);
    default: {
      const uint8_t* p = r + 4 * static_cast<size_t>(x);
      return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
  }
}

inline void SetStored(const Surface& s, int x, int y, uint32_t v) {
  uint8_t* r = s.Row(y);
  switch (s.bpp) {
    case 1: {
      uint8_t m = static_cast<uint8_t>(0x80 >> (x & 7));
      r[x >> 3] = static_cast<uint8_t>((v & 1) ? (r[x >> 3] | m) : (r[x >> 3] & ~m));
      break;
    }
    case 4: {
      uint8_t& b = r[x >> 1];
      b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (v & 0xF))
                  : static_cast<uint8_t>((b & 0x0F) | ((v & 0xF) << 4));
      break;
    }
    case 8: r[x] = static_cast<uint8_t>(v); break;
    case 24:
      r[3 * x] = static_cast<uint8_t>(v);
      r[3 * x + 1] = static_cast<uint8_t>(v >> 8);
      r[3 * x + 2] = static_cast<uint8_t>(v >> 16);
      break;
    default: {
      uint8_t* p = r + 4 * static_cast<size_t>(x);
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
      p[2] = static_cast<uint8_t>(v >> 16);
      p[3] = static_cast<uint8_t>(v >> 24);
    }
  }
}

}  // namespace gdi
