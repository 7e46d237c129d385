#include "outside/rasterstages/dib2rtl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/kernel/tests/program_run.h"
#include "raster/rastimg/tests/rast_image_fixture.h"
#include "raster/vekrast/rtl_decode.h"

extern char** environ;

namespace {

using namespace rastimgtest;

// Six colours of the region and the margin round it.
const std::map<char, uint32_t> kColours = {{'a', 0xFF0000}, {'b', 0x00FF00}, {'c', 0x0000FF}, {'d', 0x808000},
                                           {'e', 0x008080}, {'f', 0x800080}, {'z', 0x123456}};

class Dib2Rtl : public RastImgFiles {
 protected:
  // A 5 x 4 target whose region inside a one-pixel margin reads, top row
  // first, "abc" over "def"; 15748 pixels per metre is 400 dpi.
  void WriteTarget(int bits) {
    std::vector<std::vector<char>> top_first = {
        {'z', 'z', 'z', 'z', 'z'}, {'z', 'a', 'b', 'c', 'z'}, {'z', 'd', 'e', 'f', 'z'}, {'z', 'z', 'z', 'z', 'z'}};
    std::vector<uint32_t> palette;
    if (bits == 8)
      for (const auto& [letter, rgb] : kColours) palette.push_back(rgb);
    std::vector<std::vector<uint32_t>> rows;
    for (auto it = top_first.rbegin(); it != top_first.rend(); ++it) {
      rows.emplace_back();
      for (char c : *it)
        rows.back().push_back(bits == 24 ? kColours.at(c) : static_cast<uint32_t>(std::distance(kColours.begin(), kColours.find(c))));
    }
    WriteBmp(Path("t.bmp"), bits, palette, rows, 15748);
  }
  RastPrmDib2Rtl Params(long rotation, double sx = 1, double sy = 1) {
    RastPrmDib2Rtl p;
    p.targetPath = Path("t.bmp");
    p.rtlPath = Path("t.rtl");
    p.positionX = 120, p.positionY = -7;
    p.rotation = rotation;
    p.scaleX = sx, p.scaleY = sy;
    p.areaLeft = 1, p.areaBottom = 1, p.areaRight = 3, p.areaTop = 2;
    return p;
  }
  // The one raster of the RTL file as letters, top row first.
  std::vector<std::string> Decoded(RtlRaster* raster = nullptr) {
    std::vector<RtlRaster> rasters;
    std::string why;
    EXPECT_TRUE(Rtl_Decode(Bytes(Path("t.rtl")), &rasters, &why)) << why;
    if (rasters.size() != 1) {
      ADD_FAILURE() << rasters.size() << " rasters";
      return {};
    }
    const RtlRaster& r = rasters[0];
    if (raster) *raster = r;
    std::vector<std::string> grid(static_cast<size_t>(r.height));
    for (long y = 0; y < r.height; ++y)
      for (long x = 0; x < r.width; ++x) {
        const uint8_t* p = r.rgb.data() + (y * r.width + x) * 3;
        const uint32_t rgb = p[0] << 16 | p[1] << 8 | p[2];
        char letter = '?';
        for (const auto& [l, c] : kColours)
          if (c == rgb) letter = l;
        if (rgb == kWhite) letter = '.';
        if (rgb == kBlack) letter = '#';
        grid[static_cast<size_t>(y)] += letter;
      }
    return grid;
  }
};

TEST_F(Dib2Rtl, TheRegionIsScaledAndTurnedCounterClockwisePerCode) {
  struct Case {
    long rotation;
    double sx, sy;
    std::vector<std::string> grid;
  };
  const Case cases[] = {
      {1, 1, 1, {"abc", "def"}},
      {2, 1, 1, {"cf", "be", "ad"}},
      {3, 1, 1, {"fed", "cba"}},
      {4, 1, 1, {"da", "eb", "fc"}},
      // Nearest pixels, sizes rounded: 3 x 2 becomes 6 x 1 before the turn.
      {1, 2, 0.5, {"aabbcc"}},
      {2, 2, 0.5, {"c", "c", "b", "b", "a", "a"}},
      // 4 x 3 ("aabc" twice over "ddef"), then half a turn.
      {3, 1.4, 1.6, {"fedd", "cbaa", "cbaa"}},
  };
  for (int bits : {24, 8}) {
    WriteTarget(bits);
    for (const Case& c : cases) {
      std::string why;
      ASSERT_EQ(Dib2Rtl_Convert(Params(c.rotation, c.sx, c.sy), &why), kDib2RtlDone) << why;
      RtlRaster r;
      EXPECT_EQ(Decoded(&r), c.grid) << bits << " bits, code " << c.rotation << ", scales " << c.sx << " " << c.sy;
      EXPECT_EQ(r.x, 120);
      EXPECT_EQ(r.y, -7);
      EXPECT_EQ(r.dpi, 400);
      EXPECT_FALSE(r.mono);
    }
  }
}

TEST_F(Dib2Rtl, HeaderAndRowsAreTheSubsetTheDeviceReads) {
  WriteBmp(Path("t.bmp"), 24, {}, {{kRed, kRed, kRed, kRed}}, 11811);  // 300 dpi
  RastPrmDib2Rtl p = Params(1);
  p.areaLeft = 0, p.areaBottom = 0, p.areaRight = 3, p.areaTop = 0;
  p.positionX = 5, p.positionY = 9;
  std::string why;
  ASSERT_EQ(Dib2Rtl_Convert(p, &why), kDib2RtlDone) << why;
  // Red triples repeat by triple, not by byte: the row is one literal group.
  const std::string expected = std::string("\x1b" "E\x1b&u300D\x1b*t300R\x1b*r4S\x1b*r1T\x1b*p5X\x1b*p9Y") +
                               std::string("\x1b*v6W\x00\x03\x00\x08\x08\x08", 11) + "\x1b*r1A\x1b*b2M" +
                               "\x1b*b13W" + std::string("\x0b\xff\x00\x00\xff\x00\x00\xff\x00\x00\xff\x00\x00", 13) +
                               "\x1b*rC\x1b" "E";
  EXPECT_EQ(Bytes(Path("t.rtl")), expected);

  // A long run packs: 40 white pixels are one repeat of 120 bytes.
  WriteBmp(Path("t.bmp"), 24, {}, {std::vector<uint32_t>(40, kWhite)}, 11811);
  p.areaRight = 39;
  ASSERT_EQ(Dib2Rtl_Convert(p, &why), kDib2RtlDone) << why;
  EXPECT_NE(Bytes(Path("t.rtl")).find(std::string("\x1b*b2W\x89\xff", 7)), std::string::npos);
}

TEST_F(Dib2Rtl, OneBitTargetsAreMonochromeWithOneForTheDarkerEntry) {
  // Either order of the palette: the ink is where the darker entry is.
  for (const auto& palette : {std::vector<uint32_t>{kWhite, kRed}, std::vector<uint32_t>{kBlue, kWhite}}) {
    const uint32_t ink = palette[0] == kWhite ? 1 : 0, paper = 1 - ink;
    WriteBmp(Path("t.bmp"), 1, palette,
             {{paper, paper, paper, paper, paper},
              {paper, ink, paper, paper, paper},
              {paper, paper, paper, ink, paper},
              {paper, paper, paper, paper, paper}},
             15748);
    std::string why;
    ASSERT_EQ(Dib2Rtl_Convert(Params(1), &why), kDib2RtlDone) << why;
    RtlRaster r;
    EXPECT_EQ(Decoded(&r), (std::vector<std::string>{"..#", "#.."})) << palette[0];
    EXPECT_TRUE(r.mono);
    EXPECT_EQ(Bytes(Path("t.rtl")).find("\x1b*v"), std::string::npos);
  }
}

TEST_F(Dib2Rtl, FailuresLeaveNoRtlFile) {
  std::string why;
  EXPECT_EQ(Dib2Rtl_Convert(Params(1), &why), kDib2RtlTarget);  // no target yet
  EXPECT_NE(why.find("t.bmp"), std::string::npos) << why;
  WriteTarget(24);
  EXPECT_EQ(Dib2Rtl_Convert(Params(5), &why), kDib2RtlArguments);
  RastPrmDib2Rtl p = Params(1);
  p.areaRight = 0;  // right of the region before its left
  EXPECT_EQ(Dib2Rtl_Convert(p, &why), kDib2RtlTarget);
  EXPECT_TRUE(Bytes(Path("t.rtl")).empty());
  p = Params(1);
  p.rtlPath = Path("no-folder/t.rtl");
  EXPECT_EQ(Dib2Rtl_Convert(p, &why), kDib2RtlOutput);
  EXPECT_NE(why.find("no-folder"), std::string::npos) << why;
}

// A scale no device takes (a line of "255 1.000000" wrote 1.2 GB) is
// refused before anything is written; the old RTL file stays until a whole
// new one replaces it, with no temporary file left.
TEST_F(Dib2Rtl, ScalesBeyondADeviceAreRefusedBeforeAnyOutput) {
  WriteTarget(24);
  std::ofstream(Path("t.rtl")) << "the last pass";
  std::string why;
  EXPECT_EQ(Dib2Rtl_Convert(Params(1, 255, 1), &why), kDib2RtlArguments);
  EXPECT_NE(why.find("at most 64"), std::string::npos) << why;
  EXPECT_EQ(Bytes(Path("t.rtl")), "the last pass");
  ASSERT_EQ(Dib2Rtl_Convert(Params(1, 64, 64), &why), kDib2RtlDone) << why;
  RtlRaster r;
  ASSERT_FALSE(Decoded(&r).empty());
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(root_.dir()))
    files += e.path().filename().string().rfind("t.rtl", 0) == 0;
  EXPECT_EQ(files, 1);
}

