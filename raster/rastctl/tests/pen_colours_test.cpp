// The pen colours read back from a primitive file: only pens that draw, each
// once, and nothing taken from head lines or from inside a long text.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "raster/rastctl/pen_colours.h"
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
  std::vector<RGBQUAD> colours;
  std::string why;
  ASSERT_TRUE(RastCtl_PenColours(Path("p.PRM").c_str(), &colours, &why)) << why;
  EXPECT_EQ(Rgb(colours), (std::vector<uint32_t>{0xFF0000, 0x0000FF, 0x008000}));

  EXPECT_FALSE(RastCtl_PenColours(Path("none.PRM").c_str(), &colours, &why));
  EXPECT_NE(why.find("none.PRM"), std::string::npos) << why;
}
