/*
 * Checks Rtl_Decode and Rtl_Compose through small hand-made byte strings. The first test feeds
 * inputs that must each be refused with a reason. The second decodes a two-by-two monochrome
 * raster, composes it over a red RGB raster, and checks pixels of the resulting page.
 */
#include "raster/vekrast/rtl_decode.h"

#include <gtest/gtest.h>

namespace {

// Wraps the given row commands in one fixed header and trailer, so each case built with it differs
// from a valid raster only in its rows.
std::string Raster(const std::string& rows) {
  return std::string("\x1b" "E\x1b*t300R\x1b*r2S\x1b*r2T\x1b*p0X\x1b*p0Y\x1b*r1A\x1b*b2M") + rows + "\x1b*rC\x1b" "E";
}

}  // namespace

TEST(RtlDecode, RefusesWhatTheSubsetDoesNotHold) {
  const std::pair<const char*, std::string> cases[] = {
      {"a packed literal past its data", Raster(std::string("\x1b*b2W\x05\x80", 6))},
      {"a repeat without its byte", Raster(std::string("\x1b*b1W\xff", 6))},
      {"a row beyond the height", Raster("\x1b*b1W\x00\x1b*b1W\x00\x1b*b1W\x00")},
      {"data past the end", Raster("\x1b*b9W\x00")},
      {"another compression", std::string("\x1b*b3M")},
      {"an unknown command", std::string("\x1b*c5G")},
      {"a raster without a size", std::string("\x1b*r1A")},
      {"a raster without its end", std::string("\x1b*r2S\x1b*r2T\x1b*r1A")},
      {"stray data", std::string("x")},
  };
  for (const auto& [what, bytes] : cases) {
    std::vector<RtlRaster> out;
    std::string why;
    // A refusal alone is not enough: every case must also leave a non-empty reason, since callers
    // print it.
    EXPECT_FALSE(Rtl_Decode(bytes, &out, &why)) << what;
    EXPECT_FALSE(why.empty()) << what;
  }
}

TEST(RtlDecode, MonochromeInkKeepsWhatLiesBelowIt) {
  // Row 1 of two pixels: ink, paper; row 2: paper, ink. Combined commands
  // ("*r2s2T") and the raw method read too.
  const std::string mono = std::string("\x1b" "E\x1b*r2s2T\x1b*p1x1Y\x1b*r1A\x1b*b0m1W\x80\x1b*b1W\x40\x1b*rC");
  std::vector<RtlRaster> rasters;
  std::string why;
  ASSERT_TRUE(Rtl_Decode(mono, &rasters, &why)) << why;
  ASSERT_EQ(rasters.size(), 1u);
  // Under it a red 3 x 3 RGB raster at the origin.
  RtlRaster red{0, 0, 3, 3, 300, false, std::vector<uint8_t>(27, 0)};
  // Sets only the first byte of each of the nine 3-byte pixels, which makes every pixel pure red.
  for (size_t i = 0; i < 27; i += 3) red.rgb[i] = 255;
  RtlPage page;
  // The red raster is listed first, so the monochrome raster is laid over it; its paper pixels
  // must leave the red showing.
  ASSERT_TRUE(Rtl_Compose({red, rasters[0]}, &page, &why)) << why;
  ASSERT_EQ(page.width, 3);
  ASSERT_EQ(page.height, 3);
  auto at = [&](int x, int y) {  // y from the top
    // The page is row-major with 3 bytes per pixel and width 3. For example, at(2,1) reads offset
    // (1*3+2)*3 = 15.
    const uint8_t* p = page.rgb.data() + (y * 3 + x) * 3;
    return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  };
  EXPECT_EQ(at(1, 0), 0u);  // the mono raster's top-left, ink
  EXPECT_EQ(at(2, 0), 0xFF0000u);
  EXPECT_EQ(at(1, 1), 0xFF0000u);
  EXPECT_EQ(at(2, 1), 0u);
  // This pixel lies outside the monochrome raster, so only the red raster covers it.
  EXPECT_EQ(at(0, 2), 0xFF0000u);
}
