/*
 * Each case builds BMPs with BmpFile_CreateFilled in the fixture's folder and acts on them through
 * the region, palette, header or DIB calls. It then reads the raw bytes back and checks them at
 * offsets derived from the layout: a 14-byte file header, a 40-byte info header, the palette, then
 * bottom-up rows padded to 4 bytes. The error codes of each call are checked the same way against
 * missing, short, malformed and hostile inputs.
 */
#include "driver/common/bmp_file_ops.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "drawlib/bmp_layout.h"
#include "driver/common/dib_put.h"
#include "driver/common/tests/drv_common_fixture.h"
#include "drawlib/mem_dc.h"

namespace {

using drvtest::DrvRoot;

// Only the size, dimensions, planes and depth are set; compression 0 is BI_RGB and the rest stays
// zero.
BITMAPINFOHEADER Header(int width, int height, int bits) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bits);
  return h;
}

// BITMAPINFO with room for a full colour table.
struct PaletteInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

class BmpFileOps : public DrvRoot {};

// An 8-bit 10 x 3 image has a 1024-byte palette, so the pixels start at 1078; each 10-byte row is
// padded to 12, which makes the file 1114 bytes.
TEST_F(BmpFileOps, CreateFilledWritesAWholeReadableFile) {
  const std::string path = Path("work/A.BMP");
  BITMAPINFOHEADER h = Header(10, 3, 8);
  ASSERT_EQ(BmpFile_CreateFilled(path.c_str(), &h, 0x5A), 0);
  std::string bytes = Read(path);
  const size_t offset = 14 + 40 + 256 * 4;
  ASSERT_EQ(bytes.size(), offset + 12 * 3);
  uint8_t head[14];
  ASSERT_EQ(BmpFile_ReadFileHeader(path.c_str(), head), 0);
  uint32_t size, off;
  std::memcpy(&size, head + 2, 4);
  std::memcpy(&off, head + 10, 4);
  EXPECT_EQ(size, bytes.size());
  EXPECT_EQ(off, offset);
  // offset + 5 is pixel 5 of the first file row, which holds the fill byte.
  EXPECT_EQ(static_cast<uint8_t>(bytes[offset + 5]), 0x5A);
  // With a null buffer the call gives the palette's size in bytes; a 24-bit file has no palette
  // and gives kBmpPaletteFull instead.
  EXPECT_EQ(BmpFile_GetPalette(path.c_str(), nullptr), 1024);
  BITMAPINFOHEADER h24 = Header(3, 3, 24);
  ASSERT_EQ(BmpFile_CreateFilled(Path("work/B.BMP").c_str(), &h24, 0), 0);
  EXPECT_EQ(BmpFile_GetPalette(Path("work/B.BMP").c_str(), nullptr), kBmpPaletteFull);
  EXPECT_EQ(BmpFile_GetPalette(nullptr, nullptr), kBmpPaletteNoPath);
}

TEST_F(BmpFileOps, TargetsPastFourGigabytesRefused) {
  // 70000 x 70000 at 24 bits is 14.7 GB: its size fields could not hold it.
  BITMAPINFOHEADER big = Header(70000, 70000, 24);
  EXPECT_EQ(BmpFile_CreateFilled(Path("work/BIG.BMP").c_str(), &big, 0), kBmpCreateBadArgs);
  // A refused target leaves no file.
  EXPECT_FALSE(std::filesystem::exists(Path("work/BIG.BMP")));
  // A 16-bit depth is refused as bad arguments, as the oversized image is.
  BITMAPINFOHEADER odd = Header(10, 10, 16);
  EXPECT_EQ(BmpFile_CreateFilled(Path("work/ODD.BMP").c_str(), &odd, 0), kBmpCreateBadArgs);
  BITMAPINFOHEADER h = Header(1, 1, 24);
  // A missing folder fails at the open.
  EXPECT_EQ(BmpFile_CreateFilled(Path("nofolder/X.BMP").c_str(), &h, 0), kBmpCreateOpen);
}

