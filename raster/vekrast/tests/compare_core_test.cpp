#include "raster/vekrast/compare_core.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr int kW = 24, kH = 24;

// A render of 24 x 24: an image over rows 0..11 (a ramp), a horizontal ink
// line on row 16 and a vertical one in column 6 that crosses the image. The
// raster is the same picture through `shade`, which may change any pixel.
struct Scene {
  RastCompareInput in;
  std::vector<uint8_t> page;  // the raster, aligned with the render
  Scene() {
    in.width = kW, in.height = kH;
    in.ink.assign(kW * kH, 0);
    in.image.assign(kW * kH, 0);
    in.image_rgb.assign(kW * kH * 3, 0);
    page.assign(kW * kH * 3, 255);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const size_t i = static_cast<size_t>(y) * kW + x;
        if (y < 12) {
          in.image[i] = 1;
          const uint8_t c[3] = {static_cast<uint8_t>(100 + x), 150, static_cast<uint8_t>(200 - y)};
          std::copy(c, c + 3, in.image_rgb.begin() + i * 3);
          std::copy(c, c + 3, page.begin() + i * 3);
        }
        if ((y == 16 && x >= 3 && x < 21) || x == 6) {
          in.ink[i] = 1;
          page[i * 3] = page[i * 3 + 1] = page[i * 3 + 2] = 0;
        }
      }
    in.raster = [this](int x, int y) -> const uint8_t* {
      if (x < 0 || y < 0 || x >= kW || y >= kH) return nullptr;
      return page.data() + (static_cast<size_t>(y) * kW + x) * 3;
    };
  }
  uint8_t* At(int x, int y) { return page.data() + (static_cast<size_t>(y) * kW + x) * 3; }
  void Shift(int dx, int dy) {
    std::vector<uint8_t> moved(page.size(), 255);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const int sx = x - dx, sy = y - dy;
        if (sx >= 0 && sy >= 0 && sx < kW && sy < kH)
          std::copy_n(page.begin() + (static_cast<size_t>(sy) * kW + sx) * 3, 3, moved.begin() + (static_cast<size_t>(y) * kW + x) * 3);
      }
    page = moved;
  }
};

}  // namespace

TEST(RasterCompare, MeasuresWhatTheRasterMissesOrAdds) {
  struct Case {
    const char* what;
    std::function<void(Scene&)> change;
    bool image, render_ink, raster_ink;  // which fractions hold
  };
  const Case cases[] = {
      {"the same picture", [](Scene&) {}, true, true, true},
      {"ink a pixel off", [](Scene& s) {
         for (int x = 3; x < 21; ++x) {
           std::fill_n(s.At(x, 16), 3, 255);
           std::fill_n(s.At(x, 17), 3, 0);
         }
       }, true, true, true},
      {"ink three pixels off", [](Scene& s) {
         for (int x = 3; x < 21; ++x) {
           if (x == 6) continue;
           std::fill_n(s.At(x, 16), 3, 255);
           std::fill_n(s.At(x, 19), 3, 0);
         }
       }, true, false, false},
      {"ink missing", [](Scene& s) {
         for (int x = 3; x < 21; ++x) std::fill_n(s.At(x, 16), 3, 255);
       }, true, false, true},
      {"ink where the render has none", [](Scene& s) {
         for (int x = 10; x < 20; ++x) std::fill_n(s.At(x, 22), 3, 40);
       }, true, true, false},
      {"ink over the image where the render has none", [](Scene& s) {
         for (int x = 12; x < 20; ++x) std::fill_n(s.At(x, 5), 3, 0);
       }, false, true, false},
      {"the image a pixel off", [](Scene& s) {
         for (int y = 12; y > 0; --y)
           for (int x = 0; x < kW; ++x)
             if (x != 6) std::copy_n(s.At(x, y - 1), 3, s.At(x, y));
       }, true, true, true},
      {"image colours off by 2", [](Scene& s) {
         for (int y = 0; y < 12; ++y)
           for (int x = 0; x < kW; ++x) s.At(x, y)[1] += 2;
       }, true, true, true},
      {"image colours off by 3", [](Scene& s) {
         for (int y = 0; y < 12; ++y)
           for (int x = 0; x < kW; ++x) s.At(x, y)[1] += 3;
       }, false, true, true},
      // Image edges and the pixels beside the ink are not compared: the
      // raster's ink is wider than the render's.
      {"wide ink over the image", [](Scene& s) {
         for (int y = 0; y < 12; ++y) std::fill_n(s.At(7, y), 3, 0), std::fill_n(s.At(5, y), 3, 0);
       }, true, true, true},
  };
  for (const Case& c : cases) {
    Scene s;
    c.change(s);
    const RastCompareResult r = RastCompare_Measure(s.in);
    EXPECT_EQ(r.image.Value() >= 0.995, c.image) << c.what << ": image " << r.image.Value();
    EXPECT_EQ(r.render_ink.Value() >= 0.99, c.render_ink) << c.what << ": render ink " << r.render_ink.Value();
    EXPECT_EQ(r.raster_ink.Value() >= 0.99, c.raster_ink) << c.what << ": raster ink " << r.raster_ink.Value();
    EXPECT_EQ(r.Holds(), c.image && c.render_ink && c.raster_ink) << c.what;
  }
}

TEST(RasterCompare, PixelsTheRasterDoesNotReachAreLeftOut) {
  Scene s;
  // A raster page that covers only the left half: the right half's ink and
  // image are not counted, and nothing there can fail.
  for (int y = 0; y < kH; ++y)
    for (int x = kW / 2; x < kW; ++x) std::fill_n(s.At(x, y), 3, 0);
  auto whole = s.in.raster;
  s.in.raster = [whole](int x, int y) -> const uint8_t* { return x < kW / 2 ? whole(x, y) : nullptr; };
  const RastCompareResult r = RastCompare_Measure(s.in);
  EXPECT_TRUE(r.Holds());
  EXPECT_EQ(r.render_ink.counted, 32u);  // row 16 from x 3 to 11 and column 6
  EXPECT_GT(r.image.counted, 0u);
}

// Plain mode's images come out in other colours: with ink compared outside
// the images alone they are no ink, and ink the raster lacks still counts.
TEST(RasterCompare, InkOutsideImagesLeavesImageColoursOut) {
  auto recolour = [](Scene& s) {
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < kW; ++x)
        if (x != 6) s.At(x, y)[0] = static_cast<uint8_t>(s.At(x, y)[0] ^ 0x80);
  };
  Scene plain;
  recolour(plain);
  EXPECT_LT(RastCompare_Measure(plain.in).raster_ink.Value(), 0.99);
  plain.in.ink_outside_images = true;
  const RastCompareResult r = RastCompare_Measure(plain.in);
  EXPECT_GE(r.raster_ink.Value(), 0.99);
  EXPECT_GE(r.render_ink.Value(), 0.99);
  EXPECT_LT(r.image.Value(), 0.995);  // still measured

  Scene missing;
  recolour(missing);
  missing.in.ink_outside_images = true;
  for (int x = 3; x < 21; ++x) std::fill_n(missing.At(x, 16), 3, 255);
  EXPECT_LT(RastCompare_Measure(missing.in).render_ink.Value(), 0.99);
}
