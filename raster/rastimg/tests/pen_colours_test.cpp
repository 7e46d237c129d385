// The pen colours read back from a primitive file (only pens that draw, each
// once, nothing taken from head lines or from inside a long text) and their
// way into a palette target.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "raster/rastimg/pen_colours.h"
#include "raster/rastimg/rast_image.h"
#include "raster/rastimg/tests/rast_image_fixture.h"

namespace {

using namespace rastimgtest;

class PenColours : public RastImgFiles {};

std::vector<uint32_t> Rgb(const std::vector<RGBQUAD>& colours) {
  std::vector<uint32_t> rgb;
  for (const RGBQUAD& q : colours) rgb.push_back(uint32_t(q.rgbRed) << 16 | q.rgbGreen << 8 | q.rgbBlue);
  return rgb;
}

}  // namespace

TEST_F(PenColours, OnlyPensThatDrawCountOnceEach) {
  // A text long enough to be read in pieces, with what looks like a pen
  // record where a piece begins.
  const std::string prefix = "7 0 0 100 0 0.000000 [";
  const std::string long_text = prefix + std::string(4095 - prefix.size(), 'x') + "0 9 9 9 1]";
  std::ofstream(Path("p.PRM"), std::ios::binary)
      << "0 1 1 1 1\n0\n0 0 10 10\n8651\n"  // head: target, number, rectangle, machine
      << "0 10 20 30 2\n-2 0 0 0 0\n"        // a pen that draws nothing
      << "0 255 0 0 4\n-2 0 0 0 0\n2 0 0 100 100\n"
      << "0 0 0 255 1\n-10 [Face]\n-4 100 200\n" << long_text << "\n2 0 0 1 1\n"
      << "0 255 0 0 4\n4 50 50 20\n"         // red again
      << "0 0 128 0 1\n16 0 0 0 ST\n3 0 0 5 5 10 0\n16 0 0 0 ED\n"
      << "0 7 7 7 1\n";                       // the last pen draws nothing
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(Path("p.PRM").c_str(), "rb"), std::fclose);
  ASSERT_TRUE(file);
  std::vector<RGBQUAD> colours;
  ASSERT_TRUE(RastImg_PenColours(file.get(), &colours));
  EXPECT_EQ(Rgb(colours), (std::vector<uint32_t>{0xFF0000, 0x0000FF, 0x008000}));

  // They join a palette target with room; a 24-bit target stays as it is.
  WriteBmp(Path("t8.bmp"), 8, {kWhite, kBlue}, {{0, 1}});
  ASSERT_EQ(RastImg_MakePaletteRoom(Path("t8.bmp").c_str()), 0);
  std::rewind(file.get());
  EXPECT_EQ(RastImg_AddPenColours(Path("t8.bmp").c_str(), file.get()), 2);
  std::vector<uint32_t> palette;
  ReadBmp(Path("t8.bmp"), &palette);
  EXPECT_EQ(palette, (std::vector<uint32_t>{kWhite, kBlue, 0xFF0000, 0x008000}));
  WriteBmp(Path("t24.bmp"), 24, {}, {{kWhite}});
  const std::string before = Bytes(Path("t24.bmp"));
  std::rewind(file.get());
  EXPECT_EQ(RastImg_AddPenColours(Path("t24.bmp").c_str(), file.get()), 0);
  EXPECT_EQ(Bytes(Path("t24.bmp")), before);
}
