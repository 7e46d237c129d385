// The preview's BMP reader: sizes, the nearest-pixel choice, palettes and
// the files it refuses.
#include "tools/yoshi/dib_scaled.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "toolframe/mem_blocks.h"

namespace {

// The colour of source pixel (x, y) (y counted from the bottom), so every
// pixel of a result tells which source pixel it came from.
uint32_t Code(int x, int y) { return uint32_t(x & 0xFFF) | uint32_t(y & 0xFFF) << 12; }

// Describes a test image; Encode turns it into file bytes. index is only called for 1- and 8-bit
// images.
struct Bmp {
  int width = 0, height = 0, bits = 24;
  bool top_down = false;
  std::vector<uint32_t> palette;           // 1- and 8-bit
  std::function<int(int, int)> index;      // palette index of (x, y) for 1 and 8 bits
};

Bmp Plain(int width, int height) {
  Bmp b;
  b.width = width, b.height = height;
  return b;
}

// Writes a 54-byte header, the palette, then rows padded to 4 bytes. 24-bit pixels hold Code(x,
// y), so every result pixel can be traced back to its source.
std::vector<uint8_t> Encode(const Bmp& b) {
  const uint32_t row = uint32_t((b.bits * b.width + 31) / 32 * 4);
  const uint32_t colours = uint32_t(b.palette.size());
  const uint32_t offset = 54 + 4 * colours;
  std::vector<uint8_t> out(offset + size_t(row) * b.height, 0);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out[at + i] = uint8_t(v >> (8 * i));
  };
  out[0] = 'B', out[1] = 'M';
  put(2, uint32_t(out.size()), 4), put(10, offset, 4), put(14, 40, 4), put(18, uint32_t(b.width), 4);
  put(22, uint32_t(b.top_down ? -b.height : b.height), 4), put(26, 1, 2), put(28, uint32_t(b.bits), 2);
  // Offset 46 is colours-used, set to the palette size so that a short palette is declared as
  // such.
  put(38, 11811, 4), put(42, 11811, 4), put(46, colours, 4);
  for (uint32_t i = 0; i < colours; ++i) put(54 + 4 * i, b.palette[i], 4);
  for (int y = 0; y < b.height; ++y) {
    // y counts from the bottom. A top-down file stores that row at height - 1 - y, the mirror of
    // the reader's mapping.
    const size_t at = offset + size_t(b.top_down ? b.height - 1 - y : y) * row;
    for (int x = 0; x < b.width; ++x) {
      if (b.bits == 24) put(at + 3 * size_t(x), Code(x, y), 3);
      else if (b.bits == 8) out[at + x] = uint8_t(b.index(x, y));
      else if (b.index(x, y)) out[at + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
  return out;
}

class DibScaled : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a fresh directory, so the fixed file names of different tests do not clash.
    char tmpl[] = "/tmp/vek-dibscaled-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  std::string dir_;
};

struct Loaded {
  // -100 is none of the loader's answers, so a result left unset would show.
  int code = -100;
  BITMAPINFO* info = nullptr;
  void* pixels = nullptr;
  explicit Loaded(const std::string& path) { code = Dib_LoadScaledTo640(path.c_str(), &info, &pixels); }
  ~Loaded() {
    if (info) Mem_Free(info);
    if (pixels) Mem_Free(pixels);
  }
  // Recomputes the padded row size from the result's own header, as the reader lays it out.
  int Row() const { return (info->bmiHeader.biBitCount * info->bmiHeader.biWidth + 31) / 32 * 4; }
  const uint8_t* At(int y) const { return static_cast<const uint8_t*>(pixels) + size_t(y) * Row(); }
  uint32_t Pixel24(int x, int y) const {
    const uint8_t* p = At(y) + 3 * x;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  }
};

TEST_F(DibScaled, SizesAndTheNearestSourcePixel) {
  struct Case {
    int width, height;
    bool top_down;
    int want_width, want_height;
  };
  const Case cases[] = {
      {2000, 1000, false, 640, 320},  // the longer side to 640
      {1000, 2000, true, 320, 640},   // rows stored from the top
      {600, 400, false, 600, 400},    // small enough: kept
      {641, 3, false, 640, 3},        // one pixel over
      {3000, 1, false, 640, 1},       // a side never below 1 pixel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Bmp b;
    b.width = c.width, b.height = c.height, b.top_down = c.top_down;
    Loaded l(Write("T.BMP", Encode(b)));
    ASSERT_EQ(l.code, 0);
    const BITMAPINFOHEADER& h = l.info->bmiHeader;
    EXPECT_EQ(h.biWidth, c.want_width);
    EXPECT_EQ(h.biHeight, c.want_height);  // bottom-up
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biClrUsed, 0u);
    // For 1000 x 2000 this gives 320 / 1000 = 0.32, the same as 640 / 2000, so the width serves
    // for both cases.
    const double factor = double(c.want_width) / c.width;
    int wrong = 0;
    for (int y = 0; y < c.want_height; ++y)
      for (int x = 0; x < c.want_width; ++x) {
        // The same rounding and clamp as the reader, worked out independently of it.
        const int sx = std::min(int(std::lround(x / factor)), c.width - 1);
        const int sy = std::min(int(std::lround(y / factor)), c.height - 1);
        wrong += l.Pixel24(x, y) != Code(sx, sy);
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(DibScaled, PaletteImagesKeepTheirIndicesAndAFullPalette) {
  Bmp one;
  one.width = 1300, one.height = 20, one.bits = 1;
  one.palette = {0xFFFFFF, 0x0000FF};
  // The index alternates every two columns and flips with each row, so a wrong source row or
  // column changes the bit.
  one.index = [](int x, int y) { return (x / 2 + y) % 2; };
  Loaded l1(Write("ONE.BMP", Encode(one)));
  ASSERT_EQ(l1.code, 0);
  EXPECT_EQ(l1.info->bmiHeader.biWidth, 640);
  // 20 x 640 / 1300 = 9.85, which rounds to 10 rows.
  EXPECT_EQ(l1.info->bmiHeader.biHeight, 10);
  EXPECT_EQ(*reinterpret_cast<const uint32_t*>(&l1.info->bmiColors[1]), 0x0000FFu);
  const double f = 640.0 / 1300;
  int wrong = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 640; ++x) {
      const int bit = (l1.At(y)[x / 8] >> (7 - x % 8)) & 1;
      wrong += bit != one.index(std::min(int(std::lround(x / f)), 1299), std::min(int(std::lround(y / f)), 19));
    }
  EXPECT_EQ(wrong, 0);

  // Three colours used: the other 253 entries are there and black.
  Bmp eight;
  eight.width = 30, eight.height = 2, eight.bits = 8;
  eight.palette = {0x102030, 0x405060, 0x708090};
  eight.index = [](int x, int) { return x % 3; };
  Loaded l8(Write("EIGHT.BMP", Encode(eight)));
  ASSERT_EQ(l8.code, 0);
  EXPECT_EQ(l8.info->bmiHeader.biClrUsed, 0u);
  EXPECT_EQ(*reinterpret_cast<const uint32_t*>(&l8.info->bmiColors[2]), 0x708090u);
  EXPECT_EQ(*reinterpret_cast<const uint32_t*>(&l8.info->bmiColors[255]), 0u);
  // In row 1, column 29 has 29 % 3 = 2.
  EXPECT_EQ(l8.At(1)[29], 2);
}

TEST_F(DibScaled, RefusedFilesLeaveTheOutputsAlone) {
  std::vector<uint8_t> four_bytes = Encode(Plain(8, 8));
  // Offset 28 is the bit count.
  four_bytes[28] = 4;  // the header says 4 bits
  std::vector<uint8_t> cut = Encode(Plain(700, 700));
  // Half of a 700 x 700 file leaves most of the rows past its end, which the size check catches
  // before any pixel read.
  cut.resize(cut.size() / 2);
  std::vector<uint8_t> zero_wide = Encode(Plain(4, 4));
  // The width's low byte goes from 4 to 0, making the width 0.
  zero_wide[18] = 0;
  std::vector<uint8_t> rle = Encode(Plain(4, 4));
  // Offset 30 is compression, set to 1 here.
  rle[30] = 1;
  // 24 bits x 1,431,655,766 pixels is 2^32 + 4 bytes a row: a 4-byte row
  // counted in 32 bits. The file is 118 bytes long.
  std::vector<uint8_t> wrapped_row = Encode(Plain(1, 1));
  const uint32_t wide = 1431655766u;
  for (int i = 0; i < 4; ++i) wrapped_row[18 + i] = uint8_t(wide >> (8 * i));
  // 54 header bytes plus 64 more. A row size wrapped to 4 bytes would fit in the file, while the
  // true row size exceeds a single read.
  wrapped_row.resize(118, 0x7F);
  const std::pair<std::string, int> cases[] = {
      {Write("FOUR.BMP", four_bytes), kDibDepthRefused},
      {Write("CUT.BMP", cut), kDibUnusableFile},
      {Write("ZERO.BMP", zero_wide), kDibUnusableFile},
      {Write("RLE.BMP", rle), kDibUnusableFile},
      {Write("WRAPPED.BMP", wrapped_row), kDibUnusableFile},
      {Write("TEXT.BMP", {'h', 'e', 'l', 'l', 'o'}), kDibUnusableFile},
      {dir_ + "/MISSING.BMP", kDibUnusableFile},
  };
  for (const auto& [path, code] : cases) {
    SCOPED_TRACE(path);
    // These are marker values that are never dereferenced, only compared afterwards to show that
    // nothing was written.
    BITMAPINFO* info = reinterpret_cast<BITMAPINFO*>(0x10);
    void* pixels = reinterpret_cast<void*>(0x20);
    EXPECT_EQ(Dib_LoadScaledTo640(path.c_str(), &info, &pixels), code);
    EXPECT_EQ(info, reinterpret_cast<BITMAPINFO*>(0x10));
    EXPECT_EQ(pixels, reinterpret_cast<void*>(0x20));
  }
}

}  // namespace
