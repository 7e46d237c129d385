// Small BMP files for the compositing tests: written from pixel values,
// read back as pixel values (palette indices below 24 bits, 0xRRGGBB at 24).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawlib/bmp_files.h"
#include "drawlib/bmp_layout.h"
#include "drawlib/bmpimg/bmp_image.h"
#include "platform/kernel/tests/program_run.h"
#include "toolframe/mem_blocks.h"
#include "toolframe/tests/scratch_root.h"

namespace rastimgtest {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kRed = 0xFF0000, kGrey = 0xC8C8C8, kBlue = 0x0000FF;

// RGBQUAD stores blue, green, red and a reserved byte in that order, so the low byte of 0xRRGGBB
// goes first.
inline RGBQUAD Quad(uint32_t rgb) {
  return RGBQUAD{static_cast<BYTE>(rgb), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb >> 16), 0};
}

// rows[y][x], y from the bottom; values are indices below 24 bits.
inline void WriteBmp(const std::string& path, int bits, const std::vector<uint32_t>& palette,
                     const std::vector<std::vector<uint32_t>>& rows, int resolution = 0) {
  // The header is followed by a full 256-entry table, so a palette of any depth fits. BmpImg_Save
  // reads the pair as one BITMAPINFO.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[256];
  } info{};
  const int width = static_cast<int>(rows[0].size()), height = static_cast<int>(rows.size());
  info.h.biSize = 40;
  info.h.biWidth = width;
  info.h.biHeight = height;
  info.h.biPlanes = 1;
  info.h.biBitCount = static_cast<WORD>(bits);
  // Colours used equals the palette size, so an empty 24-bit palette writes zero.
  info.h.biClrUsed = static_cast<DWORD>(palette.size());
  info.h.biXPelsPerMeter = info.h.biYPelsPerMeter = resolution;
  for (size_t i = 0; i < palette.size(); ++i) info.colors[i] = Quad(palette[i]);
  const uint64_t row_bytes = Bmp_RowBytes64(width, bits);
  // The zeroed buffer matters: palette pixels are ORed in, and the row padding must stay zero.
  std::vector<uint8_t> px(row_bytes * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* row = px.data() + y * row_bytes;
      const uint32_t v = rows[y][x];
      if (bits == 24) {
        row[x * 3] = static_cast<uint8_t>(v);
        row[x * 3 + 1] = static_cast<uint8_t>(v >> 8);
        row[x * 3 + 2] = static_cast<uint8_t>(v >> 16);
      } else {
        // Pixels pack from the high bits. With 1 bit at x = 3, per is 8 and shift is 8 - 1 - 3 =
        // 4. Values wider than bits would spill into neighbouring pixels.
        const int per = 8 / bits, shift = 8 - bits - (x % per) * bits;
        row[x / per] = static_cast<uint8_t>(row[x / per] | (v << shift));
      }
    }
  ASSERT_EQ(BmpImg_Save(reinterpret_cast<BITMAPINFO*>(&info), px.data(), path.c_str()), 0) << path;
}

// Pixel values, rows from the bottom; the palette into *palette when given.
inline std::vector<std::vector<uint32_t>> ReadBmp(const std::string& path, std::vector<uint32_t>* palette = nullptr) {
  void* pixels = nullptr;
  BITMAPINFO* info = nullptr;
  EXPECT_EQ(Bmp_Load(path.c_str(), &pixels, &info), 0) << path;
  // A file that fails to load yields no rows, after the failed EXPECT.
  if (!info) return {};
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const uint64_t row_bytes = Bmp_RowBytes64(h.biWidth, h.biBitCount);
  std::vector<std::vector<uint32_t>> rows(static_cast<size_t>(h.biHeight), std::vector<uint32_t>(h.biWidth));
  for (int y = 0; y < h.biHeight; ++y)
    for (int x = 0; x < h.biWidth; ++x) {
      const uint8_t* row = static_cast<uint8_t*>(pixels) + y * row_bytes;
      // 24-bit pixels are stored blue first and reassembled as 0xRRGGBB; lower depths are read
      // back as indices.
      rows[y][x] = h.biBitCount == 24 ? row[x * 3] | row[x * 3 + 1] << 8 | row[x * 3 + 2] << 16
                                      : static_cast<uint32_t>(Bmp_PaletteIndex(row, x, h.biBitCount));
    }
  if (palette) {
    palette->clear();
    // The number of entries read back follows Dib_ColorCount on the loaded header, not the file's
    // table size.
    for (int i = 0; i < Dib_ColorCount(&h); ++i) {
      const RGBQUAD& q = info->bmiColors[i];
      palette->push_back(q.rgbBlue | q.rgbGreen << 8 | q.rgbRed << 16);
    }
  }
  Mem_Free(pixels);
  Mem_Free(info);
  return rows;
}

class RastImgFiles : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return root_.dir() + "/" + name; }
  static std::string Bytes(const std::string& path) { return progrun::ReadFile(path); }
  // One scratch folder per test; Path puts every file in it, so the same names are reused within a
  // test.
  tftest::ScratchRoot root_{"vek-rastimg-test"};
};

}  // namespace rastimgtest
