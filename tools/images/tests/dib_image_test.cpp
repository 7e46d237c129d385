/*
 * Tests for the DIB helpers: row and file size arithmetic, 24-to-8-bit palette reduction checked
 * against a plain reimplementation, allocation failure leaving the input whole, argument and
 * bit-depth checks, gamma, hue/chroma/luma conversion, colour adjustment checked per pixel and
 * against row-by-row mapping, and memory DCs. Make24 builds the 24-bit pictures most tests start
 * from, in global blocks that each test frees with Mem_Free. Dib_24To8 hands its 8-bit result back
 * through the same two pointers. Dib_SetAllocatorForTests swaps in a failing allocator and is
 * reset to null right after the call under test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "drawlib/global_mem.h"
#include "platform/gdi/gdi.h"
#include "tools/images/dib_image.h"
#include "toolframe/mem_blocks.h"

namespace {
// A 24-bit DIB in global blocks; colour(x, y) gives each pixel (b, g, r).
template <class F>
void Make24(int width, int height, F color, BITMAPINFO** info, void** px) {
  *info = static_cast<BITMAPINFO*>(Mem_GlobalAllocZero(1, 40));
  // The info block holds only the 40-byte header with no palette; after a reduction the tests read
  // all 256 colour entries through the returned pointer.
  BITMAPINFOHEADER& h = (*info)->bmiHeader;
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  // Rows are padded to four bytes, so pixel (x, y) sits at y * rb + x * 3 in stored row order;
  // width 33 gives 99 bytes, padded to 100.
  uint32_t rb = Dib_RowBytes(&h);
  h.biSizeImage = rb * height;
  auto* p = static_cast<uint8_t*>(Mem_GlobalAllocZero(1, h.biSizeImage));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      auto [b, g, r] = color(x, y);
      p[y * rb + x * 3] = b;
      p[y * rb + x * 3 + 1] = g;
      p[y * rb + x * 3 + 2] = r;
    }
  *px = p;
}

TEST(DibImageTest, Sizes) {
  BITMAPINFOHEADER h{};
  h.biWidth = 10;
  h.biHeight = 3;
  h.biBitCount = 4;
  // Width 10 at 4 bits is 40 bits, 5 bytes, padded to 8.
  EXPECT_EQ(Dib_RowBytes(&h), 8u);
  EXPECT_EQ(Dib_RowBytes(nullptr), 0u);
  // 54 bytes of file and info header, 16 palette entries of 4 bytes, and 3 rows of 8 bytes.
  EXPECT_EQ(Dib_FileSize(&h), 54.0 + 64 + 24);
  EXPECT_EQ(Dib_FileSize(nullptr), 0.0);
  EXPECT_EQ(Dib_InfoBytes(&h), 40 + 64);
  h.biClrUsed = 3;
  // With biClrUsed set the palette has that many entries: 40 + 3 * 4.
  EXPECT_EQ(Dib_InfoBytes(&h), 52);
  h.biBitCount = 24;
  // 24-bit pixels carry no palette.
  EXPECT_EQ(Dib_InfoBytes(&h), 40);
}

TEST(DibImageTest, FewColoursAreKeptExactlyAndImageSizeFollows) {
  BITMAPINFO* info = nullptr;
  void* px = nullptr;
  auto color = [](int x, int y) {
    int i = (x + y * 7) % 200;
    // i runs 0..199 and each i gives its own blue, so the picture has 200 colours, few enough to
    // be kept exactly.
    return std::tuple<uint8_t, uint8_t, uint8_t>(i, 255 - i, (i * 5) & 0xFF);
  };
  Make24(33, 20, color, &info, &px);
  ASSERT_EQ(Dib_24To8(&info, &px), 0);
  const BITMAPINFOHEADER& h = info->bmiHeader;
  EXPECT_EQ(h.biBitCount, 8);
  EXPECT_EQ(h.biSizeImage, 36u * 20);  // the 8-bit image, not the old 24-bit size
  // Each 8-bit row is 33 index bytes padded to 36; every index must lead back to the pixel's exact
  // original colour.
  const auto* p = static_cast<const uint8_t*>(px);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 33; ++x) {
      const RGBQUAD& q = info->bmiColors[p[y * 36 + x]];
      auto [b, g, r] = color(x, y);
      ASSERT_EQ(q.rgbBlue, b);
      ASSERT_EQ(q.rgbGreen, g);
      ASSERT_EQ(q.rgbRed, r);
    }
  for (int i = 200; i < 256; ++i) EXPECT_EQ(info->bmiColors[i].rgbGreen, 0) << i;  // unused entries stay zero
  // A second call finds the now 8-bit image and is refused with -9176.
  EXPECT_EQ(Dib_24To8(&info, &px), -9176);
  Mem_Free(info);
  Mem_Free(px);
}

TEST(DibImageTest, ManyColoursLoseTheBlueLowBitFirst) {
  // 3000 colours that differ only in the blue low bit in pairs: 1500 remain.
  BITMAPINFO* info = nullptr;
  void* px = nullptr;
  Make24(100, 30, [](int x, int y) {
    int i = x + y * 100;
    // Blue's low bit is i % 2 and its next three bits (i / 2) % 8, green is i / 16; red stays 3
    // for every i below 3000, since i / 16 never reaches 256. Dropping blue's low bit merges pixel
    // i with i ^ 1: 3000 colours become 1500, under 2049.
    return std::tuple<uint8_t, uint8_t, uint8_t>((i % 2) | ((i / 2) % 8) << 1, (i / 16) % 256, (i / 16) / 256 * 40 + 3);
  }, &info, &px);
  // Room for the header and 256 palette entries, which Dib_PaletteReduce writes into this info
  // while the indices go to target.
  BITMAPINFO* big = static_cast<BITMAPINFO*>(Mem_GlobalAllocZero(1, 40 + 4 * 256));
  big->bmiHeader = info->bmiHeader;
  std::vector<uint8_t> target(100 * 30);
  ASSERT_EQ(Dib_PaletteReduce(big, px, target.data(), 256, 255, 255, 255), 1);
  // Every chosen colour was taken with blue's low bit masked off.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(big->bmiColors[i].rgbBlue & 1, 0) << i;
  Mem_Free(big);
  Mem_Free(info);
  Mem_Free(px);
}

// The popularity reduction as plainly defined: count the colours from the
// first pixel; past 2049 colours drop a bit (blue, then red, then green) and
// count again from the first pixel; the most frequent colours, ties to the
// first met, make the palette; every other colour takes the nearest entry.
struct PlainReduction {
  std::vector<RGBQUAD> palette;
  std::vector<uint8_t> indices;  // one per pixel, rows as stored
};
// Counting stops at the 2050th distinct colour: the scan is abandoned, one more bit dropped, and
// counting restarts from the first pixel, so colours already seen are counted again under the
// coarser key.
PlainReduction ReducePlainly(const uint8_t* px, int width, int height, uint32_t row) {
  int mr = 255, mg = 255, mb = 255;
  std::vector<uint32_t> order, counts;
  std::map<uint32_t, size_t> seen;
  // Packs the masked channels as b | g << 8 | r << 16; palette entries are built from these masked
  // values.
  auto key = [&](const uint8_t* p) { return uint32_t(p[0] & mb) | uint32_t(p[1] & mg) << 8 | uint32_t(p[2] & mr) << 16; };
  for (bool full = true; full;) {
    full = false;
    order.clear(), counts.clear(), seen.clear();
    for (int y = 0; y < height && !full; ++y)
      for (int x = 0; x < width && !full; ++x) {
        const uint32_t k = key(px + y * row + x * 3);
        if (auto it = seen.find(k); it != seen.end()) {
          ++counts[it->second];
        } else if (order.size() == 2049) {
          full = true;
        } else {
          seen[k] = order.size(), order.push_back(k), counts.push_back(1);
        }
      }
    if (!full) break;
    // Drops rotate: from 255, 255, 255 blue goes to 0xFE, then red (255 > 254), then green, then
    // blue again to 0xFC, each shift clearing the lowest bit still kept.
    if (mg > mr) mg = (mg << 1) & 0xFF;
    else if (mr > mb) mr = (mr << 1) & 0xFF;
    else mb = (mb << 1) & 0xFF;
  }
  std::vector<size_t> byCount(order.size());
  for (size_t i = 0; i < byCount.size(); ++i) byCount[i] = i;
  // stable_sort keeps first-appearance order among equal counts, so ties go to the colour met
  // first.
  std::stable_sort(byCount.begin(), byCount.end(), [&](size_t a, size_t b) { return counts[a] > counts[b]; });
  PlainReduction out;
  std::map<uint32_t, uint8_t> index;
  for (size_t i = 0; i < std::min<size_t>(256, byCount.size()); ++i) {
    const uint32_t k = order[byCount[i]];
    out.palette.push_back(RGBQUAD{uint8_t(k), uint8_t(k >> 8), uint8_t(k >> 16), 0});
    index[k] = uint8_t(i);
  }
  for (uint32_t k : order) {
    if (index.count(k)) continue;
    // 0x30000 (196608) exceeds the largest squared distance 3 * 255² = 195075, so every colour
    // finds an entry; the strict < keeps the lowest index on ties.
    int best = 0, bestDist = 0x30000;
    for (size_t i = 0; i < out.palette.size(); ++i) {
      const RGBQUAD& q = out.palette[i];
      const int db = int(k & 0xFF) - q.rgbBlue, dg = int(k >> 8 & 0xFF) - q.rgbGreen, dr = int(k >> 16) - q.rgbRed;
      if (db * db + dg * dg + dr * dr < bestDist) bestDist = db * db + dg * dg + dr * dr, best = int(i);
    }
    index[k] = uint8_t(best);
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.indices.push_back(index[key(px + y * row + x * 3)]);
  return out;
}

// Same palette and same pixels as the plain definition, on pictures that
// overflow the colour table once or several times (the bits dropped at
// different pixels), with long runs of one colour, colours met again after
// other colours, and equal counts deciding by first appearance.
TEST(DibImageTest, PaletteReductionMatchesThePlainDefinition) {
  using Pixel = std::tuple<uint8_t, uint8_t, uint8_t>;
  const struct {
    const char* name;
    int width, height;
    Pixel (*color)(int x, int y);
  } pictures[] = {
      {"few colours in runs", 90, 40,
       [](int x, int y) { return (x / 9 + y) % 3 ? Pixel(255, 255, 255) : Pixel(x / 9 * 20, y * 5, 40); }},
      {"one overflow", 64, 50, [](int x, int y) { return Pixel(x * 4, y * 5, (x ^ y) & 1 ? 200 : 0); }},
      {"several overflows late", 200, 80,
       [](int x, int y) {
         // The first 30 rows and three columns in every 40 are one colour, met again between the
         // varying colours.
         if (y < 30 || x % 40 < 3) return Pixel(250, 250, 250);
         const int i = x / 2 + y * 100;
         return Pixel(i * 37 % 256, i * 11 % 256, i * 3 % 256);
       }},
      {"a shaded area", 160, 120,
       [](int x, int y) {
         if (x % 40 < 2 || y % 40 < 2) return Pixel(20, 20, 20);
         if (x > 60 && y > 50) return Pixel(255, 128 + (x + y) / 2 % 64, 64 + y % 64);
         return Pixel(255, 255, 255);
       }},
  };
  for (const auto& pic : pictures) {
    BITMAPINFO* info = nullptr;
    void* px = nullptr;
    Make24(pic.width, pic.height, pic.color, &info, &px);
    const uint32_t row24 = Dib_RowBytes(&info->bmiHeader);
    // The expected result is taken from the 24-bit pixels before Dib_24To8 replaces them.
    const PlainReduction want = ReducePlainly(static_cast<uint8_t*>(px), pic.width, pic.height, row24);
    ASSERT_EQ(Dib_24To8(&info, &px), 0) << pic.name;
    const uint32_t row8 = Dib_RowBytes(&info->bmiHeader);
    // Only as many entries as the plain palette has are compared.
    for (size_t i = 0; i < want.palette.size(); ++i) {
      const RGBQUAD& got = info->bmiColors[i];
      ASSERT_EQ(std::tie(got.rgbBlue, got.rgbGreen, got.rgbRed),
                std::tie(want.palette[i].rgbBlue, want.palette[i].rgbGreen, want.palette[i].rgbRed))
          << pic.name << " entry " << i;
    }
    const auto* p = static_cast<const uint8_t*>(px);
    for (int y = 0; y < pic.height; ++y)
      for (int x = 0; x < pic.width; ++x)
        ASSERT_EQ(p[y * row8 + x], want.indices[size_t(y) * pic.width + x]) << pic.name << " " << x << "," << y;
    Mem_Free(info);
    Mem_Free(px);
  }
}

// An allocator that fails from its n-th call on (counting from 1).
int g_allocs_left = 0;
void* FailingAlloc(size_t count, size_t size) {
  // Post-decrement: with g_allocs_left = 1 the first call succeeds and the second returns null.
  if (g_allocs_left-- <= 0) return nullptr;
  return Mem_GlobalAllocZero(count, size);
}

// Without memory for either new block the caller's 24-bit image is still
// whole: same blocks, same header, same pixels.
TEST(DibImageTest, FailedAllocationLeavesThe24BitImageWhole) {
  // 0 fails the first new block, 1 the second, so a failure after one block was already obtained
  // is covered too.
  for (int succeed : {0, 1}) {
    BITMAPINFO* info = nullptr;
    void* px = nullptr;
    Make24(37, 11, [](int x, int y) {
      return std::tuple<uint8_t, uint8_t, uint8_t>(x * 7, y * 20, (x * y) & 0xFF);
    }, &info, &px);
    const BITMAPINFO* oldInfo = info;
    const void* oldPx = px;
    BITMAPINFOHEADER header = info->bmiHeader;
    std::vector<uint8_t> pixels(static_cast<uint8_t*>(px), static_cast<uint8_t*>(px) + header.biSizeImage);
    g_allocs_left = succeed;
    Dib_SetAllocatorForTests(FailingAlloc);
    int rc = Dib_24To8(&info, &px);
    // Reset right after the call, so the later Dib_24To8 runs with the normal allocator.
    Dib_SetAllocatorForTests(nullptr);
    EXPECT_EQ(rc, -9178) << succeed;
    EXPECT_EQ(info, oldInfo);
    EXPECT_EQ(px, oldPx);
    EXPECT_EQ(std::memcmp(&info->bmiHeader, &header, sizeof header), 0);
    EXPECT_EQ(std::memcmp(px, pixels.data(), pixels.size()), 0) << succeed;
    EXPECT_EQ(Dib_24To8(&info, &px), 0);  // and it still reduces afterwards
    EXPECT_EQ(info->bmiHeader.biBitCount, 8);
    Mem_Free(info);
    Mem_Free(px);
  }
}

TEST(DibImageTest, WalkersRefuseEmptyHeaders) {
  BITMAPINFO* info = nullptr;
  void* px = nullptr;
  Make24(4, 4, [](int, int) { return std::tuple<uint8_t, uint8_t, uint8_t>(1, 2, 3); }, &info, &px);
  // Each of the three walkers answers a zero width with the same -9175.
  info->bmiHeader.biWidth = 0;
  EXPECT_EQ(Dib_24To8(&info, &px), -9175);
  EXPECT_EQ(Dib_Gamma(info, px, 2.0), -9175);
  EXPECT_EQ(Dib_AdjustColor(info, px, 10, 0, 0, 0xFFFFFF), -9175);
  info->bmiHeader.biWidth = 4;
  info->bmiHeader.biHeight = 0;
  EXPECT_EQ(Dib_24To8(&info, &px), -9175);
  info->bmiHeader.biHeight = -4;  // top-down rows are counted by the size
  EXPECT_EQ(Dib_Gamma(info, px, 2.0), 0);
  // The null-argument codes differ by function and by which argument is null.
  EXPECT_EQ(Dib_24To8(nullptr, &px), -9681);
  EXPECT_EQ(Dib_Gamma(info, nullptr, 2.0), -9693);
  EXPECT_EQ(Dib_AdjustColor(info, nullptr, 1, 0, 0, 0xFFFFFF), -9701);
  // Dib_Gamma answers 32-bit pixels with -9001, as Dib_AdjustColor does 16-bit ones below.
  info->bmiHeader.biBitCount = 32;
  EXPECT_EQ(Dib_Gamma(info, px, 2.0), -9001);
  EXPECT_EQ(Dib_Gamma(nullptr, px, 2.0), -9564);
  Mem_Free(info);
  Mem_Free(px);
}

TEST(DibImageTest, Gamma) {
  // The expected bytes match 255 * (v / 255)^(1 / gamma) cut to an integer: 128 gives 180.7, kept
  // as 180; 64 gives 127.7, kept as 127.
  EXPECT_EQ(Dib_GammaByte(128, 2.0), 180);
  EXPECT_EQ(Dib_GammaByte(64, 2.0), 127);
  EXPECT_EQ(Dib_GammaByte(255, 0.5), 255);
  uint8_t table[256];
  // A gamma this close to zero is refused.
  EXPECT_EQ(Dib_GammaTable(0.000001, table), -9124);
  EXPECT_EQ(Dib_GammaTable(2, nullptr), -9563);
  uint8_t r = 128, g = 64, b = 0;
  // A zero gamma gets its own code here.
  EXPECT_EQ(Dib_GammaRGB(&r, &g, &b, 0), -9123);
  EXPECT_EQ(Dib_GammaRGB(&r, &g, &b, 2), 0);
  EXPECT_EQ(r, 180);
  EXPECT_EQ(g, 127);

  BITMAPINFO* info = nullptr;
  void* px = nullptr;
  Make24(3, 2, [](int, int) { return std::tuple<uint8_t, uint8_t, uint8_t>(128, 64, 10); }, &info, &px);
  // A gamma within a hair of 1 leaves the byte as it was.
  EXPECT_EQ(Dib_Gamma(info, px, 1.000005), 0);
  EXPECT_EQ(static_cast<uint8_t*>(px)[0], 128);
  EXPECT_EQ(Dib_Gamma(info, px, 2.0), 0);
  // Three pixels make 9 bytes padded to 12, so byte 12 is the second row's first blue and byte 13
  // its green: 128 becomes 180 and 64 becomes 127.
  EXPECT_EQ(static_cast<uint8_t*>(px)[12], 180);
  EXPECT_EQ(static_cast<uint8_t*>(px)[13], 127);
  Mem_Free(info);
  Mem_Free(px);
}

TEST(DibImageTest, HueChromaLuma) {
  double h = -1, c = -1, y = -1;
  // A grey has no chroma; its hue comes back as exactly 0 and its luma equals the grey level.
  Color_RgbToHcy(90, 90, 90, &h, &c, &y);
  EXPECT_EQ(h, 0);
  EXPECT_NEAR(c, 0, 1e-9);
  EXPECT_NEAR(y, 90, 1e-9);
  // The round trip over 18 × 16 × 6 sampled colours stays within one unit per channel.
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 17)
      for (int b = 0; b < 256; b += 51) {
        Color_RgbToHcy(r, g, b, &h, &c, &y);
        int R, G, B;
        Color_HcyToRgb(h, c, y, &R, &G, &B);
        ASSERT_NEAR(R, r, 1);
        ASSERT_NEAR(G, g, 1);
        ASSERT_NEAR(B, b, 1);
      }
  // Null outputs are accepted on either side.
  Color_RgbToHcy(1, 2, 3, nullptr, nullptr, nullptr);
  int R = -1;
  // Luma 300 with no chroma comes back clamped to 255.
  Color_HcyToRgb(0, 0, 300, &R, nullptr, nullptr);
  EXPECT_EQ(R, 255);
}

TEST(DibImageTest, AdjustColor) {
  BITMAPINFO* info = nullptr;
  void* px = nullptr;
  Make24(5, 5, [](int x, int y) { return std::tuple<uint8_t, uint8_t, uint8_t>(x * 50, y * 60, 200 - x * 30); }, &info,
         &px);
  // Five pixels make 15 bytes padded to 16, so 80 bytes cover every row and i % 16 == 15 is a
  // padding byte, skipped below.
  std::vector<uint8_t> before(static_cast<uint8_t*>(px), static_cast<uint8_t*>(px) + 80);
  ASSERT_EQ(Dib_AdjustColor(info, px, 0, 0, 0, 0xFFFFFF), 0);
  for (int i = 0; i < 80; ++i)
    if (i % 16 < 15) {
      EXPECT_NEAR(static_cast<uint8_t*>(px)[i], before[i], 1) << i;
    }
  // Saturation -100 scales chroma by 0 and leaves every pixel grey.
  ASSERT_EQ(Dib_AdjustColor(info, px, 0, -100, 0, 0xFFFFFF), 0);
  auto* p = static_cast<uint8_t*>(px);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      uint8_t* q = p + y * 16 + x * 3;
      EXPECT_EQ(q[0], q[1]);
      EXPECT_EQ(q[1], q[2]);
    }
  // Only the red channel is written back.
  std::vector<uint8_t> grey(p, p + 80);
  // Mask 0xFF0000 writes red alone: brightness 50 raises red (byte 2) while blue (byte 0) keeps
  // its grey value.
  ASSERT_EQ(Dib_AdjustColor(info, px, 0, 0, 50, 0xFF0000), 0);
  EXPECT_GT(p[2], grey[2]);
  EXPECT_EQ(p[0], grey[0]);
  info->bmiHeader.biBitCount = 16;
  // 16-bit pixels are refused.
  EXPECT_EQ(Dib_AdjustColor(info, px, 0, 0, 0, 0xFFFFFF), -9001);
  Mem_Free(info);
  Mem_Free(px);
}

// The 24-bit pixels take the adjustment as one map per call; each pixel
// stays within one unit of the hue, chroma and luma formula worked per pixel,
// in a square picture and in rows longer than one block of the map, ending
// off a multiple of four pixels.
TEST(DibImageTest, AdjustColorOfPixelsFollowsTheFormula) {
  const struct {
    double hue, saturation, brightness;
  } settings[] = {{30, 20, 10}, {-45, -50, 0}, {180, 100, 40}, {359, 0, 0}, {0, -100, 20}, {90, 10, -30}};
  const struct {
    int width, height;
  } sizes[] = {{16, 16}, {613, 3}};
  BITMAPINFO* info = nullptr;
  void* px = nullptr;
  for (const auto& size : sizes)
    for (const auto& s : settings) {
      Make24(size.width, size.height, [](int x, int y) {
        return std::tuple<uint8_t, uint8_t, uint8_t>(x * 17, y * 17 + x / 16, (x * 7 + y * 11) % 256);
      }, &info, &px);
      const uint64_t row = Dib_RowBytes(&info->bmiHeader);
      std::vector<uint8_t> before(static_cast<uint8_t*>(px), static_cast<uint8_t*>(px) + row * size.height);
      ASSERT_EQ(Dib_AdjustColor(info, px, s.hue, s.saturation, s.brightness, 0xFFFFFF), 0);
      // Saturation -50 gives factor 0.5 and +100 gives 2; brightness 40 adds 102 to luma, while a
      // negative brightness adds nothing.
      const double factor = std::max((s.saturation + 100) * 0.01, 0.0), offset = std::max(s.brightness * 2.55, 0.0);
      const auto* p = static_cast<const uint8_t*>(px);
      for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
          // Expected values come from the untouched copy, converted to hue, chroma and luma,
          // shifted, scaled and offset, and converted back.
          const uint8_t* was = before.data() + y * row + x * 3;
          double hh, c, l;
          Color_RgbToHcy(was[2], was[1], was[0], &hh, &c, &l);
          int r, g, b;
          Color_HcyToRgb(hh + s.hue, c * factor, l + offset, &r, &g, &b);
          const uint8_t* now = p + y * row + x * 3;
          ASSERT_NEAR(now[2], r, 1) << s.hue << " " << x << "," << y;
          ASSERT_NEAR(now[1], g, 1) << s.hue << " " << x << "," << y;
          ASSERT_NEAR(now[0], b, 1) << s.hue << " " << x << "," << y;
        }
      // The row's padding bytes are left as they were.
      for (uint64_t i = uint64_t(size.width) * 3; i < row; ++i) ASSERT_EQ(p[i], before[i]) << i;
      Mem_Free(info);
      Mem_Free(px);
    }
}

// A large picture is mapped by several threads, each taking a share of the
// rows: every row comes out as it does mapped alone, the shares' first and
// last rows included, for each set of channels written back.
TEST(DibImageTest, AdjustColorOfALargePictureEqualsRowByRow) {
  constexpr int kWidth = 1501, kHeight = 1400;  // 2.1 million pixels
  // All channels, green alone, and red with blue.
  for (uint32_t mask : {0xFFFFFFu, 0x00FF00u, 0xFF00FFu}) {
    BITMAPINFO* info = nullptr;
    void* px = nullptr;
    Make24(kWidth, kHeight, [](int x, int y) {
      return std::tuple<uint8_t, uint8_t, uint8_t>(x * 3 + y, y * 5 - x, x ^ y);
    }, &info, &px);
    const uint64_t row = Dib_RowBytes(&info->bmiHeader);
    auto* p = static_cast<uint8_t*>(px);
    // A copy of the input, mapped below one row at a time.
    std::vector<uint8_t> alone(p, p + row * kHeight);
    ASSERT_EQ(Dib_AdjustColor(info, px, 140, 35, 12, mask), 0);
    // A one-row header with the same width, so each call maps a single row on its own.
    BITMAPINFO one{};
    one.bmiHeader = info->bmiHeader;
    one.bmiHeader.biHeight = 1;
    for (int y = 0; y < kHeight; ++y) ASSERT_EQ(Dib_AdjustColor(&one, alone.data() + y * row, 140, 35, 12, mask), 0);
    for (int y = 0; y < kHeight; ++y)
      ASSERT_EQ(std::memcmp(p + y * row, alone.data() + y * row, row), 0) << std::hex << mask << std::dec << " row " << y;
    Mem_Free(info);
    Mem_Free(px);
  }
}

TEST(DibImageTest, MemoryDCs) {
  HDC dc = 0;
  HBITMAP bm = 0;
  // A null dc pointer gives -2, a zero width -1.
  EXPECT_EQ(Dib_CreateMemDC(10, 10, 0, nullptr, &bm), -2);
  EXPECT_EQ(Dib_CreateMemDC(0, 10, 0, &dc, &bm), -1);
  // Third argument 0 gives a 24-bit DIB section, as the full DIBSECTION size returned by
  // GetObjectA shows.
  ASSERT_EQ(Dib_CreateMemDC(10, 6, 0, &dc, &bm), 0);
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectA(bm, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBmih.biBitCount, 24);
  EXPECT_EQ(ds.dsBmih.biHeight, -6);  // top-down
  // The far corner (9, 5) reads black, so the new bitmap starts cleared.
  EXPECT_EQ(GetPixel(dc, 9, 5), RGB(0, 0, 0));
  DeleteDC(dc);
  DeleteObject(bm);
  // Third argument 1 gives a 1-bit bitmap.
  ASSERT_EQ(Dib_CreateMemDC(10, 6, 1, &dc, &bm), 0);
  BITMAP b{};
  GetObjectA(bm, sizeof b, &b);
  EXPECT_EQ(b.bmBitsPixel, 1);
  DeleteDC(dc);
  DeleteObject(bm);
}
}  // namespace
