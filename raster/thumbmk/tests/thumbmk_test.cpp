// The two roads of thumbmk in the process: images scaled into the box, and
// what the drawing road refuses before it touches a drawing.
#include "raster/thumbmk/thumbmk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "raster/rastimg/tests/rast_image_fixture.h"
#include "raster/thumbmk/tests/bmp_shape.h"

namespace {

using namespace rastimgtest;
using Rows = std::vector<std::vector<uint32_t>>;

// Shape reads o.bmp, the output every test below names in the fixture's folder.
class Thumb : public RastImgFiles {
 protected:
  std::vector<int> Shape() const { return ThumbTest_BmpShape(Path("o.bmp")); }
};

// 10 x 20 into 40 x 40 scales by min(4, 2) = 2, an enlargement, so the 8-bit image is expanded and
// comes out at 24 bits.
TEST_F(Thumb, ImagesFitTheBoxKeepingTheirAspect) {
  struct Case {
    int bits, w, h;
    long box_w, box_h;
    std::vector<int> want;
  };
  const Case cases[] = {
      {24, 100, 50, 40, 40, {40, 20, 24}}, {8, 100, 50, 40, 40, {40, 20, 8}}, {1, 100, 50, 40, 40, {40, 20, 1}},
      {24, 10, 20, 40, 40, {20, 40, 24}},  {8, 10, 20, 40, 40, {20, 40, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits " + std::to_string(c.w) + " x " + std::to_string(c.h));
    const std::vector<uint32_t> palette = c.bits == 24 ? std::vector<uint32_t>{} : std::vector<uint32_t>{kRed, kWhite};
    WriteBmp(Path("i.bmp"), c.bits, palette, Rows(c.h, std::vector<uint32_t>(c.w, c.bits == 24 ? kRed : 0)));
    ASSERT_EQ(Thumb_FromImage(Path("i.bmp").c_str(), c.box_w, c.box_h, Path("o.bmp").c_str()), 0);
    EXPECT_EQ(Shape(), c.want);
  }
}

// Both results make the program try the drawing road. Text has no BMP header (-1), and a 4-bit BMP
// is neither 1, 8 nor 24 bits (-3).
TEST_F(Thumb, WhatTheImageRoadLeavesToTheDrawingRoad) {
  std::ofstream(Path("t.txt")) << "no image\n";
  EXPECT_EQ(Thumb_FromImage(Path("t.txt").c_str(), 40, 40, Path("o.bmp").c_str()), kThumbImageNoBmp);
  WriteBmp(Path("four.bmp"), 4, {kRed, kWhite}, Rows(4, std::vector<uint32_t>(4, 1)));
  EXPECT_EQ(Thumb_FromImage(Path("four.bmp").c_str(), 40, 40, Path("o.bmp").c_str()), kThumbImageDepth);
}

// Widths and heights of 0 and -5 return -102 ahead of the drawing-file check, hence not -104. With
// a valid box the same text file is refused as no drawing, and no output is written.
TEST_F(Thumb, TheDrawingRoadRefusesABoxUnderOnePixelBeforeAnyArithmetic) {
  std::ofstream(Path("t.txt")) << "no drawing\n";
  for (long w : {0L, -5L}) {
    EXPECT_EQ(Thumb_FromDrawing(Path("t.txt").c_str(), w, 100, Path("o.bmp").c_str()), kThumbRenderFailed);
    EXPECT_EQ(Thumb_FromDrawing(Path("t.txt").c_str(), 100, w, Path("o.bmp").c_str()), kThumbRenderFailed);
  }
  EXPECT_EQ(Thumb_FromDrawing(Path("t.txt").c_str(), 100, 100, Path("o.bmp").c_str()), kThumbNotDrawing);
  EXPECT_TRUE(Bytes(Path("o.bmp")).empty());
}

}  // namespace
