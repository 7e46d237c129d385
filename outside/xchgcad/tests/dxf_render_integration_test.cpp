// The converted drawing as the suite draws it: monrender's picture shows the
// fill inside the hatched square and white in its hole, the circle's colour
// on its circumference and the text's colour at its anchor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "outside/xchgcad/tests/dxf_fixture.h"
#include "outside/xchgcad/tests/dxf_writer.h"
#include "platform/gdi/tests/png_read.h"
#include "spooler/drawing_head.h"

namespace {

struct Rgb {
  int r, g, b;
};

TEST(DxfRenderIntegration, MonrenderShowsFillHoleCircleAndText) {
  DxfDoc d;
  DxfWriteHead(&d, DxfFileSpec{});
  d.Section("ENTITIES");
  d.Entity("HATCH").I(62, 3).P(10, 0, 0, 0).S(2, "SOLID").I(70, 1).I(71, 0).I(91, 2);
  d.I(92, 3).I(72, 0).I(73, 1).I(93, 4).P(10, 0, 0).P(10, 100, 0).P(10, 100, 100).P(10, 0, 100).I(97, 0);
  d.I(92, 18).I(72, 0).I(73, 1).I(93, 4).P(10, 40, 40).P(10, 60, 40).P(10, 60, 60).P(10, 40, 60).I(97, 0);
  d.I(75, 0).I(76, 1).I(98, 0);
  d.Entity("CIRCLE").I(62, 1).I(370, 50).P(10, 200, 50, 0).D(40, 30);
  d.Entity("TEXT").I(62, 5).I(370, 50).P(10, 300, 50, 0).D(40, 20).S(1, "X");
  d.End().Eof();
  const std::string in = dxftest::Dir() + "/render.dxf", drw = dxftest::Dir() + "/render.DRW",
                    png = dxftest::Dir() + "/render.png";
  dxftest::WriteFile(in, d.Ascii());
  progrun::Outcome c = dxftest::Run("vekdxf", {"-f", in, drw});
  ASSERT_EQ(c.code, 0) << c.err;
  progrun::Outcome r =
      dxftest::Run("monrender", {drw, "--fit", "--size", "1600x1200", "--white-screen", "-o", png});
  ASSERT_EQ(r.code, 0) << r.err;
  uint8_t head[kDrawingHeadSize];
  ASSERT_EQ(VekDb_Head_DirectRead(drw.c_str(), head), 1);
  double f[4];
  std::memcpy(f, head + 114, sizeof f);
  TestPng pic;
  ASSERT_TRUE(ReadTestPng(png, &pic, TestPngRows::Rgb));
  ASSERT_EQ(pic.width, 1600);
  ASSERT_EQ(pic.height, 1200);
  const double s = std::min(1600 / (f[2] - f[0]), 1200 / (f[3] - f[1]));
  auto at = [&](double x, double y) {
    int px = static_cast<int>((x - f[0]) * s), py = static_cast<int>(1200 - (y - f[1]) * s - 1);
    px = std::clamp(px, 0, 1599), py = std::clamp(py, 0, 1199);
    const uint8_t* p = pic.rows[py].data() + 3 * px;
    return Rgb{p[0], p[1], p[2]};
  };
  // Some pixel within `reach` of the point has the colour.
  auto near = [&](double x, double y, Rgb want, int reach) {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx) {
        Rgb c = at(x + dx / s, y + dy / s);
        if (c.r == want.r && c.g == want.g && c.b == want.b) return true;
      }
    return false;
  };
  Rgb fill = at(20, 20);
  EXPECT_EQ(fill.r, 0);
  EXPECT_EQ(fill.g, 255);
  EXPECT_EQ(fill.b, 0);
  Rgb hole = at(50, 50);
  EXPECT_EQ(hole.r + hole.g + hole.b, 3 * 255);
  EXPECT_TRUE(near(230, 50, {255, 0, 0}, 2));  // the circle's right-most point
  EXPECT_TRUE(near(170, 50, {255, 0, 0}, 2));
  Rgb centre = at(200, 50);
  EXPECT_EQ(centre.r + centre.g + centre.b, 3 * 255);
  // Stroke glyphs keep a margin inside their cell: the text's colour is found
  // in the cell standing on the anchor (one half-width character, 10 x 20).
  bool text = false;
  for (double y = 50; y <= 70 && !text; y += 0.5 / s)
    for (double x = 300; x <= 310 && !text; x += 0.5 / s) {
      Rgb c = at(x, y);
      text = c.r == 0 && c.g == 0 && c.b == 255;
    }
  EXPECT_TRUE(text);
  Rgb beside = at(290, 60);
  EXPECT_EQ(beside.r + beside.g + beside.b, 3 * 255);
}

}  // namespace
