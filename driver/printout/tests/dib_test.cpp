// The raster conversions: quarter turns by pixel, nearest scaling near 1,
// the two-colour mask, regions of non-key pixels and random dithering.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/printout/prn_dib.h"
#include "driver/printout/prn_dib_pixels.h"
#include "drawlib/global_mem.h"
#include "platform/gdi/gdi.h"
#include "toolframe/mem_blocks.h"

namespace {

// A DIB of our own blocks: value(x, y) per pixel, rows from the bottom.
struct TestDib {
  // Conversions given &info or &pixels may swap in new blocks; the destructor frees whatever these
  // then hold with Mem_Free.
  BITMAPINFO* info = nullptr;
  void* pixels = nullptr;
  // Row y starts at row * y with the padded stride from dibpx::RowBytes, and At reads the same
  // way, so At(x, y) gives back value(x, y) until a conversion moves the pixels.
  TestDib(int w, int h, int bits, uint32_t (*value)(int x, int y)) {
    info = Dib_CreateEmpty(w, h, bits, 3780, 3780);
    size_t row = dibpx::RowBytes(w, bits);
    // The block is zeroed, so the padding after each row's last pixel starts as 0.
    pixels = Mem_GlobalAllocZero(row, size_t(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) dibpx::Put(static_cast<uint8_t*>(pixels) + row * y, x, bits, value(x, y));
  }
  ~TestDib() {
    Mem_Free(info);
    Mem_Free(pixels);
  }
  // W and H read the current header, so after a turn or a scale they report the new size.
  int W() const { return info->bmiHeader.biWidth; }
  int H() const { return info->bmiHeader.biHeight; }
  uint32_t At(int x, int y) const {
    size_t row = dibpx::RowBytes(W(), info->bmiHeader.biBitCount);
    return dibpx::Get(static_cast<const uint8_t*>(pixels) + row * y, x, info->bmiHeader.biBitCount);
  }
};

// Each pixel of an image up to 16 wide gets its own nonzero value: (0, 0) is 1 and (2, 1) is 1 *
// 16 + 2 + 1 = 19, the largest in a 3 by 2 image.
uint32_t Distinct(int x, int y) { return uint32_t(y * 16 + x + 1); }
// Each channel is 127 of 255, just under half, so dithering should set about half the pixels.
uint32_t Grey127(int, int) { return 0x7F7F7F; }

// Counts pixels of value 1, the black palette entry after dithering, and the integer division
// truncates: 8191 of 16384 gives 49.
int BlackShare(const TestDib& d) {  // percent of set bits
  int black = 0;
  for (int y = 0; y < d.H(); ++y)
    for (int x = 0; x < d.W(); ++x) black += d.At(x, y) == 1;
  return black * 100 / (d.W() * d.H());
}

}  // namespace

// A rectangle copied out of a DIB, clamped to the image; packed pixels keep
// their values; a rectangle wholly outside is refused.
TEST(DibConversions, CropCopiesTheRectangleClampedToTheImage) {
  for (int bits : {1, 4, 8, 24}) {
    SCOPED_TRACE(bits);
    // (x + 2y) % 2 is x % 2, so columns alternate 0 and 1, a value every depth can hold.
    TestDib dib(10, 8, bits, [](int x, int y) { return uint32_t((x + 2 * y) % 2); });
    // Clamped to the 10 by 8 image with both ends included: x 0..4 gives width 5 and y 2..7 gives
    // height 6.
    const BmpPoint start{-3, 2}, end{4, 20};
    BITMAPINFO* info = nullptr;
    void* pixels = nullptr;
    ASSERT_EQ(Dib_CropCopy(dib.info, dib.pixels, &start, &end, &info, &pixels), 0);
    ASSERT_EQ(info->bmiHeader.biWidth, 5);   // x 0..4
    ASSERT_EQ(info->bmiHeader.biHeight, 6);  // y 2..7
    const size_t row = dibpx::RowBytes(5, bits);
    // Row y of the copy matches row y + 2 of the source, so the copy starts at the rectangle's
    // first stored row.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 5; ++x)
        ASSERT_EQ(dibpx::Get(static_cast<const uint8_t*>(pixels) + row * y, x, bits), dib.At(x, y + 2)) << x << "," << y;
    Mem_Free(info);
    Mem_Free(pixels);
  }
  TestDib dib(10, 8, 8, Distinct);
  // x 12 starts past the last column, 9, so the whole rectangle lies outside; a null header is
  // expected to give the same code.
  const BmpPoint start{12, 0}, end{20, 5};
  BITMAPINFO* info = nullptr;
  void* pixels = nullptr;
  EXPECT_EQ(Dib_CropCopy(dib.info, dib.pixels, &start, &end, &info, &pixels), -9394);
  EXPECT_EQ(Dib_CropCopy(nullptr, dib.pixels, &start, &end, &info, &pixels), -9394);
}

TEST(DibConversions, QuarterTurnsMovePixelsCounterClockwise) {
  for (int bits : {8, 24}) {
    // A 3 by 2 image becomes 2 by 3: Distinct(0, 0) = 1 lands at column 1, row 0, and Distinct(2,
    // 1) = 19 at column 0, row 2.
    TestDib d(3, 2, bits, Distinct);
    ASSERT_EQ(Dib_Rotate90(d.info, &d.pixels), 0);
    ASSERT_EQ(d.W(), 2);
    ASSERT_EQ(d.H(), 3);
    // Column x, row y goes to column height - 1 - y, row x.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(d.At(2 - 1 - y, x), Distinct(x, y)) << bits << " " << x << "," << y;
  }
  TestDib half(3, 2, 24, Distinct);
  ASSERT_EQ(Dib_Rotate180(half.info, &half.pixels), 0);
  // A half turn sends (x, y) to (width - 1 - x, height - 1 - y), so the corners swap.
  EXPECT_EQ(half.At(2, 1), Distinct(0, 0));
  EXPECT_EQ(half.At(0, 0), Distinct(2, 1));
  TestDib three(3, 2, 24, Distinct);
  ASSERT_EQ(Dib_Rotate270(three.info, &three.pixels), 0);
  EXPECT_EQ(three.At(0, 2), Distinct(0, 0));  // column x, row y to column y, row width - 1 - x
  EXPECT_EQ(three.At(1, 0), Distinct(2, 1));
}

TEST(DibConversions, FourQuarterTurnsOfPackedPixelsGiveTheImageBack) {
  // Widths that end inside a byte catch packing faults at 1 and 4 bits.
  for (int bits : {1, 4}) {
    // The unary + turns each captureless lambda into a function pointer, so both arms of ?: share
    // one type and fit TestDib's parameter.
    auto value = bits == 1 ? +[](int x, int y) { return uint32_t((x * 7 + y * 3) % 5 == 0); }
                           : +[](int x, int y) { return uint32_t((x * 5 + y) % 16); };
    // At 1 bit a 13-pixel row ends 5 bits into its second byte and a turned 9-pixel row 1 bit into
    // its second; at 4 bits both end halfway through a byte.
    TestDib d(13, 9, bits, value), original(13, 9, bits, value);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(Dib_Rotate90(d.info, &d.pixels), 0);
    ASSERT_EQ(d.W(), 13);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 13; ++x) ASSERT_EQ(d.At(x, y), original.At(x, y)) << bits << " " << x << "," << y;
  }
  TestDib none(3, 2, 24, Distinct);
  EXPECT_EQ(Dib_Rotate90(nullptr, &none.pixels), -9686);
  none.info->bmiHeader.biBitCount = 32;
  EXPECT_EQ(Dib_Rotate90(none.info, &none.pixels), -9021);
}

