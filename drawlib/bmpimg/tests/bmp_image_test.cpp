/*
 * Checks BmpImg_To24Bit on small two-row images. Palette rows of 1, 4 and 8 bits must become
 * padded 24-bit rows of the MakeInfo palette colours, with the header rewritten. A 24-bit image
 * must be kept as it is, and bad depths, a zero width and a null header must return -9150.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "drawlib/bmpimg/bmp_image.h"
#include "drawlib/bmpimg/tests/bmp_test_images.h"
#include "drawlib/global_mem.h"
#include "toolframe/mem_blocks.h"

namespace {
using bmpimgtest::Block;
using bmpimgtest::Info;
using bmpimgtest::MakeInfo;

// One palette image. An index at or above a nonzero used count is expected as black: 0x25 at 4
// bits holds indices 2 and 5, and 5 is past a used count of 3.
struct ExpandCase {
  int bits, width, used;
  std::vector<uint8_t> row;   // one stored row (padded)
  std::vector<int> indices;   // expected palette index per pixel, -1 black
};

TEST(BmpImgTest, PaletteImagesExpandTo24Bits) {
  const ExpandCase cases[] = {
      {1, 10, 0, {0xA5, 0x40, 0, 0}, {1, 0, 1, 0, 0, 1, 0, 1, 0, 1}},
      {4, 5, 0, {0x1F, 0x20, 0x30, 0, }, {1, 15, 2, 0, 3}},
      {4, 3, 3, {0x25, 0x10, 0, 0}, {2, -1, 1}},  // index 5 beyond a 3-colour palette
      {8, 3, 200, {0, 199, 200, 0}, {0, 199, -1}},
  };
  for (const ExpandCase& c : cases) {
    SCOPED_TRACE(c.bits);
    Info info = MakeInfo(c.width, 2, c.bits, c.used);
    std::vector<uint8_t> px = c.row;
    // The row is stored twice, so both rows of the height-2 image are checked against the same
    // indices.
    px.insert(px.end(), c.row.begin(), c.row.end());
    void* bits = Block(px);
    ASSERT_EQ(BmpImg_To24Bit(reinterpret_cast<BITMAPINFO*>(&info), &bits), 0);
    EXPECT_EQ(info.h.biBitCount, 24);
    EXPECT_EQ(info.h.biClrUsed, 0u);
    // 24-bit rows pad to a multiple of 4 bytes: width 10 gives (240 + 31) / 32 * 4 = 32 bytes for
    // 30 bytes of pixels.
    uint32_t rowBytes = (c.width * 24 + 31) / 32 * 4;
    EXPECT_EQ(info.h.biSizeImage, rowBytes * 2);
    const auto* out = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < c.width; ++x) {
        const uint8_t* p = out + y * rowBytes + x * 3;
        int i = c.indices[x];
        RGBQUAD want = i < 0 ? RGBQUAD{0, 0, 0, 0} : MakeInfo(1, 1, 8, 0).colors[i];
        ASSERT_EQ(p[0], want.rgbBlue) << x;
        ASSERT_EQ(p[1], want.rgbGreen) << x;
        ASSERT_EQ(p[2], want.rgbRed) << x;
      }
    Mem_Free(bits);
  }
}

TEST(BmpImgTest, OtherDepthsAndBadHeaders) {
  Info info = MakeInfo(2, 2, 24, 0);
  void* bits = Block(std::vector<uint8_t>(16, 9));
  void* before = bits;
  EXPECT_EQ(BmpImg_To24Bit(reinterpret_cast<BITMAPINFO*>(&info), &bits), 0);
  // A 24-bit image succeeds without replacing the pixel block.
  EXPECT_EQ(bits, before);
  for (int depth : {2, 16}) {
    info.h.biBitCount = static_cast<WORD>(depth);
    EXPECT_EQ(BmpImg_To24Bit(reinterpret_cast<BITMAPINFO*>(&info), &bits), -9150);
  }
  info.h.biBitCount = 8;
  info.h.biWidth = 0;
  EXPECT_EQ(BmpImg_To24Bit(reinterpret_cast<BITMAPINFO*>(&info), &bits), -9150);
  info.h.biWidth = 2;
  info.h.biHeight = -2;  // top-down rows are counted by the height's size
  EXPECT_EQ(BmpImg_To24Bit(reinterpret_cast<BITMAPINFO*>(&info), &bits), 0);
  // Width 2 at 24 bits pads 6 bytes to 8, and two rows give 16.
  EXPECT_EQ(info.h.biSizeImage, 16u);
  EXPECT_EQ(BmpImg_To24Bit(nullptr, &bits), -9150);
  Mem_Free(bits);
}
}  // namespace