// In order: a null path, a missing file, a file shorter than the 14-byte header, and 20 bytes
// without the "BM" mark.
TEST_F(BmpFileOps, FileHeaderCodes) {
  uint8_t head[14];
  Write(Path("work/SHORT.BMP"), "BM12");
  Write(Path("work/NOTBM.BMP"), std::string(20, 'x'));
  EXPECT_EQ(BmpFile_ReadFileHeader(nullptr, head), kBmpHeadBadArgs);
  EXPECT_EQ(BmpFile_ReadFileHeader(Path("work/NONE.BMP").c_str(), head), kBmpHeadOpen);
  EXPECT_EQ(BmpFile_ReadFileHeader(Path("work/SHORT.BMP").c_str(), head), kBmpHeadShort);
  EXPECT_EQ(BmpFile_ReadFileHeader(Path("work/NOTBM.BMP").c_str(), head), kBmpHeadNotBm);
}

// An 8 x 6 image at 24 bits has file rows of 24 bytes, with no padding.
TEST_F(BmpFileOps, RegionRowsWrittenAndReadInPlace) {
  const std::string path = Path("work/R.BMP");
  BITMAPINFOHEADER h = Header(8, 6, 24);
  ASSERT_EQ(BmpFile_CreateFilled(path.c_str(), &h, 0), 0);
  uint64_t row_bytes = 0;
  // The region reaches past the right and bottom edges: clipped to 3 x 2.
  BmpRegion* w = BmpFile_RegionOpen(path.c_str(), POINT{5, 4}, SIZE{10, 10}, kBmpRegionWrite, &row_bytes);
  ASSERT_NE(w, nullptr);
  // 3 pixels of 3 bytes are 9 bytes, rounded up to 12.
  EXPECT_EQ(row_bytes, 12u);
  RECT r{};
  int bits = 0;
  // right and bottom are exclusive: x runs 5..7 and y runs 4..5.
  BmpFile_RegionRect(w, &r, &bits);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 4);
  EXPECT_EQ(r.right, 8);
  EXPECT_EQ(r.bottom, 6);
  EXPECT_EQ(bits, 24);
  std::vector<uint8_t> row(row_bytes, 0xAB);
  EXPECT_EQ(BmpFile_RegionPutRow(row.data(), w), 1);
  row.assign(row_bytes, 0xCD);
  EXPECT_EQ(BmpFile_RegionPutRow(row.data(), w), 1);
  // The region has only 2 rows, so a third put gives 0.
  EXPECT_EQ(BmpFile_RegionPutRow(row.data(), w), 0);
  EXPECT_EQ(BmpFile_RegionClose(w), 0);
  // Top row 4 is file row 1 (bottom-up), row 5 file row 0.
  std::string bytes = Read(path);
  // Pixel x 5 starts at byte 15 of a file row; byte 14 belongs to pixel 4, which lies outside the
  // region and stays 0.
  EXPECT_EQ(static_cast<uint8_t>(bytes[54 + 24 * 1 + 15]), 0xAB);
  EXPECT_EQ(static_cast<uint8_t>(bytes[54 + 24 * 0 + 15]), 0xCD);
  EXPECT_EQ(static_cast<uint8_t>(bytes[54 + 24 * 1 + 14]), 0);
  // A read region from x 4: got[0] is untouched pixel 4, got[3] is pixel 5 as written.
  BmpRegion* rd = BmpFile_RegionOpen(path.c_str(), POINT{4, 4}, SIZE{2, 1}, kBmpRegionRead, &row_bytes);
  ASSERT_NE(rd, nullptr);
  std::vector<uint8_t> got(row_bytes);
  EXPECT_EQ(BmpFile_RegionGetRow(got.data(), rd), 1);
  EXPECT_EQ(got[0], 0);
  EXPECT_EQ(got[3], 0xAB);
  // A read region takes no rows.
  EXPECT_EQ(BmpFile_RegionPutRow(got.data(), rd), kBmpRegionBadHandle);  // read-only
  EXPECT_EQ(BmpFile_RegionClose(rd), 0);
  // Closing null is reported, not ignored.
  EXPECT_EQ(BmpFile_RegionClose(nullptr), kBmpRegionNone);
}

