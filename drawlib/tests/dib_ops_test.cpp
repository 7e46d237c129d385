/*
 * Exercises the DIB helpers: palette darkness and sorting, rectangle clipping, scaling a DIB held
 * in global blocks, and loading a rectangle of a BMP file either whole or reduced. Dib_Scale takes
 * the addresses of the info and pixel pointers and can replace both, so each test frees them only
 * after its last call. The fixture writes BMPs built from a BmpSpec into a fresh mkdtemp
 * directory, which TearDown removes.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "drawlib/bmp_files.h"
#include "drawlib/dib_ops.h"
#include "drawlib/global_mem.h"
#include "drawlib/tests/bmp_builder.h"
#include "toolframe/mem_blocks.h"

namespace {
class DibOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek-dibops-test-XXXXXX";
    // mkdtemp fills in the X's of pattern and returns it, and the path is copied into dir_ before
    // pattern goes out of scope.
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const BmpSpec& s) {
    std::string p = dir_ + "/a.bmp";
    WriteBytes(p, BuildBmp(s));
    return p;
  }
  std::string dir_;
};

// A DIB in global blocks: info with palette and zeroed pixels.
void MakeDib(int width, int height, int bits, const std::vector<RGBQUAD>& palette, BITMAPINFO** info, void** px) {
  *info = static_cast<BITMAPINFO*>(Mem_GlobalAllocZero(1, 40 + 4 * 256));
  // The info block has room for a 40-byte header plus 256 palette entries, so any palette of up to
  // 256 colours fits in bmiColors.
  BITMAPINFOHEADER& h = (*info)->bmiHeader;
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bits);
  h.biClrUsed = static_cast<DWORD>(palette.size());
  h.biXPelsPerMeter = 3780;
  for (size_t i = 0; i < palette.size(); ++i) (*info)->bmiColors[i] = palette[i];
  // biSizeImage comes from Dib_ImageSize, so the zeroed pixel block matches the row padding the
  // DIB functions use.
  h.biSizeImage = static_cast<DWORD>(Dib_ImageSize(&h));
  *px = Mem_GlobalAllocZero(1, h.biSizeImage);
}

TEST(DibPaletteTest, DarknessAndSorting) {
  EXPECT_EQ(Dib_Darkness(255, 255, 255), 0);
  EXPECT_EQ(Dib_Darkness(0, 0, 0), 100);
  EXPECT_EQ(Dib_Darkness(128, 128, 128), 50);
  EXPECT_EQ(Dib_Darkness(255, 0, 0), 70);
  RGBQUAD pal[3] = {{255, 255, 255, 0}, {0, 0, 0, 0}, {128, 128, 128, 0}};
  // Flag 1 sorts the darkest first (black, grey, white) and flag 0 the lightest first. A null
  // palette fails, and an empty one is accepted.
  ASSERT_EQ(Dib_SortPalette(pal, 3, 1), 0);
  EXPECT_EQ(pal[0].rgbRed, 0);
  EXPECT_EQ(pal[1].rgbRed, 128);
  EXPECT_EQ(pal[2].rgbRed, 255);
  ASSERT_EQ(Dib_SortPalette(pal, 3, 0), 0);
  EXPECT_EQ(pal[0].rgbRed, 255);
  EXPECT_EQ(Dib_SortPalette(nullptr, 3, 1), -9445);
  EXPECT_EQ(Dib_SortPalette(pal, 0, 1), 0);
}

TEST(DibPaletteTest, ClipRect) {
  BITMAPINFOHEADER h{};
  h.biWidth = 10;
  h.biHeight = 5;
  BmpPoint s{}, e{};
  // Null corners mean the whole image, so a 10 by 5 image gives an end of (9, 4).
  EXPECT_EQ(Dib_ClipRect(&h, nullptr, nullptr, &s, &e), 0);
  EXPECT_EQ(e.x, 9);
  EXPECT_EQ(e.y, 4);
  BmpPoint a{12, -3}, b{4, 2};
  // The corners are put in order and then clipped: x 4..12 becomes 4..9, and y -3..2 becomes 0..2.
  EXPECT_EQ(Dib_ClipRect(&h, &a, &b, &s, &e), 0);
  EXPECT_EQ(s.x, 4);
  EXPECT_EQ(s.y, 0);
  EXPECT_EQ(e.x, 9);
  EXPECT_EQ(e.y, 2);
  BmpPoint far1{10, 0}, far2{20, 3};
  // x from 10 upward lies wholly past the last column, 9, so the call fails.
  EXPECT_EQ(Dib_ClipRect(&h, &far1, &far2, &s, &e), -9309);
  EXPECT_EQ(Dib_ClipRect(nullptr, &far1, &far2, &s, &e), -9128);
}

TEST(DibScaleTest, SizesAndCodes) {
  BITMAPINFO* info = nullptr;
  void* px = nullptr;
  MakeDib(100, 50, 24, {}, &info, &px);
  void* before = px;
  EXPECT_EQ(Dib_Scale(&info, &px, 1.000001, 0.999999, COLORONCOLOR), 0);
  EXPECT_EQ(px, before);  // unchanged
  // Factors that are too small, negative or huge all fail with the same code, and an unaccepted
  // mode such as 9 fails with another code.
  EXPECT_EQ(Dib_Scale(&info, &px, 0.004, 0.5, COLORONCOLOR), -9291);
  EXPECT_EQ(Dib_Scale(&info, &px, -2, 0.5, COLORONCOLOR), -9291);
  EXPECT_EQ(Dib_Scale(&info, &px, 1e9, 1e9, COLORONCOLOR), -9291);
  EXPECT_EQ(Dib_Scale(&info, &px, 0.5, 0.5, 9), -9313);
  ASSERT_EQ(Dib_Scale(&info, &px, 0.5, 0.5, COLORONCOLOR), 0);
  EXPECT_EQ(info->bmiHeader.biWidth, 50);
  EXPECT_EQ(info->bmiHeader.biHeight, 25);
  // A 50-pixel 24-bit row is 150 bytes, padded to a multiple of 4, which gives 152.
  EXPECT_EQ(info->bmiHeader.biSizeImage, 152u * 25);
  EXPECT_EQ(info->bmiHeader.biXPelsPerMeter, 3780);
  Mem_Free(info);
  Mem_Free(px);
}

// A {white, black} 1-bit image keeps its colours and its one-pixel black
// line when halved with BLACKONWHITE.
TEST(DibScaleTest, OneBitImageKeepsColoursAndThinLines) {
  BITMAPINFO* info = nullptr;
  void* px = nullptr;
  MakeDib(16, 16, 1, {{255, 255, 255, 0}, {0, 0, 0, 0}}, &info, &px);
  auto* rows = static_cast<uint8_t*>(px);
  // Index 1 (black) on row 5 only: a one-pixel horizontal line.
  rows[5 * 4] = 0xFF;
  // A 16-pixel 1-bit row is 2 bytes padded to 4, so row 5 is bytes 20 and 21, and 0xFF sets all 16
  // pixels to index 1.
  rows[5 * 4 + 1] = 0xFF;
  ASSERT_EQ(Dib_Scale(&info, &px, 0.5, 0.5, BLACKONWHITE), 0);
  EXPECT_EQ(info->bmiColors[0].rgbRed, 255);  // the caller's palette order stays
  EXPECT_EQ(info->bmiColors[1].rgbRed, 0);
  // Dib_Scale may have replaced the pixel block, so the pointer is taken again.
  rows = static_cast<uint8_t*>(px);
  int blackRows = 0;
  // The halved image has 8 rows of 4 bytes, with its 8 pixels in the first byte. Exactly one row
  // must be all black and the others all white.
  for (int y = 0; y < 8; ++y) {
    uint8_t v = rows[y * 4];
    if (v == 0xFF)
      ++blackRows;
    else
      EXPECT_EQ(v, 0) << y;  // white elsewhere, not inverted
  }
  EXPECT_EQ(blackRows, 1);
  Mem_Free(info);
  Mem_Free(px);
}

TEST_F(DibOpsTest, LoadRectAndReduced) {
  BmpSpec s;
  s.bits = 8;
  s.width = 10;
  s.height = 6;
  std::string path = Write(s);
  BITMAPINFO* info = nullptr;
  void* px = nullptr;
  // With no pixel pointer, the call fails.
  EXPECT_EQ(Dib_LoadBmpRect(path.c_str(), nullptr, nullptr, nullptr, &info), -9132);
  BmpPoint a{2, 1}, b{5, 3};
  // The inclusive corners (2,1) and (5,3) give 4 by 3 pixels. 8-bit rows of 4 bytes need no
  // padding, so the image is 12 bytes.
  ASSERT_EQ(Dib_LoadBmpRect(path.c_str(), &a, &b, &px, &info), 0);
  EXPECT_EQ(info->bmiHeader.biWidth, 4);
  EXPECT_EQ(info->bmiHeader.biHeight, 3);
  EXPECT_EQ(info->bmiHeader.biSizeImage, 12u);
  // px[4 + 1] is row 1, column 1 of the cut, which comes from source row 2, column 3. Rows keep
  // the file's order, as the loop below shows with y + 1 and x + 2.
  EXPECT_EQ(static_cast<uint8_t*>(px)[4 + 1], TestPixel(2, 3, 8));
  Mem_Free(info);
  Mem_Free(px);

  // Factor 1 returns the clipped rectangle unchanged in size.
  ASSERT_EQ(Dib_LoadBmpReduced(path.c_str(), &a, &b, &info, &px, 1, 1), 0);
  EXPECT_EQ(info->bmiHeader.biWidth, 4);
  EXPECT_EQ(info->bmiHeader.biHeight, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(static_cast<uint8_t*>(px)[y * 4 + x], TestPixel(y + 1, x + 2, 8));
  Mem_Free(info);
  Mem_Free(px);
  ASSERT_EQ(Dib_LoadBmpReduced(path.c_str(), nullptr, nullptr, &info, &px, 0.5, 0.5), 0);
  EXPECT_EQ(info->bmiHeader.biWidth, 5);
  EXPECT_EQ(info->bmiHeader.biHeight, 3);
  // Halving the whole 10 by 6 image gives 5 by 3, and px[8 + 1] takes source row 2, column 2.
  EXPECT_EQ(static_cast<uint8_t*>(px)[8 + 1], TestPixel(2, 2, 8));  // rows of 8 bytes
  Mem_Free(info);
  Mem_Free(px);
  // Factors above 1, factors too small and negative factors fail with separate codes, and a 32-bit
  // source is refused.
  EXPECT_EQ(Dib_LoadBmpReduced(path.c_str(), nullptr, nullptr, &info, &px, 1.5, 0.5), -9190);
  EXPECT_EQ(Dib_LoadBmpReduced(path.c_str(), nullptr, nullptr, &info, &px, 0.01, 0.5), -9419);
  EXPECT_EQ(Dib_LoadBmpReduced(path.c_str(), nullptr, nullptr, &info, &px, -1, 0.5), -9419);
  BmpSpec s32;
  s32.bits = 32;
  EXPECT_EQ(Dib_LoadBmpReduced(Write(s32).c_str(), nullptr, nullptr, &info, &px, 0.5, 0.5), -9194);
}
}  // namespace
