/*
 * Tests the BMP writers and the bilinear scaler. Images built with the test helpers are saved into
 * a scratch directory, their bytes checked field by field, and then loaded back through Loaded.
 * GDI bitmaps are saved from DIB sections filled with a known pattern. Scaling is checked for
 * exact pixel values, and refusals must leave the header and pixels untouched.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "drawlib/bmp_files.h"
#include "drawlib/global_mem.h"
#include "platform/gdi/gdi.h"
#include "drawlib/bmpimg/bmp_image.h"
#include "drawlib/bmpimg/tests/bmp_test_images.h"
#include "platform/kernel/tests/program_run.h"
#include "toolframe/tests/scratch_root.h"
#include "toolframe/mem_blocks.h"

namespace bmpimg_save_test {

using bmpimgtest::Block;
using bmpimgtest::Info;
using bmpimgtest::Loaded;
using bmpimgtest::MakeInfo;

// The i / 251 term shifts the period-256 sequence of i x 7, so long blocks do not repeat exactly;
// seed varies the bytes per case.
std::vector<uint8_t> Pattern(size_t bytes, int seed) {
  std::vector<uint8_t> v(bytes);
  for (size_t i = 0; i < bytes; ++i) v[i] = static_cast<uint8_t>(i * 7 + seed + i / 251);
  return v;
}

// Reads four bytes at any offset in host byte order without assuming alignment.
uint32_t U32(const std::string& s, size_t at) {
  uint32_t v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

class BmpImgFiles : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return root_.dir() + "/" + name; }
  static std::string Read(const std::string& path) { return progrun::ReadFile(path); }
  tftest::ScratchRoot root_{"vek-bmpimg-test"};
};

TEST_F(BmpImgFiles, SavedFilesCarryTheirPaletteAndRowsAndLoadBack) {
  const struct {
    // entries is the palette length the file must hold: the colours-used count when set and within
    // the depth, else 2^bits, and none at 24 bits.
    int bits, used, entries;
  } cases[] = {
      {1, 0, 2}, {4, 0, 16}, {8, 0, 256},  // no count: the whole palette
      {8, 5, 5}, {4, 40, 16},              // a count above the depth's is cut
      {24, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.used << " used");
    Info info = MakeInfo(13, 3, c.bits, c.used);
    info.h.biSize = 108;  // whatever the header says, the file holds 40 bytes
    // Rows pad to 4 bytes: 13 pixels at 4 bits is 52 bits, and (52 + 31) / 32 x 4 = 8 bytes.
    const size_t rowBytes = (13 * c.bits + 31) / 32 * 4;
    std::vector<uint8_t> rows = Pattern(rowBytes * 3, c.bits);
    const std::string path = Path("a.bmp");
    ASSERT_EQ(BmpImg_Save(reinterpret_cast<BITMAPINFO*>(&info), rows.data(), path.c_str()), 0);
    const std::string file = Read(path);
    // Pixels follow the 14-byte head, the 40-byte header and the palette, e.g. 54 + 4 x 5 = 74 for
    // 5 entries.
    const size_t offset = 54 + 4 * static_cast<size_t>(c.entries);
    ASSERT_EQ(file.size(), offset + rows.size());
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(U32(file, 2), file.size());
    EXPECT_EQ(U32(file, 6), 0u);
    EXPECT_EQ(U32(file, 10), offset);
    EXPECT_EQ(U32(file, 14), 40u);
    EXPECT_EQ(std::memcmp(file.data() + 54, info.colors, 4 * c.entries), 0);
    EXPECT_EQ(std::memcmp(file.data() + offset, rows.data(), rows.size()), 0);

    Loaded loaded(path);
    ASSERT_EQ(loaded.code, 0);
    EXPECT_EQ(std::memcmp(loaded.pixels, rows.data(), rows.size()), 0);
  }
}

TEST_F(BmpImgFiles, HeaderAloneCountsTheRowsStillToCome) {
  // 5 x 4 at 8 bits with 3 colours: a 12-byte palette and 8-byte rows, 32 pixel bytes in all.
  Info info = MakeInfo(5, 4, 8, 3);
  const std::string path = Path("h.bmp");
  ASSERT_EQ(BmpImg_SaveHeader(reinterpret_cast<BITMAPINFO*>(&info), path.c_str()), 0);
  std::string file = Read(path);
  ASSERT_EQ(file.size(), 54u + 12);
  EXPECT_EQ(U32(file, 2), 54u + 12 + 8 * 4);
  std::vector<uint8_t> rows = Pattern(8 * 4, 3);
  // Indexes below 3 stay inside the 3-entry palette.
  for (auto& b : rows) b %= 3;
  // The appended rows complete the file to the size its head already gave.
  std::ofstream(path, std::ios::binary | std::ios::app).write(reinterpret_cast<const char*>(rows.data()), 32);
  Loaded loaded(path);
  ASSERT_EQ(loaded.code, 0);
  EXPECT_EQ(std::memcmp(loaded.pixels, rows.data(), rows.size()), 0);
}

TEST_F(BmpImgFiles, SaveFailuresGiveTheirCodes) {
  Info info = MakeInfo(2, 2, 24, 0);
  uint8_t rows[16] = {};
  // The directory does not exist, so opening for writing fails with the creation codes.
  const std::string noDir = Path("none/a.bmp");
  const auto* bi = reinterpret_cast<BITMAPINFO*>(&info);
  EXPECT_EQ(BmpImg_Save(nullptr, rows, Path("a.bmp").c_str()), -9012);
  EXPECT_EQ(BmpImg_Save(bi, nullptr, Path("a.bmp").c_str()), -9012);
  EXPECT_EQ(BmpImg_Save(bi, rows, nullptr), -9012);
  EXPECT_EQ(BmpImg_Save(bi, rows, noDir.c_str()), -9013);
  EXPECT_EQ(BmpImg_SaveHeader(nullptr, Path("a.bmp").c_str()), -9039);
  EXPECT_EQ(BmpImg_SaveHeader(bi, noDir.c_str()), -9040);
  // None of the failed calls above may leave a file behind.
  EXPECT_FALSE(std::filesystem::exists(Path("a.bmp")));
}

// A DIB section of the given depth holding the pattern, saved and read back.
TEST_F(BmpImgFiles, GdiBitmapIsSavedRowByRowAndReadsBackEqual) {
  const struct {
    int width, height, bits;
  } cases[] = {{5000, 4000, 24}, {37, 11, 8}, {70, 3, 1}};
  HDC dc = CreateCompatibleDC(0);
  ASSERT_TRUE(dc);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    Info info = MakeInfo(c.width, c.height, c.bits, 0);
    void* section = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &section, 0, 0);
    ASSERT_TRUE(bitmap && section);
    const size_t rowBytes = (static_cast<size_t>(c.width) * c.bits + 31) / 32 * 4;
    const size_t used = (static_cast<size_t>(c.width) * c.bits + 7) / 8;
    std::vector<uint8_t> rows = Pattern(rowBytes * c.height, c.bits);
    for (size_t y = 0; y < static_cast<size_t>(c.height); ++y)  // padding stays zero
      std::memset(rows.data() + y * rowBytes + used, 0, rowBytes - used);
    if (c.bits == 1) {
      for (size_t y = 0; y < static_cast<size_t>(c.height); ++y) rows[y * rowBytes + used - 1] &= 0xC0;
    }
    std::memcpy(section, rows.data(), rows.size());
    const std::string path = Path("s.bmp");
    ASSERT_EQ(BmpImg_SaveHBitmap(dc, bitmap, path.c_str()), 0);
    Loaded loaded(path);
    ASSERT_EQ(loaded.code, 0);
    EXPECT_EQ(loaded.info->bmiHeader.biWidth, c.width);
    EXPECT_EQ(loaded.info->bmiHeader.biHeight, c.height);
    EXPECT_EQ(loaded.info->bmiHeader.biBitCount, c.bits);
    EXPECT_EQ(std::memcmp(loaded.pixels, rows.data(), rows.size()), 0);
    // The colour table must survive too: 4 << bits bytes is the whole palette of that depth, 1024
    // at 8 bits.
    if (c.bits <= 8) { EXPECT_EQ(std::memcmp(loaded.info->bmiColors, info.colors, 4u << c.bits), 0); }
    DeleteObject(bitmap);
  }
  // A null DC and bitmap are refused before any file is touched.
  EXPECT_EQ(BmpImg_SaveHBitmap(0, 0, Path("n.bmp").c_str()), -9052);
  Info info = MakeInfo(4, 4, 24, 0);
  void* section = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &section, 0, 0);
  // The missing directory makes BmpImg_SaveHeader fail, and its code comes back unchanged.
  EXPECT_EQ(BmpImg_SaveHBitmap(dc, bitmap, Path("none/n.bmp").c_str()), -9040);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST(BmpImgScale, BilinearScaleFollowsTheSourcePositions) {
  {  // 1 x 1 by 3: nine pixels of its colour
    Info info = MakeInfo(1, 1, 24, 0);
    // 3-byte rows pad to 4; the output's 9-byte rows pad to 12, hence 36 bytes and the y x 12
    // stride.
    void* bits = Block({10, 20, 30, 0});
    ASSERT_EQ(BmpImg_ScaleBilinear(reinterpret_cast<BITMAPINFO*>(&info), &bits, 3, 3), 0);
    EXPECT_EQ(info.h.biWidth, 3);
    EXPECT_EQ(info.h.biHeight, 3);
    EXPECT_EQ(info.h.biSizeImage, 36u);
    const auto* p = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(p[y * 12 + x * 3], 10);
        EXPECT_EQ(p[y * 12 + x * 3 + 1], 20);
        EXPECT_EQ(p[y * 12 + x * 3 + 2], 30);
      }
    Mem_Free(bits);
  }
  {  // 2 x 1 by 2 across: x = j x 2 / 5 gives 0, 0.4, 0.8, 1.2 (the last column)
    Info info = MakeInfo(2, 1, 24, 0);
    void* bits = Block({0, 0, 0, 250, 50, 100, 0, 0});
    ASSERT_EQ(BmpImg_ScaleBilinear(reinterpret_cast<BITMAPINFO*>(&info), &bits, 2, 1), 0);
    ASSERT_EQ(info.h.biWidth, 4);
    // Positions 0.4 and 0.8 blend 0 and 250 into 100 and 200, and the other channels alike; 1.2
    // lands on the last column.
    const std::vector<uint8_t> want = {0, 0, 0, 100, 20, 40, 200, 40, 80, 250, 50, 100};
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(bits), static_cast<uint8_t*>(bits) + 12), want);
    Mem_Free(bits);
  }
}

TEST(BmpImgScale, RefusalsLeaveHeaderAndBitsAsTheyWere) {
  const std::vector<uint8_t> px(16, 9);
  const struct {
    int bits;
    DWORD compression;
    double sx, sy;
    int code;
  } cases[] = {
      {24, BI_RGB, 1.000005, 0.999995, 0},  // within 0.00001 of 1: nothing to do
      {8, BI_RGB, 2, 2, -9179},
      {24, 1, 2, 2, -9002},                 // compressed rows
      {16, BI_RGB, 2, 2, -9001},
      {24, BI_RGB, 0.2, 1, -9180},          // 2 x 0.2 rounds to no column
      {24, BI_RGB, 1, -1, -9180},
  };
  for (const auto& c : cases) {
    // 2 x 2 pixels with 16 bytes, enough for two 24-bit rows of 8 bytes each.
    Info info = MakeInfo(2, 2, c.bits, 0);
    info.h.biCompression = c.compression;
    const Info before = info;
    void* bits = Block(px);
    void* was = bits;
    EXPECT_EQ(BmpImg_ScaleBilinear(reinterpret_cast<BITMAPINFO*>(&info), &bits, c.sx, c.sy), c.code) << c.bits;
    EXPECT_EQ(bits, was);
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
    EXPECT_EQ(std::memcmp(bits, px.data(), px.size()), 0);
    Mem_Free(bits);
  }
}

}  // namespace bmpimg_save_test
