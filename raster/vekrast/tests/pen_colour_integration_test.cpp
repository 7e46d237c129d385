// A pen colour that no image of a band brings still prints in its own
// colour on a band with a palette: a small sheet, an 8-bit image without
// red and a red frame across it, run by vekrast as the device side runs it,
// and the frame's pixels read back from the RTL.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/format.h"
#include "maker/drawdb/records.h"
#include "platform/kernel/tests/fresh_root.h"
#include "raster/rastimg/tests/rast_image_fixture.h"
#include "raster/vekrast/rtl_decode.h"

namespace pencolourtest {

// The image: 200 x 200 pixels at 400 dpi (12.7 mm), four colours in
// quarters, its lower-left corner at (25.4, 19.05) mm.
constexpr int kPpm = 15748, kSide = 200, kImageX = 400, kImageY = 300;
// Pen 3 prints in the machine's pallet colour 3.
constexpr uint32_t kPenRed = 0xFF0000;

void WriteSheet(const std::string& dir, const std::vector<uint32_t>& colours) {
  std::vector<std::vector<uint32_t>> rows(kSide, std::vector<uint32_t>(kSide));
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) rows[y][x] = (y < kSide / 2 ? 0 : 2) + (x < kSide / 2 ? 0 : 1);
  rastimgtest::WriteBmp(dir + "/QUARTERS.BMP", 8, colours, rows, kPpm);

  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 100, 60);
  const double paper[4] = {0, 0, 100, 60};
  DrawDb_SetPaperRect(&d, paper);
  DrawDb_Append(&d, DrawDb_PasteRecord(kImageX, kImageY, dir + "/QUARTERS.BMP", 0, 0, 0));
  DrawDb_SetHeaderI16(&d, drawdb_hdr::kPasteCount, 1);
  // A frame from (20, 22) to (35, 28): three of its sides cross the image.
  const int16_t solid = DrawDb_RegisterAttr(&d, kAttrLine, 3, 0, nullptr);
  const double corners[5][2] = {{20, 22}, {35, 22}, {35, 28}, {20, 28}, {20, 22}};
  for (int i = 0; i < 4; ++i)
    DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 1, solid)
                          .F64(corners[i][0]).F64(corners[i][1]).F64(corners[i + 1][0]).F64(corners[i + 1][1])
                          .Bytes());
  std::string error;
  ASSERT_TRUE(DrawDb_Save(dir + "/FRAME.DRW", d, &error)) << error;
}

}  // namespace pencolourtest

using namespace pencolourtest;

TEST(PenColourIntegration, AFrameOverAPaletteBandKeepsItsPenColour) {
  const struct {
    const char* name;
    std::vector<uint32_t> colours;
  } cases[] = {
      // No white under vectors: the image is pasted into a made target.
      {"pasted", {0xA0E0A0, 0xA0C0E0, 0x80D0D0, 0xC0C0F0}},
      // The one unscaled image with white: the target is its copy.
      {"copied", {0xFFFFFF, 0xA0C0E0, 0x80D0D0, 0xC0C0F0}},
  };
  progrun::FreshRoot root("pencolour-int", {{"VEK_MSGBOX", "ok"}, {"VEK_TEST_CPUS", "1"}});
  ASSERT_TRUE(root.made());
  for (const auto& c : cases) {
    const std::string dir = root.dir() + "/" + c.name;
    std::filesystem::create_directories(dir);
    WriteSheet(dir, c.colours);
    // The gamma cancels 8651's RGB factor: the image pastes unchanged.
    const auto job = root.Run("vekrast", {"job", "8651", dir + "/FRAME.DRW", dir + "/out", "--gamma", "0.5"});
    ASSERT_EQ(job.code, 0) << c.name << "\n" << job.out << job.err;
    std::vector<RtlRaster> rasters;
    std::string why;
    ASSERT_TRUE(Rtl_Decode(progrun::ReadFile(dir + "/out/P1.RTL"), &rasters, &why)) << c.name << ": " << why;
    ASSERT_EQ(rasters.size(), 1u) << c.name;
    const RtlRaster& band = rasters[0];
    ASSERT_FALSE(band.mono) << c.name;
    // The band is the image; the frame's three sides over it are some 400
    // pixels long and 4 wide (0.25 mm). Every pixel is the image's or the
    // pen's: without the pen's colour in the palette the frame took the
    // nearest image colour.
    std::set<uint32_t> known(c.colours.begin(), c.colours.end());
    known.insert(0xFFFFFF);
    long red = 0, other = 0;
    for (size_t i = 0; i + 2 < band.rgb.size(); i += 3) {
      const uint32_t rgb = uint32_t(band.rgb[i]) << 16 | uint32_t(band.rgb[i + 1]) << 8 | band.rgb[i + 2];
      if (rgb == kPenRed) ++red;
      else if (!known.count(rgb)) ++other;
    }
    EXPECT_EQ(band.width * band.height, kSide * kSide) << c.name;
    EXPECT_GT(red, 1000) << c.name;
    EXPECT_EQ(other, 0) << c.name;
  }
}
