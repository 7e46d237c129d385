/*
 * Tests the BMP loaders on files built by BuildBmp in a per-test temporary directory. It covers
 * full loads for each header form and depth, the header size helpers, argument and signature
 * codes, and a table of damaged files every loader must refuse with its outputs left null. It also
 * covers the rectangle row reader's clamping, bit shifting and top-down handling, and the bounds
 * of the mapped-file reader.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "drawlib/bmp_files.h"
#include "drawlib/bmp_rect.h"
#include "drawlib/dib_ops.h"
#include "drawlib/map_file.h"
#include "drawlib/tests/bmp_builder.h"
#include "toolframe/mem_blocks.h"

namespace {
class BmpFilesTest : public ::testing::Test {
 protected:
  // Each test gets a fresh directory from mkdtemp, and TearDown removes it with everything written
  // there, even when assertions fail.
  void SetUp() override {
    char pattern[] = "/tmp/vek-bmp-test-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::vector<uint8_t>& bytes, const std::string& name = "a.bmp") {
    std::string p = dir_ + "/" + name;
    WriteBytes(p, bytes);
    return p;
  }
  std::string dir_;
};

// Reads back BuildBmp's packing; for 24 and 32 bits it takes only the first byte, which holds the
// pattern value.
int PixelOf(const uint8_t* row, int x, int bits) {
  if (bits == 24) return row[x * 3];
  if (bits == 32) return row[x * 4];
  int perByte = 8 / bits;
  return row[x / perByte] >> (8 - bits - (x % perByte) * bits) & ((1 << bits) - 1);
}

struct LoadCase {
  int headerSize, bits, width, height;
};

TEST_F(BmpFilesTest, LoadsEveryHeaderFormAndDepthBottomUp) {
  // The cases cover all three header forms, every loadable depth and two top-down files. Each must
  // load as a 40-byte header with a positive height, a full palette and bottom-up rows.
  const LoadCase cases[] = {{40, 1, 13, 3},  {40, 4, 5, 4},  {40, 8, 7, 2},  {40, 24, 3, 5}, {40, 32, 2, 2},
                            {12, 4, 9, 3},   {12, 8, 3, 2},  {64, 8, 6, 3},  {40, 8, 5, -4}, {40, 1, 9, -3}};
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.headerSize << "/" << c.bits << "/" << c.width << "x" << c.height);
    BmpSpec s;
    s.headerSize = c.headerSize;
    s.bits = c.bits;
    s.width = c.width;
    s.height = c.height;
    std::string path = Write(BuildBmp(s));
    void* px = nullptr;
    BITMAPINFO* info = nullptr;
    ASSERT_EQ(Bmp_Load(path.c_str(), &px, &info), 0);
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int rows = c.height < 0 ? -c.height : c.height;
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, c.width);
    EXPECT_EQ(h.biHeight, rows);
    EXPECT_EQ(h.biBitCount, c.bits);
    EXPECT_EQ(h.biPlanes, 1);
    int entries = c.bits <= 8 ? 1 << c.bits : 0;
    EXPECT_EQ(Dib_ColorCount(&h), entries);
    // The file's reserved palette byte is 0x77 in 4-byte entries and absent in 3-byte ones; either
    // way it must read back as 0.
    for (int i = 0; i < entries; ++i) {
      const RGBQUAD& q = info->bmiColors[i];
      ASSERT_EQ(q.rgbBlue, static_cast<uint8_t>(i));
      ASSERT_EQ(q.rgbRed, static_cast<uint8_t>(i * 3));
      ASSERT_EQ(q.rgbReserved, 0);
    }
    uint32_t rb = TestRowBytes(c.width, c.bits);
    for (int y = 0; y < rows; ++y) {
      // Top-down input is flipped: with height -4, loaded row 0 is stored row 3.
      int stored = c.height < 0 ? rows - 1 - y : y;
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(PixelOf(static_cast<uint8_t*>(px) + y * rb, x, c.bits), TestPixel(stored, x, c.bits) & 0xFF)
            << "x " << x << " y " << y;
    }
    // The header-only reader reports the same positive height.
    BITMAPINFOHEADER only{};
    EXPECT_EQ(Bmp_ReadInfoHeader(path.c_str(), &only), 0);
    EXPECT_EQ(only.biHeight, rows);
    Mem_Free(px);
    Mem_Free(info);
  }
}

// Ten pixels at 4 bits need 8 bytes a row, and height -3 counts as 3 rows, so 24 bytes. Five used
// colours give an info size of 40 + 5 * 4 = 60, while 1000 exceeds 16 and falls back to the full
// table.
TEST_F(BmpFilesTest, HeaderChecksAndSizes) {
  BITMAPINFOHEADER h{};
  h.biWidth = 10;
  h.biHeight = -3;
  h.biPlanes = 1;
  h.biBitCount = 4;
  EXPECT_EQ(Dib_CheckHeader(&h), 0);
  EXPECT_EQ(Dib_ImageSize(&h), 8u * 3);
  EXPECT_EQ(Dib_ColorCount(&h), 16);
  h.biClrUsed = 5;
  EXPECT_EQ(Dib_ColorCount(&h), 5);
  EXPECT_EQ(Dib_InfoSize(&h), 60);
  h.biClrUsed = 1000;
  EXPECT_EQ(Dib_ColorCount(&h), 16);
  h.biWidth = 0x7FFFFFFF;
  h.biBitCount = 24;
  EXPECT_EQ(Dib_ImageSize(&h), (24ull * 0x7FFFFFFF + 31) / 32 * 4 * 3);  // no 32-bit wrap
  EXPECT_EQ(Dib_ColorCount(&h), 0);
  h.biBitCount = 32;
  // Each following change expects its own negative code from Dib_CheckHeader, and a null header
  // has its own code too.
  EXPECT_EQ(Dib_CheckHeader(&h), -9001);
  h.biBitCount = 8;
  h.biCompression = BI_RLE8;
  EXPECT_EQ(Dib_CheckHeader(&h), -9002);
  h.biCompression = BI_RGB;
  h.biPlanes = 2;
  EXPECT_EQ(Dib_CheckHeader(&h), -9593);
  EXPECT_EQ(Dib_CheckHeader(nullptr), -9000);
  EXPECT_EQ(Dib_ImageSize(nullptr), 0u);
}

// Null outputs, a null path, a missing file and a 20-byte file that does not start with BM each
// give a distinct code, and the outputs stay null.
TEST_F(BmpFilesTest, LoaderArgumentAndKindCodes) {
  void* px = nullptr;
  BITMAPINFO* info = nullptr;
  EXPECT_EQ(Bmp_Load("/x", nullptr, &info), -9683);
  EXPECT_EQ(Bmp_LoadInfo("/x", nullptr), -9684);
  EXPECT_EQ(Bmp_ReadInfoHeader("/x", nullptr), -9017);
  EXPECT_EQ(Bmp_Load(nullptr, &px, &info), -9682);
  EXPECT_EQ(Bmp_Load((dir_ + "/missing.bmp").c_str(), &px, &info), -9003);
  std::string notBmp = Write({'X', 'Y', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "n.bmp");
  EXPECT_EQ(Bmp_Load(notBmp.c_str(), &px, &info), -9011);
  EXPECT_EQ(Bmp_LoadInfo(notBmp.c_str(), &info), -9016);
  EXPECT_EQ(px, nullptr);
  EXPECT_EQ(info, nullptr);
}

// Every loader refuses a file that does not hold what its header says.
TEST_F(BmpFilesTest, HostileFilesAreRefusedByEveryLoader) {
  using Mutate = std::function<void(std::vector<uint8_t>&)>;
  // Each case starts from a valid file and overwrites header bytes: pixel offset at 10, header
  // size at 14, width at 18, height at 22, depth at 28 and compression at 30.
  struct Hostile {
    const char* name;
    BmpSpec spec;
    Mutate mutate;
  };
  // b8 is 33 wide and 20 high at 8 bits: 36-byte rows, pixels at 1078 and 1798 bytes in all. core
  // is a 4x3 4-bit file with a 12-byte header, its 48-byte palette at 26 and its pixels at 74.
  BmpSpec b8;
  b8.width = 33;
  b8.height = 20;
  BmpSpec core;
  core.headerSize = 12;
  core.bits = 4;
  const Hostile cases[] = {
      {"truncated rows", b8, [](auto& b) { b.resize(b.size() - 5); }},
      {"offset past the end", b8, [](auto& b) { Put32(b, 10, static_cast<uint32_t>(b.size() + 10)); }},
      {"offset inside the palette", b8, [](auto& b) { Put32(b, 10, 60); }},
      {"offset near 4 GiB", b8, [](auto& b) { Put32(b, 10, 0xFFFFFFF0u); }},
      {"palette past the end", b8, [](auto& b) { b.resize(54 + 100); }},
      {"width x bits beyond 32 bits", b8, [](auto& b) { Put32(b, 18, 0x7FFFFFFF); Put16(b, 28, 24); }},
      {"row bytes wrap 32 bits", b8, [](auto& b) { Put32(b, 18, 0x40000000); Put16(b, 28, 32); Put32(b, 22, 4); }},
      {"zero width", b8, [](auto& b) { Put32(b, 18, 0); }},
      {"negative width", b8, [](auto& b) { Put32(b, 18, 0xFFFFFFF0u); }},
      {"zero height", b8, [](auto& b) { Put32(b, 22, 0); }},
      {"most negative height", b8, [](auto& b) { Put32(b, 22, 0x80000000u); }},
      {"huge height", b8, [](auto& b) { Put32(b, 22, 0x7FFFFFFF); }},
      {"header size 0xFFFFFFFF", b8, [](auto& b) { Put32(b, 14, 0xFFFFFFFFu); }},
      {"short OS/2 file", core, [](auto& b) { b.resize(20); }},
      {"OS/2 palette cut", core, [](auto& b) { b.resize(26 + 20); }},
      {"short header", b8, [](auto& b) { b.resize(16); }},
      {"compressed rows", b8, [](auto& b) { Put32(b, 30, BI_RLE8); }},
      {"16-bit depth", b8, [](auto& b) { Put16(b, 28, 16); }},
  };
  // The same damaged file goes to every loader, and the outputs must be null after each refusal.
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = BuildBmp(c.spec);
    c.mutate(bytes);
    std::string path = Write(bytes, "h.bmp");
    const char* p = path.c_str();
    void* px = nullptr;
    BITMAPINFO* info = nullptr;
    EXPECT_LT(Bmp_Load(p, &px, &info), 0);
    EXPECT_EQ(px, nullptr);
    EXPECT_LT(Bmp_LoadInfo(p, &info), 0);
    EXPECT_EQ(info, nullptr);
    BITMAPINFOHEADER h{};
    EXPECT_LT(Bmp_ReadInfoHeader(p, &h), 0);
    EXPECT_EQ(BmpRect_Open(p, nullptr, nullptr, nullptr), nullptr);
    BmpPoint c1{1, 1}, c2{5, 5};
    EXPECT_LT(Dib_LoadBmpInfo(p, &info), 0);
    EXPECT_LT(Dib_LoadBmpRect(p, nullptr, nullptr, &px, &info), 0);
    EXPECT_LT(Dib_LoadBmpRect(p, &c1, &c2, &px, &info), 0);
    EXPECT_LT(Dib_LoadBmpReduced(p, &c1, &c2, &info, &px, 0.5, 0.5), 0);
    EXPECT_EQ(px, nullptr);
    EXPECT_EQ(info, nullptr);
  }
  // A colours-used count past what the depth indexes is no hostile file:
  // it reads as the full table, and the rows stay where the file puts them.
  std::vector<uint8_t> many = BuildBmp(b8);
  Put32(many, 46, 0xFFFFFFFFu);
  const std::string many_path = Write(many, "many.bmp");
  void* many_px = nullptr;
  BITMAPINFO* many_info = nullptr;
  ASSERT_EQ(Bmp_Load(many_path.c_str(), &many_px, &many_info), 0);
  EXPECT_EQ(many_info->bmiHeader.biClrUsed, 256u);
  EXPECT_EQ(std::memcmp(many_px, many.data() + (many.size() - Dib_ImageSize(&many_info->bmiHeader)),
                        Dib_ImageSize(&many_info->bmiHeader)),
            0);
  Mem_Free(many_px);
  Mem_Free(many_info);
  // The refusal code of a file whose rows are cut short.
  std::vector<uint8_t> cut = BuildBmp(b8);
  cut.resize(cut.size() - 1);
  std::string path = Write(cut, "cut.bmp");
  void* px = nullptr;
  BITMAPINFO* info = nullptr;
  EXPECT_EQ(Bmp_Load(path.c_str(), &px, &info), -9005);
  EXPECT_EQ(Bmp_LoadInfo(path.c_str(), &info), -9005);
}

// At 1 bit and 21 wide, corners (3,1) and (30,4) clamp to columns 3..20: 18 pixels whose bits
// round up to 4-byte rows. Rows 1..4 come out in file order, and a fifth read returns 0.
TEST_F(BmpFilesTest, RowReaderClampsAndShiftsBits) {
  BmpSpec s;
  s.bits = 1;
  s.width = 21;
  s.height = 6;
  std::string path = Write(BuildBmp(s));
  // From column 3: the first output bit is the file's bit 3.
  BmpPoint c1{3, 1}, c2{30, 4};  // right edge beyond the image: clamped
  uint64_t rowBytes = 0;
  BmpRect* r = BmpRect_Open(path.c_str(), &c1, &c2, &rowBytes);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->width, 18);
  EXPECT_EQ(rowBytes, 4u);
  uint8_t row[8];
  for (int y = 1; y <= 4; ++y) {
    ASSERT_EQ(BmpRect_ReadRow(row, r), 1);
    for (int x = 0; x < 18; ++x) ASSERT_EQ(PixelOf(row, x, 1), TestPixel(y, x + 3, 1)) << x << "," << y;
  }
  EXPECT_EQ(BmpRect_ReadRow(row, r), 0);
  EXPECT_EQ(BmpRect_Close(r), 0);

  // A rectangle wholly right of the image gives no reader. A null reader and a never-opened one
  // give distinct close codes, and the never-opened one reads nothing.
  BmpPoint out1{40, 0}, out2{50, 3};
  EXPECT_EQ(BmpRect_Open(path.c_str(), &out1, &out2, nullptr), nullptr);
  EXPECT_EQ(BmpRect_Close(nullptr), -9037);
  BmpRect closed{};
  EXPECT_EQ(BmpRect_Close(&closed), -9038);
  EXPECT_EQ(BmpRect_ReadRow(row, &closed), 0);
}

// Corners (7,3) and (1,2) give columns 1..7 and rows 2..3; for the top-down file, row y is stored
// row 4 - y.
TEST_F(BmpFilesTest, RowReaderNibblesAndTopDownFiles) {
  for (int height : {5, -5}) {
    BmpSpec s;
    s.bits = 4;
    s.width = 9;
    s.height = height;
    std::string path = Write(BuildBmp(s));
    BmpPoint c1{7, 3}, c2{1, 2};  // corners in any order
    BmpRect* r = BmpRect_Open(path.c_str(), &c1, &c2, nullptr);
    ASSERT_NE(r, nullptr);
    uint8_t row[8];
    for (int y = 2; y <= 3; ++y) {
      ASSERT_EQ(BmpRect_ReadRow(row, r), 1);
      int stored = height < 0 ? 4 - y : y;
      for (int x = 0; x < 7; ++x) ASSERT_EQ(PixelOf(row, x, 4), TestPixel(stored, x + 1, 4));
    }
    EXPECT_EQ(BmpRect_ReadRow(row, r), 0);
    BmpRect_Close(r);
  }
  // A header the reader cannot use (32 bits) gives no reader.
  BmpSpec s32;
  s32.bits = 32;
  EXPECT_EQ(BmpRect_Open(Write(BuildBmp(s32)).c_str(), nullptr, nullptr, nullptr), nullptr);
}

// A 10-byte file holds the values 1..10. Mode 3 is refused, origin 0 seeks from the start and 1
// from the current position, and offsets must land in 0..9. A read past the end fails without
// moving the position.
TEST_F(BmpFilesTest, MappedFileBounds) {
  std::string path = Write(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  EXPECT_EQ(MapFile_Open(path.c_str(), 3), nullptr);
  MapFile* f = MapFile_Open(path.c_str(), kMapFileRead);
  ASSERT_NE(f, nullptr);
  uint8_t buf[16];
  EXPECT_EQ(MapFile_Seek(f, 10, 0), -9339);
  EXPECT_EQ(MapFile_Seek(f, -1, 0), -9339);
  EXPECT_EQ(MapFile_Seek(f, 8, 0), 0);
  EXPECT_EQ(MapFile_Read(f, buf, 3), -9344);
  EXPECT_EQ(MapFile_Read(f, buf, UINT64_MAX), -9344);
  EXPECT_EQ(MapFile_Read(f, buf, 2), 0);
  EXPECT_EQ(buf[1], 10);
  // Going back 3 from position 10 reaches 7, so the 3-byte read starts at value 8; extreme
  // relative offsets are refused.
  EXPECT_EQ(MapFile_Seek(f, -3, 1), 0);
  EXPECT_EQ(MapFile_Seek(f, INT64_MIN, 1), -9340);
  EXPECT_EQ(MapFile_Seek(f, INT64_MAX, 1), -9340);
  EXPECT_EQ(MapFile_Seek(f, 0, 2), -9341);
  EXPECT_EQ(MapFile_Read(f, buf, 3), 0);
  EXPECT_EQ(buf[0], 8);
  EXPECT_EQ(MapFile_Close(f), 0);
  EXPECT_EQ(MapFile_Close(nullptr), -9338);
  EXPECT_EQ(MapFile_Read(nullptr, buf, 1), -9342);
  EXPECT_EQ(MapFile_Seek(nullptr, 0, 0), -9471);
  EXPECT_EQ(MapFile_Open((dir_ + "/none").c_str(), kMapFileRead), nullptr);
}
}  // namespace
