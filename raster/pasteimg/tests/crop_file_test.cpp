#include <gtest/gtest.h>

#include <filesystem>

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

  EXPECT_EQ(PasteImg_CropFile(Path("s.bmp").c_str(), BmpPoint{5, 0}, BmpPoint{9, 2}, Path("o.bmp").c_str()), -9041);
  EXPECT_FALSE(std::filesystem::exists(Path("o.bmp")));
  EXPECT_NE(PasteImg_CropFile(Path("none.bmp").c_str(), BmpPoint{0, 0}, BmpPoint{1, 1}, Path("o.bmp").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("o.bmp")));
}

}  // namespace