// Rows moved file to file land exactly where the same rows read and written
// one by one land: whole rows of equal files (one span), a block inside a
// wider picture (row by row), at 8 and 24 bits; other depth pairs move
// nothing and say so.
TEST_F(BmpFileOps, RegionRowsCopiedFileToFileLandAsRowByRow) {
  struct Case {
    const char* name;
    int bits, source_w, source_h, target_w, target_h;
    POINT from, to;
    SIZE size;
  };
  // 13 pixels at 24 bits are 39 bytes padded to 40, so whole rows carry padding; the second case
  // moves a block row by row; the third is 8-bit, with whole rows into a taller target.
  const Case cases[] = {
      {"whole rows, 24 bits, padded", 24, 13, 9, 13, 9, {0, 0}, {0, 0}, {13, 9}},
      {"block in a wider target", 24, 13, 9, 40, 20, {2, 3}, {17, 6}, {7, 5}},
      {"whole rows into a part of a taller target", 8, 10, 6, 10, 15, {0, 0}, {0, 4}, {10, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = Path("work/S.BMP"), direct = Path("work/D.BMP"), by_rows = Path("work/E.BMP");
    BITMAPINFOHEADER sh = Header(c.source_w, c.source_h, c.bits), th = Header(c.target_w, c.target_h, c.bits);
    ASSERT_EQ(BmpFile_CreateFilled(source.c_str(), &sh, 0), 0);
    ASSERT_EQ(BmpFile_CreateFilled(direct.c_str(), &th, 0x11), 0);
    ASSERT_EQ(BmpFile_CreateFilled(by_rows.c_str(), &th, 0x11), 0);
    // Every byte of the source differs, padding aside.
    uint64_t row_bytes = 0;
    BmpRegion* w = BmpFile_RegionOpen(source.c_str(), POINT{0, 0}, SIZE{c.source_w, c.source_h}, kBmpRegionWrite,
                                      &row_bytes);
    ASSERT_NE(w, nullptr);
    std::vector<uint8_t> row(row_bytes);
    for (int y = 0; y < c.source_h; ++y) {
      // The pattern changes with both row and column.
      for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(y * 31 + i * 7 + 1);
      ASSERT_EQ(BmpFile_RegionPutRow(row.data(), w), 1);
    }
    BmpFile_RegionClose(w);

    BmpRegion* in = BmpFile_RegionOpen(source.c_str(), c.from, c.size, kBmpRegionRead, nullptr);
    BmpRegion* out = BmpFile_RegionOpen(direct.c_str(), c.to, c.size, kBmpRegionWrite, nullptr);
    ASSERT_TRUE(in && out);
    // CopyRows gives 1 when it moved the rows and 0 once the region has none left.
    EXPECT_EQ(BmpFile_RegionCopyRows(in, out, c.size.cy), 1);
    EXPECT_EQ(BmpFile_RegionCopyRows(in, out, c.size.cy), 0);  // nothing left
    BmpFile_RegionClose(in);
    BmpFile_RegionClose(out);

    in = BmpFile_RegionOpen(source.c_str(), c.from, c.size, kBmpRegionRead, &row_bytes);
    out = BmpFile_RegionOpen(by_rows.c_str(), c.to, c.size, kBmpRegionWrite, nullptr);
    row.assign(row_bytes, 0);
    while (BmpFile_RegionGetRow(row.data(), in) == 1) ASSERT_EQ(BmpFile_RegionPutRow(row.data(), out), 1);
    BmpFile_RegionClose(in);
    BmpFile_RegionClose(out);
    const std::string a = Read(direct), b = Read(by_rows);
    // The pixel rows match; a whole-row copy may also carry the source's
    // padding bytes, which no reader looks at.
    ASSERT_EQ(a.size(), b.size());
    // file_row is the padded stride, pixels excludes the padding: 40 and 39 for 13 pixels at 24
    // bits.
    const uint64_t file_row = Bmp_RowBytes64(c.target_w, c.bits), pixels = uint64_t(c.target_w) * (c.bits / 8);
    // Everything before the rows is the headers and palette, compared whole.
    const size_t offset = a.size() - file_row * c.target_h;
    EXPECT_EQ(a.substr(0, offset), b.substr(0, offset));
    for (int y = 0; y < c.target_h; ++y)
      EXPECT_EQ(a.substr(offset + y * file_row, pixels), b.substr(offset + y * file_row, pixels)) << "file row " << y;
  }

  // A depth pair the bytes do not carry over: refused before anything moves.
  const std::string one = Path("work/O.BMP"), eight = Path("work/P.BMP");
  // From 1 to 8 bits the bytes cannot carry over, so the copy is refused and the target's bytes
  // stay as before.
  BITMAPINFOHEADER h1 = Header(16, 4, 1), h8 = Header(16, 4, 8);
  ASSERT_EQ(BmpFile_CreateFilled(one.c_str(), &h1, 0xFF), 0);
  ASSERT_EQ(BmpFile_CreateFilled(eight.c_str(), &h8, 0), 0);
  const std::string before = Read(eight);
  BmpRegion* in = BmpFile_RegionOpen(one.c_str(), POINT{0, 0}, SIZE{16, 4}, kBmpRegionRead, nullptr);
  BmpRegion* out = BmpFile_RegionOpen(eight.c_str(), POINT{0, 0}, SIZE{16, 4}, kBmpRegionWrite, nullptr);
  EXPECT_EQ(BmpFile_RegionCopyRows(in, out, 4), kBmpRegionNoDirectCopy);
  // Here the read region is passed as the target.
  EXPECT_EQ(BmpFile_RegionCopyRows(out, in, 4), kBmpRegionBadHandle);  // into a read-only region
  BmpFile_RegionClose(in);
  BmpFile_RegionClose(out);
  EXPECT_EQ(Read(eight), before);
}

// A 1-bit row packs pixels from the high bit, and the 2-entry palette puts the pixels at 14 + 40 +
// 8. Clearing pixels 3..8 of an all-ones row leaves 11100000 (0xE0) and 01111111 (0x7F).
TEST_F(BmpFileOps, OneBitRowsMergeWithTheirNeighbours) {
  const std::string path = Path("work/M.BMP");
  BITMAPINFOHEADER h = Header(16, 1, 1);
  ASSERT_EQ(BmpFile_CreateFilled(path.c_str(), &h, 0xFF), 0);
  uint64_t row_bytes = 0;
  BmpRegion* w = BmpFile_RegionOpen(path.c_str(), POINT{3, 0}, SIZE{6, 1}, kBmpRegionWrite, &row_bytes);
  ASSERT_NE(w, nullptr);
  const uint8_t zeros[4] = {0, 0, 0, 0};
  EXPECT_EQ(BmpFile_RegionPutRow(zeros, w), 1);
  BmpFile_RegionClose(w);
  std::string bytes = Read(path);
  const size_t pixels = 14 + 40 + 8;
  // Pixels 3..8 cleared, 0..2 and 9..15 kept.
  EXPECT_EQ(static_cast<uint8_t>(bytes[pixels]), 0xE0);
  EXPECT_EQ(static_cast<uint8_t>(bytes[pixels + 1]), 0x7F);
}

TEST_F(BmpFileOps, RegionOutsideTheImageIsEmpty) {
  const std::string path = Path("work/E.BMP");
  BITMAPINFOHEADER h = Header(4, 4, 8);
  ASSERT_EQ(BmpFile_CreateFilled(path.c_str(), &h, 0), 0);
  // Past the right edge, past the bottom, wholly before the origin, and at INT_MAX, where origin
  // plus size would overflow an int. Each opens, but has no rows and a row size of 0.
  for (POINT origin : {POINT{10, 0}, POINT{0, 4}, POINT{-10, -10}, POINT{INT_MAX, INT_MAX}}) {
    uint64_t row_bytes = 99;
    BmpRegion* r = BmpFile_RegionOpen(path.c_str(), origin, SIZE{5, 5}, kBmpRegionRead, &row_bytes);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(row_bytes, 0u);
    uint8_t row[8];
    EXPECT_EQ(BmpFile_RegionGetRow(row, r), 0);
    BmpFile_RegionClose(r);
  }
}

// Each variant of a valid 4 x 4 file changes one field: 10 is the pixel offset, 14 the header
// size, 18 the width, 22 the height, 30 the compression. Every one must be refused by RegionOpen,
// GetPalette and SetPalette alike.
TEST_F(BmpFileOps, HostileHeadersRefused) {
  const std::string good = Path("work/G.BMP");
  BITMAPINFOHEADER h = Header(4, 4, 24);
  ASSERT_EQ(BmpFile_CreateFilled(good.c_str(), &h, 0), 0);
  const std::string bytes = Read(good);
  auto with = [&](size_t offset, uint32_t value) {
    std::string b = bytes;
    std::memcpy(&b[offset], &value, 4);
    return b;
  };
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"truncated rows", bytes.substr(0, bytes.size() - 1)},
      {"pixel offset past the file", with(10, 0x7FFFFFFF)},
      {"height INT_MIN", with(22, 0x80000000u)},
      {"huge width", with(18, 0x7FFFFFFF)},
      {"header size 9", with(14, 9)},
      {"compressed", with(30, 1)},
  };
  for (const Case& c : cases) {
    const std::string path = Path("work/H.BMP");
    Write(path, c.bytes);
    uint64_t row_bytes = 0;
    BmpRegion* r = BmpFile_RegionOpen(path.c_str(), POINT{0, 0}, SIZE{4, 4}, kBmpRegionRead, &row_bytes);
    EXPECT_EQ(r, nullptr) << c.name;
    BmpFile_RegionClose(r);
    EXPECT_EQ(BmpFile_GetPalette(path.c_str(), nullptr), -9005) << c.name;
    RGBQUAD q{};
    EXPECT_EQ(BmpFile_SetPalette(path.c_str(), &q, 1), -9105) << c.name;
  }
}