TEST(DibConversions, ScalingNearOneChangesNothingAndOtherwiseTakesNearestPixels) {
  // Factors within a millionth of 1 keep the very same pixel block, not a rescaled copy.
  for (double f : {1.000001, 0.999999}) {
    TestDib d(5, 4, 24, Distinct);
    void* before = d.pixels;
    EXPECT_EQ(Dib_ScaleNearest(d.info, &d.pixels, f, f), 0);
    EXPECT_EQ(d.pixels, before);
    EXPECT_EQ(d.W(), 5);
    EXPECT_EQ(d.H(), 4);
  }
  TestDib twice(3, 2, 8, Distinct);
  ASSERT_EQ(Dib_ScaleNearest(twice.info, &twice.pixels, 2, 2), 0);
  ASSERT_EQ(twice.W(), 6);
  ASSERT_EQ(twice.H(), 4);
  // Each pixel of the doubled image must be one of the six source values, all at most 19.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_LE(twice.At(x, y), Distinct(2, 1));
  EXPECT_EQ(twice.At(0, 0), Distinct(0, 0));
  EXPECT_EQ(twice.At(5, 3), Distinct(2, 1));
  TestDib tiny(3, 2, 24, Distinct);
  // Shrinking width 3 by 0.1 is expected to be refused with -9182.
  EXPECT_EQ(Dib_ScaleNearest(tiny.info, &tiny.pixels, 0.1, 1), -9182);
}

