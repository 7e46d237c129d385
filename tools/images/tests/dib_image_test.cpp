#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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
  BITMAPINFOHEADER& h = (*info)->bmiHeader;
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 24;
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
  EXPECT_EQ(Dib_RowBytes(&h), 8u);
  EXPECT_EQ(Dib_RowBytes(nullptr), 0u);
  EXPECT_EQ(Dib_FileSize(&h), 54.0 + 64 + 24);
  EXPECT_EQ(Dib_FileSize(nullptr), 0.0);
  EXPECT_EQ(Dib_InfoBytes(&h), 40 + 64);
  h.biClrUsed = 3;
  EXPECT_EQ(Dib_InfoBytes(&h), 52);
  h.biBitCount = 24;
  EXPECT_EQ(Dib_InfoBytes(&h), 40);
}

TEST(DibImageTest, FewColoursAreKeptExactlyAndImageSizeFollows) {
  BITMAPINFO* info = nullptr;
  void* px = nullptr;
  auto color = [](int x, int y) {
    int i = (x + y * 7) % 200;
    return std::tuple<uint8_t, uint8_t, uint8_t>(i, 255 - i, (i * 5) & 0xFF);
  };
  Make24(33, 20, color, &info, &px);
  ASSERT_EQ(Dib_24To8(&info, &px), 0);
  const BITMAPINFOHEADER& h = info->bmiHeader;
  EXPECT_EQ(h.biBitCount, 8);
  EXPECT_EQ(h.biSizeImage, 36u * 20);  // the 8-bit image, not the old 24-bit size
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
    return std::tuple<uint8_t, uint8_t, uint8_t>((i % 2) | ((i / 2) % 8) << 1, (i / 16) % 256, (i / 16) / 256 * 40 + 3);
  }, &info, &px);
  BITMAPINFO* big = static_cast<BITMAPINFO*>(Mem_GlobalAllocZero(1, 40 + 4 * 256));
  big->bmiHeader = info->bmiHeader;
  std::vector<uint8_t> target(100 * 30);
  ASSERT_EQ(Dib_PaletteReduce(big, px, target.data(), 256, 255, 255, 255), 1);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(big->bmiColors[i].rgbBlue & 1, 0) << i;
  Mem_Free(big);
  Mem_Free(info);
  Mem_Free(px);
}

// An allocator that fails from its n-th call on (counting from 1).
int g_allocs_left = 0;
void* FailingAlloc(size_t count, size_t size) {
  if (g_allocs_left-- <= 0) return nullptr;
  return Mem_GlobalAllocZero(count, size);
}

// Without memory for either new block the caller's 24-bit image is still
// whole: same blocks, same header, same pixels.
TEST(DibImageTest, FailedAllocationLeavesThe24BitImageWhole) {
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
  info->bmiHeader.biWidth = 0;
  EXPECT_EQ(Dib_24To8(&info, &px), -9175);
  EXPECT_EQ(Dib_Gamma(info, px, 2.0), -9175);
  EXPECT_EQ(Dib_AdjustColor(info, px, 10, 0, 0, 0xFFFFFF), -9175);
  info->bmiHeader.biWidth = 4;
  info->bmiHeader.biHeight = 0;
  EXPECT_EQ(Dib_24To8(&info, &px), -9175);
  info->bmiHeader.biHeight = -4;  // top-down rows are counted by the size
  EXPECT_EQ(Dib_Gamma(info, px, 2.0), 0);
  EXPECT_EQ(Dib_24To8(nullptr, &px), -9681);
  EXPECT_EQ(Dib_Gamma(info, nullptr, 2.0), -9693);
  EXPECT_EQ(Dib_AdjustColor(info, nullptr, 1, 0, 0, 0xFFFFFF), -9701);
  info->bmiHeader.biBitCount = 32;
  EXPECT_EQ(Dib_Gamma(info, px, 2.0), -9001);
  EXPECT_EQ(Dib_Gamma(nullptr, px, 2.0), -9564);
  Mem_Free(info);
  Mem_Free(px);
}

TEST(DibImageTest, Gamma) {
  EXPECT_EQ(Dib_GammaByte(128, 2.0), 180);
  EXPECT_EQ(Dib_GammaByte(64, 2.0), 127);
  EXPECT_EQ(Dib_GammaByte(255, 0.5), 255);
  uint8_t table[256];
  EXPECT_EQ(Dib_GammaTable(0.000001, table), -9124);
  EXPECT_EQ(Dib_GammaTable(2, nullptr), -9563);
  uint8_t r = 128, g = 64, b = 0;
  EXPECT_EQ(Dib_GammaRGB(&r, &g, &b, 0), -9123);
  EXPECT_EQ(Dib_GammaRGB(&r, &g, &b, 2), 0);
  EXPECT_EQ(r, 180);
  EXPECT_EQ(g, 127);

  BITMAPINFO* info = nullptr;
  void* px = nullptr;
  Make24(3, 2, [](int, int) { return std::tuple<uint8_t, uint8_t, uint8_t>(128, 64, 10); }, &info, &px);
  EXPECT_EQ(Dib_Gamma(info, px, 1.000005), 0);
  EXPECT_EQ(static_cast<uint8_t*>(px)[0], 128);
  EXPECT_EQ(Dib_Gamma(info, px, 2.0), 0);
  EXPECT_EQ(static_cast<uint8_t*>(px)[12], 180);
  EXPECT_EQ(static_cast<uint8_t*>(px)[13], 127);
  Mem_Free(info);
  Mem_Free(px);
}