// RGBQUAD lists blue, green, red, so b[1] is red and matches RGB(255, 0, 0). The merge keeps a's
// black and white and adds only red, giving 3 entries; a null output asks for the count alone.
TEST(BmpPalette, FindMergeInvert) {
  const RGBQUAD a[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  const RGBQUAD b[3] = {{255, 255, 255, 0}, {0, 0, 255, 0}, {0, 0, 0, 0}};
  EXPECT_EQ(BmpFile_PaletteFind(RGB(255, 0, 0), b, 3), 1);
  EXPECT_EQ(BmpFile_PaletteFind(RGB(1, 2, 3), b, 3), kBmpNoPaletteIndex);
  RGBQUAD merged[5];
  EXPECT_EQ(BmpFile_PaletteMerge(nullptr, a, 2, b, 3), 3);
  EXPECT_EQ(BmpFile_PaletteMerge(merged, a, 2, b, 3), 3);
  EXPECT_EQ(merged[2].rgbRed, 255);
  EXPECT_EQ(BmpFile_PaletteMerge(merged, nullptr, 2, b, 3), kBmpMergeBadArgs);
  uint8_t bytes[3] = {0, 0x0F, 0xFF};
  // Inverting complements every byte: 0x0F becomes 0xF0.
  EXPECT_EQ(BmpFile_InvertBytes(bytes, 3), 0);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xF0);
  EXPECT_EQ(BmpFile_InvertBytes(nullptr, 3), kBmpInvertBadArgs);
}

