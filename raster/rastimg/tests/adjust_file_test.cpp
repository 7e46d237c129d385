/*
 * Exercises the palette, gamma and colour-adjustment calls of rast_image.h on small BMP files
 * written through the RastImgFiles fixture. It checks the returned codes and the resulting pixels
 * and palettes. It also checks that neutral settings and refused depths leave files byte for byte
 * as they were.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "raster/job/raster_job.h"
#include "raster/rastimg/rast_image.h"
#include "raster/rastimg/tests/rast_image_fixture.h"
#include "tools/images/dib_image.h"

namespace {

using namespace rastimgtest;

TEST_F(RastImgFiles, PaletteEntriesAreReadAndWrittenInPlace) {
  const std::string one = Path("one.bmp"), eight = Path("eight.bmp"), full = Path("full.bmp");
  WriteBmp(one, 1, {kBlack, kWhite}, {{0, 1}});
  WriteBmp(eight, 8, {kRed, kGrey, kWhite}, {{0, 1, 2}});
  WriteBmp(full, 24, {}, {{kRed}});
  // White is entry 2 of the three.
  EXPECT_EQ(RastImg_PaletteIndexOf(eight.c_str(), 255, 255, 255), 2);
  EXPECT_EQ(RastImg_PaletteIndexOf(eight.c_str(), 1, 2, 3), -1);
  // 24-bit files have no palette, so even a present colour gives -1.
  EXPECT_EQ(RastImg_PaletteIndexOf(full.c_str(), 255, 0, 0), -1);

  EXPECT_EQ(RastImg_SetPaletteEntry(eight.c_str(), 1, 10, 20, 30), 0);
  int r, g, b;
  ASSERT_EQ(RastImg_GetPaletteEntry(eight.c_str(), 1, &r, &g, &b), 0);
  EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({10, 20, 30}));
  // Index 3 is not below the three-colour count.
  EXPECT_EQ(RastImg_GetPaletteEntry(eight.c_str(), 3, &r, &g, &b), -9047);
  EXPECT_EQ(RastImg_SetPaletteEntry(eight.c_str(), 3, 0, 0, 0), -9048);
  EXPECT_EQ(RastImg_GetPaletteEntry(full.c_str(), 0, &r, &g, &b), -9046);
  const std::string before = Bytes(full);
  // A 24-bit file accepts the call with 0 and is left unchanged.
  EXPECT_EQ(RastImg_SetPaletteEntry(full.c_str(), 0, 1, 2, 3), 0);
  EXPECT_EQ(Bytes(full), before);

  // One-bit files: swapped entries, and the ink on the entry that is not white.
  EXPECT_EQ(RastImg_SwapBW(one.c_str()), 0);
  std::vector<uint32_t> palette;
  ReadBmp(one, &palette);
  EXPECT_EQ(palette, (std::vector<uint32_t>{kWhite, kBlack}));
  // After the swap, entry 0 is white, so the ink goes to entry 1.
  EXPECT_EQ(RastImg_InkColor(one.c_str(), 0, 0, 255), 0);
  ReadBmp(one, &palette);
  EXPECT_EQ(palette, (std::vector<uint32_t>{kWhite, kBlue}));
  EXPECT_EQ(RastImg_SwapBW(one.c_str()), 0);
  // Swapped again to blue, white, the entry that is not white is now entry 0.
  EXPECT_EQ(RastImg_InkColor(one.c_str(), 255, 0, 0), 0);
  ReadBmp(one, &palette);
  EXPECT_EQ(palette, (std::vector<uint32_t>{kRed, kWhite}));
  EXPECT_EQ(RastImg_SwapBW(eight.c_str()), -9086);
  EXPECT_EQ(RastImg_SwapBW(nullptr), -9085);
}

TEST_F(RastImgFiles, NeutralGammaAndAdjustmentLeaveFilesByteIdentical) {
  const struct {
    int bits;
    std::vector<uint32_t> palette;
    std::vector<uint32_t> row;
  } files[] = {{1, {kWhite, kBlack}, {0, 1, 1}}, {4, {kRed, kGrey}, {0, 1, 0}},
               {8, {kRed, kGrey, kBlue}, {0, 1, 2}}, {24, {}, {kRed, kGrey, 0x123456}}};
  for (const auto& f : files) {
    const std::string path = Path("n.bmp");
    WriteBmp(path, f.bits, f.palette, {f.row, f.row});
    const std::string before = Bytes(path);
    EXPECT_EQ(RastImg_GammaFile(path.c_str(), 1.0), 0);
    // 1.000005 lies within the 0.00001 tolerance of 1.
    EXPECT_EQ(RastImg_GammaFile(path.c_str(), 1.000005), 0);
    // Zero hue, saturation and brightness, or a zero mask, leave each depth untouched.
    EXPECT_EQ(RastImg_AdjustFile(path.c_str(), 0, 0, 0, 0xFFFFFF), 0);
    EXPECT_EQ(RastImg_AdjustFile(path.c_str(), 30, 20, 10, 0), 0);
    EXPECT_EQ(Bytes(path), before) << f.bits;
  }
}

TEST_F(RastImgFiles, GammaOfPaletteAndPixels) {
  const std::string path = Path("g.bmp");
  // trunc(255 x (64/255)^(1/2)) = 127; 0 and 255 stay.
  WriteBmp(path, 24, {}, {{0x404000, kWhite}});
  ASSERT_EQ(RastImg_GammaFile(path.c_str(), 2.0), 0);
  // 0x40 in red and green becomes 0x7F, blue 0 stays 0, and white stays white.
  EXPECT_EQ(ReadBmp(path), (std::vector<std::vector<uint32_t>>{{0x7F7F00, kWhite}}));
  WriteBmp(path, 8, {0x404040, kBlack}, {{0, 1}});
  ASSERT_EQ(RastImg_GammaFile(path.c_str(), 2.0), 0);
  std::vector<uint32_t> palette;
  ReadBmp(path, &palette);
  EXPECT_EQ(palette, (std::vector<uint32_t>{0x7F7F7F, kBlack}));
  WriteBmp(path, 4, {0x404040, kBlack}, {{0, 1}});
  const std::string four = Bytes(path);
  // Four-bit files are left alone, with the code still 0.
  EXPECT_EQ(RastImg_GammaFile(path.c_str(), 2.0), 0);
  EXPECT_EQ(Bytes(path), four);
}

// The file's pixels after the adjustment equal the same adjustment of the
// whole image in memory, whatever the strips.
void ExpectAdjustedLikeInMemory(const std::string& path, int width, int height) {
  void* pixels = nullptr;
  BITMAPINFO* info = nullptr;
  ASSERT_EQ(Bmp_Load(path.c_str(), &pixels, &info), 0);
  // The loaded copy is adjusted in memory before the file is adjusted in strips, so both start
  // from the same pixels.
  ASSERT_EQ(Dib_AdjustColor(info, pixels, 30, 20, 10, 0xFFFFFF), 0);
  ASSERT_EQ(RastImg_AdjustFile(path.c_str(), 30, 20, 10, 0xFFFFFF), 0);
  void* after = nullptr;
  BITMAPINFO* after_info = nullptr;
  ASSERT_EQ(Bmp_Load(path.c_str(), &after, &after_info), 0);
  // Only pixel bytes are compared, padded row size times height.
  EXPECT_EQ(std::memcmp(after, pixels, Bmp_RowBytes64(width, 24) * height), 0);
  Mem_Free(pixels);
  Mem_Free(info);
  Mem_Free(after);
  Mem_Free(after_info);
}

TEST_F(RastImgFiles, LargeFilesAreAdjustedInStrips) {
  // 5000 x 2097 pixels of 24 bits are 30 MB: strips of 699 rows, three of them.
  EXPECT_EQ(RastImg_AdjustStripRows(5000, 24), 699);
  // 2097 rows are exactly three strips of 699.
  EXPECT_EQ((2097 + 698) / 699, 3);
  // Beyond 3,495,253 pixels a row holds more than ten megabytes: one row
  // per strip, never none.
  EXPECT_EQ(RastImg_AdjustStripRows(3495253, 24), 1);
  EXPECT_EQ(RastImg_AdjustStripRows(4000000, 24), 1);

  const std::string path = Path("big.bmp");
  std::vector<std::vector<uint32_t>> rows(2097, std::vector<uint32_t>(5000));
  for (int y = 0; y < 2097; ++y)
    for (int x = 0; x < 5000; ++x) rows[y][x] = static_cast<uint32_t>(x * 2654435761u + y * 40503u) & 0xFFFFFF;
  WriteBmp(path, 24, {}, rows);
  ExpectAdjustedLikeInMemory(path, 5000, 2097);

  // One 12-megabyte row exceeds the strip size and must still be adjusted as a strip of one row.
  std::vector<std::vector<uint32_t>> wide(1, std::vector<uint32_t>(4000000));
  for (int x = 0; x < 4000000; ++x) wide[0][x] = static_cast<uint32_t>(x * 97u) & 0xFFFFFF;
  WriteBmp(path, 24, {}, wide);
  ExpectAdjustedLikeInMemory(path, 4000000, 1);
}

TEST_F(RastImgFiles, AdjustmentBySlotCopiesTheSource) {
  const std::string source = Path("s.bmp"), target = Path("a.bmp");
  WriteBmp(source, 24, {}, {{kRed, kGrey}});
  const std::string before = Bytes(source);
  RasterJob job;
  job.imageSettings.resize(2);
  // With no settings in the slot, the result is 0.
  EXPECT_EQ(RastImg_AdjustBySlot(source.c_str(), target.c_str(), job, 2), 0);  // nothing set
  job.imageSettings[1].saturation = -100;
  // The settings for entry 2 are read from imageSettings[1].
  EXPECT_EQ(RastImg_AdjustBySlot(source.c_str(), target.c_str(), job, 2), 1);
  EXPECT_EQ(Bytes(source), before);
  const auto grey = ReadBmp(target);
  // Full desaturation makes red grey: blue equals green, and blue equals red.
  EXPECT_EQ(grey[0][0] & 0xFF, (grey[0][0] >> 8) & 0xFF);
  EXPECT_EQ(grey[0][0] & 0xFF, grey[0][0] >> 16);
  // Grey has no saturation to remove, so it stays exactly as it was.
  EXPECT_EQ(grey[0][1], kGrey);
}

}  // namespace
