// BMP files built byte by byte for tests, in the three header forms, with
// any field open to tampering.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// The defaults describe a 4x3, 8-bit file with a 40-byte header; colorsUsed 0 means a full
// palette.
struct BmpSpec {
  int width = 4;
  int height = 3;  // negative: top-down
  int bits = 8;
  int headerSize = 40;  // 40, 12 (OS/2 1.x) or 64 (OS/2 2.x)
  uint32_t colorsUsed = 0;
  uint32_t compression = 0;
  int planes = 1;
};

inline void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// Rows are padded to four bytes: width 13 at 1 bit gives (13 + 31) / 32 * 4 = 4.
inline uint32_t TestRowBytes(int width, int bits) { return (static_cast<uint32_t>(width) * bits + 31) / 32 * 4; }

// Pixel value of stored row r (file order), column x: a recognisable pattern.
inline int TestPixel(int r, int x, int bits) {
  // Masked to the depth so it fits a palette index; 24 and 32 bits keep the low byte.
  int v = (r * 7 + x * 3 + 1);
  return bits >= 24 ? v & 0xFF : v & ((1 << bits) - 1);
}
// Palette entry i: blue i, green 255 - i, red i * 3.
inline std::vector<uint8_t> TestEntry(int i, int bytes) {
  std::vector<uint8_t> e{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3)};
  if (bytes == 4) e.push_back(0x77);  // a reserved byte the loader must clear
  return e;
}

inline std::vector<uint8_t> BuildBmp(const BmpSpec& s) {
  int rows = s.height < 0 ? -s.height : s.height;
  // Depths up to 8 carry colorsUsed entries when it is nonzero. The exception is 12-byte headers,
  // which always get the full 2^bits table of 3-byte entries.
  int entries = s.bits <= 8 ? (s.colorsUsed && s.headerSize != 12 ? s.colorsUsed : 1 << s.bits) : 0;
  int entryBytes = s.headerSize == 12 ? 3 : 4;
  uint32_t rowBytes = TestRowBytes(s.width, s.bits);
  // Default spec: the palette sits at 54, the pixels at 54 + 256 * 4 = 1078, and the file is 1078
  // + 4 * 3 = 1090 bytes.
  size_t palStart = 14 + s.headerSize;
  size_t off = palStart + entries * entryBytes;
  std::vector<uint8_t> b(off + static_cast<size_t>(rowBytes) * rows);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, static_cast<uint32_t>(off));
  Put32(b, 14, s.headerSize);
  // Fields left unset, including the extra bytes of a 64-byte header, stay zero from the buffer's
  // initialisation.
  if (s.headerSize == 12) {
    Put16(b, 18, s.width);
    Put16(b, 20, s.height);
    Put16(b, 22, s.planes);
    Put16(b, 24, s.bits);
  } else {
    Put32(b, 18, s.width);
    Put32(b, 22, s.height);
    Put16(b, 26, s.planes);
    Put16(b, 28, s.bits);
    Put32(b, 30, s.compression);
    Put32(b, 46, s.colorsUsed);
  }
  for (int i = 0; i < entries; ++i) {
    auto e = TestEntry(i, entryBytes);
    std::copy(e.begin(), e.end(), b.begin() + palStart + i * entryBytes);
  }
  for (int r = 0; r < rows; ++r) {
    uint8_t* row = b.data() + off + static_cast<size_t>(r) * rowBytes;
    for (int x = 0; x < s.width; ++x) {
      int v = TestPixel(r, x, s.bits);
      if (s.bits == 24) {
        row[x * 3] = v;
        row[x * 3 + 1] = v ^ 0x55;
        row[x * 3 + 2] = v ^ 0xAA;
      } else if (s.bits == 32) {
        for (int k = 0; k < 4; ++k) row[x * 4 + k] = v + k;
      } else {
        // Packs the most significant bits first: at 4 bits, column 1 lands in the low nibble of
        // byte 0. The |= relies on the zeroed buffer.
        int perByte = 8 / s.bits;
        row[x / perByte] |= v << (8 - s.bits - (x % perByte) * s.bits);
      }
    }
  }
  return b;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}