// A 4-bit image holds 16 colours, so of the 20 given only 16 are stored, which is 64 bytes; entry
// 1 was given blue 10, green 20, red 30.
TEST_F(BmpFileOps, PaletteAndHeaderRewritten) {
  const std::string path = Path("work/P.BMP");
  BITMAPINFOHEADER h = Header(4, 2, 4);
  ASSERT_EQ(BmpFile_CreateFilled(path.c_str(), &h, 0), 0);
  RGBQUAD colours[20] = {};
  colours[1] = RGBQUAD{10, 20, 30, 0};
  EXPECT_EQ(BmpFile_SetPalette(path.c_str(), colours, 20), 0);  // room for 16
  RGBQUAD back[16];
  EXPECT_EQ(BmpFile_GetPalette(path.c_str(), back), 64);
  EXPECT_EQ(back[1].rgbRed, 30);
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[16];
  } info{};
  info.header = h;
  info.header.biXPelsPerMeter = 3780;
  EXPECT_EQ(BmpFile_WriteHeader(path.c_str(), reinterpret_cast<BITMAPINFO*>(&info)), 0);
  std::string bytes = Read(path);
  int32_t ppm;
  // biXPelsPerMeter sits 24 bytes into the info header.
  std::memcpy(&ppm, &bytes[14 + 24], 4);
  EXPECT_EQ(ppm, 3780);
  // A header whose rows no longer match the file's is refused with -9102.
  info.header.biWidth = 5;  // the rows would no longer match
  EXPECT_EQ(BmpFile_WriteHeader(path.c_str(), reinterpret_cast<BITMAPINFO*>(&info)), -9102);
}

