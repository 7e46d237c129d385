// One small picture in the BMP forms scanners and older programs leave:
// plain 8-bit rows; 8-bit rows behind a colour table longer than the depth
// can index (a used-colours count of 300); 4-bit rows, plain and run-length
// encoded (RLE4, with runs, literal runs and a move). Every form shows the
// same 8 x 6 pixels in white, red and blue, so a reader or a page is checked
// by comparing its pixels with the plain form's.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace bmpforms {

enum class Form { Plain8, LongTable8, Plain4, Rle4 };

constexpr int kWidth = 8, kHeight = 6;
constexpr uint32_t kColours[3] = {0xFFFFFF, 0xFF0000, 0x0000FF};  // 0xRRGGBB by index
// Palette indexes, top row first.
constexpr uint8_t kPixels[kHeight][kWidth] = {
    {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 2, 2, 2, 2, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
    {2, 0, 1, 0, 2, 0, 1, 0}, {2, 2, 2, 2, 1, 1, 1, 1}, {0, 1, 2, 0, 1, 2, 0, 1},
};

// The colour of pixel (x, y), top row first.
inline uint32_t ColourAt(int x, int y) { return kColours[kPixels[y][x]]; }

inline std::vector<uint8_t> Bytes(Form form, int32_t ppm = 1000) {
  const bool four = form == Form::Plain4 || form == Form::Rle4;
  const uint32_t table = form == Form::LongTable8 ? 300 : 3;
  std::vector<uint8_t> rows;
  if (form == Form::Rle4) {
    // Bottom row first: literal, two runs, literal, a move up one row (the
    // white row: what a move skips is index 0), three runs, one run, end.
    rows = {0, 8, 0x01, 0x20, 0x12, 0x01, 0, 0,          // 0 1 2 0 1 2 0 1
            4, 0x22, 4, 0x11, 0, 0,                      // 2 2 2 2 1 1 1 1
            0, 8, 0x20, 0x10, 0x20, 0x10, 0, 0,          // 2 0 1 0 2 0 1 0
            0, 2, 0, 1,                                  // the white row
            2, 0x11, 4, 0x22, 2, 0x00, 0, 0,             // 1 1 2 2 2 2 0 0
            8, 0x11, 0, 0, 0, 1};                        // red, end
  } else {
    const int row_bytes = four ? 4 : 8;
    for (int y = kHeight - 1; y >= 0; --y)
      for (int i = 0; i < row_bytes; ++i)
        rows.push_back(four ? uint8_t(kPixels[y][2 * i] << 4 | kPixels[y][2 * i + 1]) : kPixels[y][i]);
  }
  const uint32_t offset = 54 + 4 * table;
  std::vector<uint8_t> b(offset, 0);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put(2, offset + uint32_t(rows.size()), 4);
  put(10, offset, 4);
  put(14, 40, 4);
  put(18, kWidth, 4);
  put(22, kHeight, 4);
  put(26, 1, 2);
  put(28, four ? 4 : 8, 2);
  put(30, form == Form::Rle4 ? 2 : 0, 4);
  put(34, uint32_t(rows.size()), 4);
  put(38, uint32_t(ppm), 4);
  put(42, uint32_t(ppm), 4);
  put(46, table, 4);
  // Entries past the picture's three are green: drawn, they would show.
  for (uint32_t i = 0; i < table; ++i) put(54 + 4 * i, i < 3 ? kColours[i] : 0x00FF00, 3);
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

inline bool Write(const std::string& path, Form form, int32_t ppm = 1000) {
  const std::vector<uint8_t> b = Bytes(form, ppm);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  return bool(out);
}

}  // namespace bmpforms
