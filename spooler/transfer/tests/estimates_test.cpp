// Byte estimates of images and raster output for a transfer's free-space
// check.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/format.h"
#include "maker/imagefile/sample_files.h"
#include "spooler/transfer/estimates.h"

namespace {

// Each test gets its own temporary folder, removed with all it holds after the test.
class Estimates : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek-estimates-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
};

// A zeroed record with the fields set here, and the path cut to leave its terminator.
PasteRecord pasteOf(const std::string& path) {
  PasteRecord r;
  std::memset(&r, 0, sizeof r);
  r.kind = 20;
  r.layer = 1;
  r.crop_flag = -1;
  std::strncpy(r.path, path.c_str(), sizeof r.path - 1);
  return r;
}

}  // namespace

TEST_F(Estimates, ImagesAsUncompressedBmps) {
  const std::string bmp = Path("one.bmp");
  ASSERT_EQ(ImgSample_Bmp(bmp.c_str(), 1000, 1000, 1, false, 3780), 0);
  EXPECT_EQ(VekImg_BmpBytes(bmp.c_str()), 128062.0);  // 128 x 1000 + 8 + 40 + 14

  // Two pages: the largest page and the file's own size.
  const std::string tiff = Path("two.tif");
  // 100 pixels at 1 bit: trunc(131/32) = 4 words, 16 bytes a row, 50 rows, plus an 8-byte palette
  // and the headers.
  ASSERT_EQ(ImgSample_BilevelTiff(tiff.c_str(), 100, 50, 2, 200), 0);
  const double file_size = static_cast<double>(std::filesystem::file_size(tiff));
  EXPECT_EQ(VekImg_BmpBytes(tiff.c_str()), 16.0 * 50 + 8 + 40 + 14 + file_size);

  EXPECT_EQ(VekImg_BmpBytes(nullptr), 0.0);
  // A missing file has no pages, so it counts as 0.
  EXPECT_EQ(VekImg_BmpBytes(Path("none.bmp").c_str()), 0.0);
  // An image file given as a drawing counts as itself.
  EXPECT_EQ(VekDb_ImageBytes(bmp.c_str()), 128062.0);
}

TEST_F(Estimates, ADrawingsBackgroundAndPastedImagesAreSummed) {
  const std::string background = Path("back.bmp"), a = Path("a.bmp"), b = Path("b.bmp");
  ASSERT_EQ(ImgSample_Bmp(background.c_str(), 1000, 1000, 1, false, 3780), 0);
  ASSERT_EQ(ImgSample_Bmp(a.c_str(), 10, 10, 24, false, 3780), 0);  // 32 x 10 + 54
  ASSERT_EQ(ImgSample_Bmp(b.c_str(), 8, 2, 8, false, 3780), 0);     // 8 x 2 + 1024 + 54
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  const uint8_t four[4] = {0, 0, 0, 0};
  ASSERT_TRUE(DrawDb_SetBackground(&d, true, background, 0, 0, four));
  for (const std::string& p : {a, b}) {
    PasteRecord r = pasteOf(p);
    DrawDb_Append(&d, reinterpret_cast<const uint8_t*>(&r), sizeof r);
  }
  // The header's paste count makes both appended records part of the estimate.
  DrawDb_SetHeaderI16(&d, drawdb_hdr::kPasteCount, 2);
  std::string error;
  ASSERT_TRUE(DrawDb_Save(Path("d.001"), d, &error)) << error;
  // Background 128062, a 374 and b 1094, each an uncompressed BMP of its own page.
  EXPECT_EQ(VekDb_ImageBytes(Path("d.001").c_str()), 128062.0 + 374 + 1094);
  // A missing drawing opens no paste list and is no usable image, so it counts as 0.
  EXPECT_EQ(VekDb_ImageBytes(Path("none.001").c_str()), 0.0);
}

TEST_F(Estimates, RasterOfAnA4FrameAtOneToOneLeavesTheSheetAlone) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 210, 297);
  std::string error;
  ASSERT_TRUE(DrawDb_Save(Path("a4.001"), d, &error)) << error;
  VekPrintCondition sheet;
  std::memset(&sheet, 0, sizeof sheet);
  sheet.output_code = 1;
  sheet.scale_selection = -1;
  sheet.extent_x = 210;
  sheet.extent_y = 297;
  VekPaper_SetSeries(&sheet.paper, 2, 2, 3);
  VekPrintCondition before;
  std::memcpy(&before, &sheet, sizeof sheet);
  // 230 x 317 mm at 600 dpi is 5433 x 7488 pixels; at 4 bits a row is trunc(21763/32) = 680 words,
  // 2720 bytes; 2720 x 7488 + 118 = 20367478.
  EXPECT_EQ(VekPrn_RasterBytes(Path("a4.001").c_str(), &sheet), 20367478.0);
  // The sheet is byte for byte as before, since the layout ran on a copy.
  EXPECT_EQ(std::memcmp(&before, &sheet, sizeof sheet), 0);
  // A drawing that cannot be read yields no frame, so the estimate is 0.
  EXPECT_EQ(VekPrn_RasterBytes(Path("none.001").c_str(), &sheet), 0.0);
}