TEST_F(Dib2Rtl, TheProgramsWriteAndReadBackThePage) {
  WriteTarget(24);
  ASSERT_TRUE(RastPrm_WriteDib2Rtl(Path("d.prm").c_str(), Params(2)));
  auto run = progrun::Run("dib2rtl", {Path("d.prm")}, root_.dir(), environ);
  ASSERT_EQ(run.code, 0) << run.err;
  // Two rasters side by side: the page spans from the paper's origin to
  // the second's far corner.
  RastPrmDib2Rtl second = Params(1);
  second.rtlPath = Path("u.rtl");
  second.positionX = 200, second.positionY = 30;
  std::string why;
  ASSERT_EQ(Dib2Rtl_Convert(second, &why), 0) << why;
  run = progrun::Run("vekrast", {"rtl2png", Path("page.png"), Path("t.rtl"), Path("u.rtl")}, root_.dir(), environ);
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string png = Bytes(Path("page.png"));
  ASSERT_GT(png.size(), 24u);
  auto be32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(png[at]) << 24 | static_cast<uint8_t>(png[at + 1]) << 16 |
                                 static_cast<uint8_t>(png[at + 2]) << 8 | static_cast<uint8_t>(png[at + 3]));
  };
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(be32(16), 203u);  // 0 .. 200 + 3
  EXPECT_EQ(be32(20), 39u);   // -7 .. 30 + 2

  run = progrun::Run("vekrast", {"rtl2png", Path("bad.png"), Path("d.prm")}, root_.dir(), environ);
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("d.prm"), std::string::npos) << run.err;
  run = progrun::Run("dib2rtl", {Path("none.prm")}, root_.dir(), environ);
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("none.prm"), std::string::npos) << run.err;
}

}  // namespace