// The two OS/2 kinds have their header and palette rewritten too: the
// 64-byte header's first 40 bytes (its last 24 kept), the 12-byte core
// header's colours in their three bytes; the rows stay.
TEST_F(BmpFileOps, Os2HeadersAndPalettesRewritten) {
  // The 12-byte core header has 2-byte dimensions and 3-byte colour entries; the 64-byte header
  // has 4-byte fields and 4-byte entries.
  for (const uint32_t header : {12u, 64u}) {
    SCOPED_TRACE(header);
    const size_t entry = header == 12 ? 3 : 4;
    const size_t offset = 14 + header + 2 * entry;
    // 2 x 2 pixels of 1 bit: two rows of 4 bytes.
    std::string file(offset + 8, '\0');
    auto put = [&](size_t at, uint32_t v, int n) {
      for (int i = 0; i < n; ++i) file[at + i] = char(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, uint32_t(file.size()), 4);
    put(10, uint32_t(offset), 4);
    put(14, header, 4);
    if (header == 12) {
      put(18, 2, 2), put(20, 2, 2), put(22, 1, 2), put(24, 1, 2);
    } else {
      put(18, 2, 4), put(22, 2, 4), put(26, 1, 2), put(28, 1, 2);
      // Bytes 54..77 are the last 24 of the 64-byte header; the pattern shows they are kept.
      for (size_t i = 54; i < 78; ++i) file[i] = char(0x40 + i);  // the OS/2 fields
    }
    // Entry 0 stays black, entry 1 becomes white.
    put(14 + header + entry, 0xFFFFFF, 3);  // black, white
    // One set pixel per row, so the rows can be checked as unchanged.
    put(offset, 0x80, 1), put(offset + 4, 0x40, 1);
    const std::string path = Path("work/OS2.BMP");
    Write(path, file);
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colours[2];
    } info{};
    info.header = Header(2, 2, 1);
    info.header.biXPelsPerMeter = 3780;
    info.colours[0] = RGBQUAD{10, 20, 30, 0};
    info.colours[1] = RGBQUAD{40, 50, 60, 0};
    ASSERT_EQ(BmpFile_WriteHeader(path.c_str(), reinterpret_cast<BITMAPINFO*>(&info)), 0);
    std::string want = file;
    for (int i = 0; i < 2; ++i)
      for (int c = 0; c < 3; ++c) want[14 + header + i * entry + c] = char(i * 30 + 10 + c * 10);
    // The core header itself stays as it was; the 64-byte one takes the given header with its own
    // size, 2 colours and an 8-byte image.
    if (header == 64) {
      BITMAPINFOHEADER h = info.header;
      h.biSize = 64;
      h.biClrUsed = 2;
      h.biSizeImage = 8;
      std::memcpy(&want[14], &h, 40);
    }
    EXPECT_EQ(Read(path), want);
    info.header.biWidth = 3;
    // A 3-pixel width no longer fits the rows.
    EXPECT_EQ(BmpFile_WriteHeader(path.c_str(), reinterpret_cast<BITMAPINFO*>(&info)), -9102);
  }
}

}  // namespace