TEST(DibImageTest, HueChromaLuma) {
  double h = -1, c = -1, y = -1;
  Color_RgbToHcy(90, 90, 90, &h, &c, &y);
  EXPECT_EQ(h, 0);
  EXPECT_NEAR(c, 0, 1e-9);
  EXPECT_NEAR(y, 90, 1e-9);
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
  Color_RgbToHcy(1, 2, 3, nullptr, nullptr, nullptr);
  int R = -1;
  Color_HcyToRgb(0, 0, 300, &R, nullptr, nullptr);
  EXPECT_EQ(R, 255);
}

TEST(DibImageTest, AdjustColor) {
  BITMAPINFO* info = nullptr;
  void* px = nullptr;
  Make24(5, 5, [](int x, int y) { return std::tuple<uint8_t, uint8_t, uint8_t>(x * 50, y * 60, 200 - x * 30); }, &info,
         &px);
  std::vector<uint8_t> before(static_cast<uint8_t*>(px), static_cast<uint8_t*>(px) + 80);
  ASSERT_EQ(Dib_AdjustColor(info, px, 0, 0, 0, 0xFFFFFF), 0);
  for (int i = 0; i < 80; ++i)
    if (i % 16 < 15) {
      EXPECT_NEAR(static_cast<uint8_t*>(px)[i], before[i], 1) << i;
    }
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
  ASSERT_EQ(Dib_AdjustColor(info, px, 0, 0, 50, 0xFF0000), 0);
  EXPECT_GT(p[2], grey[2]);
  EXPECT_EQ(p[0], grey[0]);
  info->bmiHeader.biBitCount = 16;
  EXPECT_EQ(Dib_AdjustColor(info, px, 0, 0, 0, 0xFFFFFF), -9001);
  Mem_Free(info);
  Mem_Free(px);
}

// The 24-bit pixels take the adjustment as one map per call; each pixel
// stays within one unit of the hue, chroma and luma formula worked per pixel.
TEST(DibImageTest, AdjustColorOfPixelsFollowsTheFormula) {
  const struct {
    double hue, saturation, brightness;
  } settings[] = {{30, 20, 10}, {-45, -50, 0}, {180, 100, 40}, {359, 0, 0}, {0, -100, 20}, {90, 10, -30}};
  BITMAPINFO* info = nullptr;
  void* px = nullptr;
  for (const auto& s : settings) {
    Make24(16, 16, [](int x, int y) {
      return std::tuple<uint8_t, uint8_t, uint8_t>(x * 17, y * 17, (x * 7 + y * 11) % 256);
    }, &info, &px);
    const uint64_t row = Dib_RowBytes(&info->bmiHeader);
    std::vector<uint8_t> before(static_cast<uint8_t*>(px), static_cast<uint8_t*>(px) + row * 16);
    ASSERT_EQ(Dib_AdjustColor(info, px, s.hue, s.saturation, s.brightness, 0xFFFFFF), 0);
    const double factor = std::max((s.saturation + 100) * 0.01, 0.0), offset = std::max(s.brightness * 2.55, 0.0);
    const auto* p = static_cast<const uint8_t*>(px);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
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
    Mem_Free(info);
    Mem_Free(px);
  }
}

TEST(DibImageTest, MemoryDCs) {
  HDC dc = 0;
  HBITMAP bm = 0;
  EXPECT_EQ(Dib_CreateMemDC(10, 10, 0, nullptr, &bm), -2);
  EXPECT_EQ(Dib_CreateMemDC(0, 10, 0, &dc, &bm), -1);
  ASSERT_EQ(Dib_CreateMemDC(10, 6, 0, &dc, &bm), 0);
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectA(bm, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBmih.biBitCount, 24);
  EXPECT_EQ(ds.dsBmih.biHeight, -6);  // top-down
  EXPECT_EQ(GetPixel(dc, 9, 5), RGB(0, 0, 0));
  DeleteDC(dc);
  DeleteObject(bm);
  ASSERT_EQ(Dib_CreateMemDC(10, 6, 1, &dc, &bm), 0);
  BITMAP b{};
  GetObjectA(bm, sizeof b, &b);
  EXPECT_EQ(b.bmBitsPixel, 1);
  DeleteDC(dc);
  DeleteObject(bm);
}
}  // namespace