TEST(DibConversions, MaskAndRegionsFollowTheNonWhitePixels) {
  // Columns: white, near white (250), grey (200), black.
  TestDib d(4, 2, 24, [](int x, int) -> uint32_t {
    // 0xFAFAFA is 250 per channel and 0xC8C8C8 is 200.
    static const uint32_t c[] = {0xFFFFFF, 0xFAFAFA, 0xC8C8C8, 0};
    return c[x];
  });
  BmpPoint s{0, 0}, e{3, 1};
  struct Case {
    int tolerance;
    uint32_t bits;  // the mask's row, leftmost first
  } const cases[] = {{0, 0b0111}, {10, 0b0011}, {300, 0b0000}};
  for (const Case& c : cases) {
    BITMAPINFO* mi = nullptr;
    void* mp = nullptr;
    ASSERT_EQ(Dib_TwoColourMask(d.info, d.pixels, &s, &e, c.tolerance, &mi, &mp), 0);
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(dibpx::Get(static_cast<uint8_t*>(mp), x, 1), (c.bits >> (3 - x)) & 1) << c.tolerance << " " << x;
    Mem_Free(mi);
    Mem_Free(mp);
  }
  // Key -1: the whole rectangle, scaled.
  HRGN all = Dib_RegionExcept(d.info, d.pixels, &s, &e, 2.0, 3.0, -1);
  ASSERT_NE(all, HRGN(0));
  RECT box{};
  GetRgnBox(all, &box);
  EXPECT_EQ((std::vector<LONG>{box.left, box.top, box.right, box.bottom}), (std::vector<LONG>{0, 0, 8, 6}));
  DeleteObject(all);
  // Key white: the three other columns, every row.
  HRGN ink = Dib_RegionExcept(d.info, d.pixels, &s, &e, 1.0, 1.0, RGB(255, 255, 255));
  ASSERT_NE(ink, HRGN(0));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PtInRegion(ink, x, y) != 0, x > 0) << x << "," << y;
  DeleteObject(ink);
  TestDib white(3, 3, 24, [](int, int) -> uint32_t { return 0xFFFFFF; });
  BmpPoint we{2, 2};
  // When every pixel matches the key, the function returns no region handle at all, not an empty
  // one.
  EXPECT_EQ(Dib_RegionExcept(white.info, white.pixels, &s, &we, 1, 1, RGB(255, 255, 255)), HRGN(0));
}

TEST(DibConversions, DitheringGreyGivesRandomDotsAtItsDarkness) {
  TestDib a(128, 128, 24, Grey127), b(128, 128, 24, Grey127);
  ASSERT_EQ(Dib_DitherToMono(&a.info, &a.pixels), 0);
  ASSERT_EQ(Dib_DitherToMono(&b.info, &b.pixels), 0);
  ASSERT_EQ(a.info->bmiHeader.biBitCount, 1);
  EXPECT_EQ(a.info->bmiColors[0].rgbRed, 255);
  EXPECT_EQ(a.info->bmiColors[1].rgbRed, 0);
  EXPECT_NEAR(BlackShare(a), 50, 2);
  EXPECT_NEAR(BlackShare(b), 50, 2);
  size_t row = dibpx::RowBytes(128, 1);
  EXPECT_NE(std::memcmp(a.pixels, b.pixels, row * 128), 0) << "two runs draw different dots";
  // Width 33 is no multiple of 8, so the 1-bit rows end mid-byte; BlackShare stops at W, so
  // padding bits are not counted.
  TestDib white(33, 7, 24, [](int, int) -> uint32_t { return 0xFFFFFF; });
  TestDib black(33, 7, 8, [](int, int) -> uint32_t { return 0; });  // palette entry 0 is black
  ASSERT_EQ(Dib_DitherToMono(&white.info, &white.pixels), 0);
  ASSERT_EQ(Dib_DitherToMono(&black.info, &black.pixels), 0);
  EXPECT_EQ(BlackShare(white), 0);
  EXPECT_EQ(BlackShare(black), 100);
}
