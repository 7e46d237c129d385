/*
 * Tests the two file readers of the paste on bitmaps written by the shared fixture. The crop test
 * checks corner order and clamping, the copied palette and resolution, and that failures leave no
 * output file. The tile test compares PasteImg_LoadTile byte for byte with Dib_LoadBmpRect at 1,
 * 4, 8 and 24 bits, including starts that fall inside a byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "drawlib/dib_ops.h"

#include "raster/pasteimg/paste_image.h"
#include "raster/rastimg/tests/rast_image_fixture.h"

namespace {

using namespace rastimgtest;

TEST_F(RastImgFiles, CropCopiesTheRectangleWithPaletteAndResolution) {
  WriteBmp(Path("s.bmp"), 8, {kRed, kGrey, kWhite, kBlue}, {{0, 1, 2, 3}, {1, 2, 3, 0}, {2, 3, 0, 1}}, 11811);
  // Corners in any order, limited to the image.
  ASSERT_EQ(PasteImg_CropFile(Path("s.bmp").c_str(), BmpPoint{9, 1}, BmpPoint{2, -4}, Path("c.bmp").c_str()), 0);
  std::vector<uint32_t> palette;
  EXPECT_EQ(ReadBmp(Path("c.bmp"), &palette), (std::vector<std::vector<uint32_t>>{{2, 3}, {3, 0}}));
  EXPECT_EQ(palette, (std::vector<uint32_t>{kRed, kGrey, kWhite, kBlue}));
  BITMAPINFOHEADER h{};
  ASSERT_EQ(Bmp_ReadInfoHeader(Path("c.bmp").c_str(), &h), 0);
  EXPECT_EQ(h.biXPelsPerMeter, 11811);

  // A rectangle starting at x 5 lies wholly outside the four-pixel width, and the crop returns
  // this code without creating the file.
  EXPECT_EQ(PasteImg_CropFile(Path("s.bmp").c_str(), BmpPoint{5, 0}, BmpPoint{9, 2}, Path("o.bmp").c_str()), -9041);
  EXPECT_FALSE(std::filesystem::exists(Path("o.bmp")));
  // A missing source also fails without leaving an output file behind.
  EXPECT_NE(PasteImg_CropFile(Path("none.bmp").c_str(), BmpPoint{0, 0}, BmpPoint{1, 1}, Path("o.bmp").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("o.bmp")));
}

}  // namespace

namespace {

using namespace rastimgtest;

// The tile reader reads what the whole-file loader gives, at every depth
// and a start inside a byte.
TEST_F(RastImgFiles, TileRowsReadFromTheFileEqualTheLoader) {
  for (int bits : {1, 4, 8, 24}) {
    std::vector<std::vector<uint32_t>> rows(9, std::vector<uint32_t>(37));
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 37; ++x)
        rows[y][x] = bits == 24 ? static_cast<uint32_t>(x * 0x10305 + y * 0x70001) & 0xFFFFFF
                                : static_cast<uint32_t>((x * 3 + y) % (1 << bits));
    WriteBmp(Path("s.bmp"), bits, std::vector<uint32_t>(bits == 24 ? 0 : 1 << bits, kGrey), rows);
    // x 3 starts three bits into the first byte at 1 bit and in the second nibble of byte 1 at 4
    // bits. The tile is 29 - 3 + 1 = 27 wide and 7 - 2 + 1 = 6 high.
    const BmpPoint from{3, 2}, to{29, 7};
    void *a = nullptr, *b = nullptr;
    BITMAPINFO *ia = nullptr, *ib = nullptr;
    ASSERT_EQ(PasteImg_LoadTile(Path("s.bmp").c_str(), from, to, &ia, &a), 0);
    ASSERT_EQ(Dib_LoadBmpRect(Path("s.bmp").c_str(), &from, &to, &b, &ib), 0);
    EXPECT_EQ(ia->bmiHeader.biWidth, 27);
    EXPECT_EQ(ia->bmiHeader.biHeight, 6);
    // Compares as many bytes as the loader's image holds, pad bytes included.
    EXPECT_EQ(std::memcmp(a, b, ib->bmiHeader.biSizeImage), 0) << bits;
    // Both readers hand back blocks that the caller frees with Mem_Free.
    Mem_Free(a);
    Mem_Free(b);
    Mem_Free(ia);
    Mem_Free(ib);
  }
}

}  // namespace
