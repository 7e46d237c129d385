/*
 * Tests dib2cmyk both as a function and as a program. The fixture makes font, sheet and pattern
 * data under the test root and builds parameter sets. Each test writes a source with WriteBmp,
 * converts it and reads the output back with ReadBmp or Bmp_ReadInfoHeader. The tests cover
 * true-colour and palette sources, resampling to the output resolution, refused values, temporary
 * files and exit codes.
 */
#include "outside/rasterstages/dib2cmyk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/datagen.h"
#include "drawlib/paint.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/kernel/text.h"
#include "raster/rastimg/tests/rast_image_fixture.h"

// The process environment, handed to progrun::Run for the programs it starts.
extern char** environ;

namespace {

using namespace rastimgtest;
namespace fs = std::filesystem;

class Dib2Cmyk : public RastImgFiles {
 protected:
  Dib2Cmyk() {
    for (const char* d : {"fonts", "sheets", "patterns"}) fs::create_directories(Path(d));
    std::string error;
    EXPECT_TRUE(DataGen_PaintAndPatterns(Path("fonts"), Path("sheets"), Path("patterns"), &error)) << error;
    VekDev_Free_HPCPAINT();
  }
  ~Dib2Cmyk() override { VekDev_Free_HPCPAINT(); }
  // endX and endY are the last column and row taken, so Params(1, 1, ...) takes a 2 x 2 corner.
  RastPrmDib2Cmyk Params(int end_x, int end_y, long resolution) {
    RastPrmDib2Cmyk p;
    p.sourcePath = Path("s.bmp");
    p.endX = end_x;
    p.endY = end_y;
    p.outputPath = Path("o.bmp");
    p.outputResolution = resolution;
    p.material.name = "8651-400-1";
    p.material.materialIni = Path("MI1");
    return p;
  }
  // The paint entry n packed as 0xRRGGBB, for comparison with the colours ReadBmp returns.
  static uint32_t Paint(int n) {
    uint8_t r, g, b;
    EXPECT_EQ(VekDev_Read_HPCPAINT_RGB(n, &r, &g, &b), 1);
    return static_cast<uint32_t>(r << 16 | g << 8 | b);
  }
};

TEST_F(Dib2Cmyk, TrueColourTakesThePaintColoursAtTheOutputResolution) {
  // Colours of paint entries and one between them; the first equal entry wins.
  const uint32_t a = Paint(3), b = Paint(200);
  // The first index with entry 3's colour, since an equal colour maps to its first entry.
  int first_a = 0;
  while (Paint(first_a) != a) ++first_a;
  int first_b = 0;
  while (Paint(first_b) != b) ++first_b;
  WriteBmp(Path("s.bmp"), 24, {}, {{a, b, kWhite}, {b, a, kWhite}}, 11811);
  std::string why;
  // The first two columns, at twice the resolution.
  ASSERT_EQ(Dib2Cmyk_Convert(Params(1, 1, 23622), &why), 0) << why;
  std::vector<uint32_t> palette;
  const auto rows = ReadBmp(Path("o.bmp"), &palette);
  ASSERT_EQ(palette.size(), 256u);
  // A true-colour source gets the whole 256-entry paint table as its palette.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(palette[i], Paint(i));
  const uint32_t A = first_a, B = first_b;
  // 11811 to 23622 doubles the resolution: each of the 2 x 2 source pixels becomes 2 x 2 indices.
  EXPECT_EQ(rows, (std::vector<std::vector<uint32_t>>{{A, A, B, B}, {A, A, B, B}, {B, B, A, A}, {B, B, A, A}}));
  BITMAPINFOHEADER h{};
  ASSERT_EQ(Bmp_ReadInfoHeader(Path("o.bmp").c_str(), &h), 0);
  EXPECT_EQ(h.biXPelsPerMeter, 23622);
  EXPECT_EQ(h.biYPelsPerMeter, 23622);
  EXPECT_EQ(h.biBitCount, 8);
}

TEST_F(Dib2Cmyk, PaletteImagesKeepTheirPalette) {
  for (int bits : {1, 8}) {
    const std::vector<uint32_t> palette = bits == 1 ? std::vector<uint32_t>{kRed, kWhite}
                                                    : std::vector<uint32_t>{kGrey, kBlue, kRed};
    WriteBmp(Path("s.bmp"), bits, palette, {{0, 1, 1, 0}, {1, 0, 0, 1}}, 11811);
    std::string why;
    // Half the resolution: every other pixel of every other row.
    ASSERT_EQ(Dib2Cmyk_Convert(Params(3, 1, 5906), &why), 0) << why;
    std::vector<uint32_t> got;
    EXPECT_EQ(ReadBmp(Path("o.bmp"), &got), (std::vector<std::vector<uint32_t>>{{0, 1}})) << bits;
    EXPECT_EQ(got, palette);
  }
}

// Values no device takes are refused in words before anything is written
// (a resolution line of 4294967295 wrote 688 MB, a source of 35 pixels a
// metre as much); an output appears whole or not at all, and an old one
// stays until the new one replaces it.
TEST_F(Dib2Cmyk, ValuesBeyondADeviceAreRefusedBeforeAnyOutput) {
  // The old output must survive each refusal below.
  std::ofstream(Path("o.bmp")) << "the last output";
  struct Case {
    long source_ppm, output_ppm;
    int code;
    const char* says;
  } cases[] = {
      {11811, 4294967295L, kDib2CmykArguments, "beyond what a device takes"},
      {11811, 188977, kDib2CmykArguments, "beyond what a device takes"},
      {35, 23622, kDib2CmykSource, "enlarged 674 times"},
  };
  for (const Case& c : cases) {
    WriteBmp(Path("s.bmp"), 24, {}, {{kRed, kWhite}, {kWhite, kRed}}, c.source_ppm);
    std::string why;
    EXPECT_EQ(Dib2Cmyk_Convert(Params(1, 1, c.output_ppm), &why), c.code) << c.output_ppm;
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
  }
  WriteBmp(Path("s.bmp"), 24, {}, {{kRed, kWhite}, {kWhite, kRed}}, 2000);
  std::string why;
  // 128000 is exactly 64 times 2000, so the 2 columns become 128.
  ASSERT_EQ(Dib2Cmyk_Convert(Params(1, 1, 2000 * 64), &why), kDib2CmykDone) << why;  // the largest enlargement
  int files = 0;
  // Counts names starting with "o.bmp", so a leftover o.bmp.~ file would make two.
  for (const auto& e : fs::directory_iterator(root_.dir())) files += e.path().filename().string().rfind("o.bmp", 0) == 0;
  EXPECT_EQ(files, 1) << "no temporary file beside the output";
  BITMAPINFOHEADER h{};
  ASSERT_EQ(Bmp_ReadInfoHeader(Path("o.bmp").c_str(), &h), 0);
  EXPECT_EQ(h.biWidth, 128);
}

TEST_F(Dib2Cmyk, ExitCodesOfTheProgram) {
  auto run = [&](const std::vector<std::string>& args) { return progrun::Run("dib2cmyk", args, root_.dir(), environ); };
  auto write = [&](const RastPrmDib2Cmyk& p) {
    EXPECT_TRUE(RastPrm_WriteDib2Cmyk(Path("c.prm").c_str(), p, nullptr));
    return run({Path("c.prm")});
  };
  const auto help = run({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: dib2cmyk"), std::string::npos);
  const auto option = run({"--no-such-option"});
  // The codes: 1 for arguments or the parameter file, 2 for the source, 3 for the output, 0 when
  // done.
  EXPECT_EQ(option.code, 1);
  EXPECT_NE(option.err.find("--no-such-option"), std::string::npos);
  EXPECT_EQ(run({}).code, 1);
  const auto no_params = run({Path("none.prm")});
  EXPECT_EQ(no_params.code, 1);
  EXPECT_NE(no_params.err.find(Path("none.prm")), std::string::npos) << no_params.err;

  RastPrmDib2Cmyk p = Params(0, 0, 11811);
  p.sourcePath = "missing/s.bmp";  // named as given
  const auto missing = write(p);
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("missing/s.bmp"), std::string::npos) << missing.err;

  WriteBmp(Path("s.bmp"), 24, {}, {{kRed}}, 11811);
  p = Params(0, 0, 11811);
  // A folder that does not exist cannot hold the output.
  p.outputPath = Path("none/o.bmp");
  const auto unwritable = write(p);
  EXPECT_EQ(unwritable.code, 3);
  EXPECT_NE(unwritable.err.find(Path("none/o.bmp")), std::string::npos) << unwritable.err;
  // Once the source exists, the default parameters write o.bmp.
  EXPECT_EQ(write(Params(0, 0, 11811)).code, 0);
  EXPECT_TRUE(fs::exists(Path("o.bmp")));
}

}  // namespace
