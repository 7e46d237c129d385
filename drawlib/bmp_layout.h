// Where the parts of a BMP file lie, checked against the file's size. Every
// loader goes through this one check, so a hostile or truncated file is
// refused before any pixel is read.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi_types.h"

struct BmpLayout {
  int kind = 0;                  // Bmp_QueryHeaderKind's kinds
  BITMAPINFOHEADER header{};     // widened to 40 bytes, height positive
  std::vector<RGBQUAD> palette;  // reserved bytes 0 for OS/2 1.x triples
  uint64_t pixelOffset = 0;      // first row in the file
  uint64_t fileRowBytes = 0;
  uint64_t imageBytes = 0;       // fileRowBytes x height
  bool topDown = false;          // rows stored top row first
  // File offset of image row y (0 is the bottom row).
  uint64_t RowOffset(int64_t y) const {
    int64_t stored = topDown ? header.biHeight - 1 - y : y;
    return pixelOffset + static_cast<uint64_t>(stored) * fileRowBytes;
  }
};

// The largest pixel block a DIB may have.
constexpr uint64_t kDibMaxBytes = 0xFFFFFFFFull;

// Bytes of one padded row, 0 when width or bit count make no sense.
uint64_t Bmp_RowBytes64(int64_t width, int bits);

// The palette index of pixel x of a 1-, 4- or 8-bit row (leftmost pixel in
// the high bits).
inline int Bmp_PaletteIndex(const uint8_t* row, uint64_t x, int bits) {
  const uint64_t perByte = 8 / static_cast<uint64_t>(bits);
  return row[x / perByte] >> (8 - bits - static_cast<int>(x % perByte) * bits) & ((1 << bits) - 1);
}
// Stores a palette index as pixel x of such a row, its neighbours kept.
inline void Bmp_SetPaletteIndex(uint8_t* row, uint64_t x, int bits, int value) {
  const uint64_t perByte = 8 / static_cast<uint64_t>(bits);
  const int shift = 8 - bits - static_cast<int>(x % perByte) * bits;
  const int mask = ((1 << bits) - 1) << shift;
  uint8_t& b = row[x / perByte];
  b = static_cast<uint8_t>((b & ~mask) | ((value << shift) & mask));
}

// A new zeroed info block (global, at least sizeof(BITMAPINFO) bytes)
// holding the header and the first count palette entries; null without
// memory.
BITMAPINFO* Dib_NewInfoBlock(const BITMAPINFOHEADER& header, const RGBQUAD* palette, int count);

// 0 with the layout; kBmpNotBmp / kBmpOtherSize for those kinds; -9005 for
// a file whose header, palette or rows do not fit it, a width below 1, a
// height of 0, a depth other than 1, 4, 8, 24 or 32 bits or compressed rows.
int Bmp_ParseLayout(const uint8_t* data, uint64_t size, BmpLayout* out);
// The same from the file's first bytes (`have` of them: at least
// kBmpHeadBytes, or the whole file) and its size: the headers and palette
// come from the bytes, the rows are checked against the size.
constexpr uint64_t kBmpHeadBytes = 14 + 64 + 256 * 4;
int Bmp_ParseLayoutStart(const uint8_t* start, uint64_t have, uint64_t file_size, BmpLayout* out);
