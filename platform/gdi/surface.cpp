/*
 * Converts between colours and the values stored in a Surface's pixels, and sizes DIB rows. Values
 * of 24 and 32-bit surfaces hold the colour with blue in the low byte, palette surfaces take the
 * nearest table entry, and monochrome bitmaps take black or white.
 */
#include "platform/gdi/surface.h"

namespace gdi {

uint64_t DibRowBytes(int64_t width, int bpp) {
  if (width < 0 || bpp <= 0) return 0;
  uint64_t bits = static_cast<uint64_t>(width) * static_cast<uint64_t>(bpp);
  // Rows are padded to a multiple of 32 bits: width 3 at 24 bpp is 72 bits, (72 + 31) / 32 = 3
  // words, 12 bytes.
  uint64_t bytes = (bits + 31) / 32 * 4;
  return bytes > kMaxPixelBytes ? 0 : bytes;
}

uint32_t NearestIndex(const RGBQUAD* table, int count, COLORREF c) {
  int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  uint32_t best = 0;
  // Starts above the largest possible distance, 3 * 255 * 255.
  int bestDist = 1 << 30;
  for (int i = 0; i < count; ++i) {
    int dr = table[i].rgbRed - r, dg = table[i].rgbGreen - g, db = table[i].rgbBlue - b;
    int d = dr * dr + dg * dg + db * db;
    // Strict less-than keeps the first of equal entries.
    if (d < bestDist) {
      bestDist = d;
      best = static_cast<uint32_t>(i);
      // An exact match cannot be beaten, so the scan stops.
      if (d == 0) break;
    }
  }
  return best;
}

uint32_t ColorToStored(const Surface& s, COLORREF c) {
  c &= 0xFFFFFF;
  // COLORREF keeps red in the low byte, so red and blue swap: RGB(10, 20, 30) is 0x1E140A and is
  // stored as 0x0A141E.
  if (s.bpp >= 24) return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  if (s.IsMono()) {
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    int dBlack = r * r + g * g + b * b;
    int dWhite = (255 - r) * (255 - r) + (255 - g) * (255 - g) + (255 - b) * (255 - b);
    // Ties go to black; RGB(128, 128, 128) gives dBlack 49152 and dWhite 48387, so white.
    return dWhite < dBlack ? 1 : 0;
  }
  if (s.table.empty()) return 0;
  return NearestIndex(s.table.data(), static_cast<int>(s.table.size()), c);
}

COLORREF StoredToColor(const Surface& s, uint32_t v) {
  if (s.bpp >= 24) return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  if (s.IsMono()) return v ? RGB(255, 255, 255) : 0;
  // An index past the table reads as black.
  if (v >= s.table.size()) return 0;
  const RGBQUAD& q = s.table[v];
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

}  // namespace gdi