namespace {

// The colour table of a DIB section: 4 bytes per entry for 1 to 8 bits, none
// for more, and a refusal without a DC or a bitmap.
TEST(DibPalette, ColourTableOfADibSection) {
  PaletteInfo info{};
  info.header = Header(4, 4, 8);
  info.header.biClrUsed = 256;
  // Entry i is blue i, green 255 - i, red 7, so entry 3 has green 252.
  for (int i = 0; i < 256; ++i) info.colours[i] = RGBQUAD{BYTE(i), BYTE(255 - i), 7, 0};
  HDC dc = 0;
  HBITMAP dib = 0;
  ASSERT_EQ(Dib_CreateSection(0, reinterpret_cast<BITMAPINFO*>(&info), &dc, &dib, nullptr), 0);
  RGBQUAD got[256] = {};
  EXPECT_EQ(Dib_GetPalette(dc, dib, nullptr), 1024);  // the size alone
  ASSERT_EQ(Dib_GetPalette(dc, dib, got), 1024);
  EXPECT_EQ(got[3].rgbBlue, 3);
  EXPECT_EQ(got[3].rgbGreen, 252);
  EXPECT_EQ(got[255].rgbRed, 7);
  Dib_DeleteMemDC(dc, dib);

  info.header = Header(4, 4, 24);
  ASSERT_EQ(Dib_CreateSection(0, reinterpret_cast<BITMAPINFO*>(&info), &dc, &dib, nullptr), 0);
  // A 24-bit section has no table; a null DC or bitmap gives -9279.
  EXPECT_EQ(Dib_GetPalette(dc, dib, got), kBmpPaletteFull);
  EXPECT_EQ(Dib_GetPalette(0, dib, got), -9279);
  EXPECT_EQ(Dib_GetPalette(dc, 0, got), -9279);
  Dib_DeleteMemDC(dc, dib);
}

// A palette DIB written into a 24-bit file takes its colours from the
// section's colour table; a given palette replaces the first entries.
TEST_F(BmpFileOps, PutDibColoursPalettePixelsByTheColourTable) {
  const std::string path = Path("work/P.BMP");
  BITMAPINFOHEADER file_header = Header(4, 2, 24);
  ASSERT_EQ(BmpFile_CreateFilled(path.c_str(), &file_header, 0), 0);
  PaletteInfo info{};
  // A 2 x 1 palette DIB whose pixels are 1 and 0 is put twice into a 4 x 2 file, one row down the
  // second time.
  info.header = Header(2, 1, 8);
  info.header.biClrUsed = 256;
  info.colours[0] = RGBQUAD{10, 20, 30, 0};
  info.colours[1] = RGBQUAD{40, 50, 60, 0};
  HDC dc = 0;
  HBITMAP dib = 0;
  void* bits = nullptr;
  ASSERT_EQ(Dib_CreateSection(0, reinterpret_cast<BITMAPINFO*>(&info), &dc, &dib, &bits), 0);
  static_cast<uint8_t*>(bits)[0] = 1;
  static_cast<uint8_t*>(bits)[1] = 0;
  ASSERT_EQ(BmpFile_PutDib(path.c_str(), POINT{1, 0}, dc, dib, nullptr, nullptr, nullptr, 0), 0);
  const RGBQUAD given{70, 80, 90, 0};
  // The given single entry replaces colour 0, so only the pixel that used it changes.
  ASSERT_EQ(BmpFile_PutDib(path.c_str(), POINT{1, 1}, dc, dib, nullptr, nullptr, &given, 1), 0);
  Dib_DeleteMemDC(dc, dib);

  const std::string bytes = Read(path);
  ASSERT_EQ(bytes.size(), 54u + 12 * 2);
  auto pixel = [&](int x, int y) {  // blue, green, red of the pixel, y from the top
    // Rows are 12 bytes, stored bottom-up, so row y from the top is file row 1 - y.
    const size_t at = 54 + 12 * (1 - y) + 3 * x;
    return std::vector<int>{uint8_t(bytes[at]), uint8_t(bytes[at + 1]), uint8_t(bytes[at + 2])};
  };
  // Pixel 0 lies left of the put and keeps the fill byte 0.
  EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(pixel(1, 0), (std::vector<int>{40, 50, 60}));
  EXPECT_EQ(pixel(2, 0), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(pixel(1, 1), (std::vector<int>{40, 50, 60}));
  EXPECT_EQ(pixel(2, 1), (std::vector<int>{70, 80, 90}));
}

}  // namespace
