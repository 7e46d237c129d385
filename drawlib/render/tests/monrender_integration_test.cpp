// monrender as a user runs it: its exit codes, a PNG written whole and a
// window drawn to its scale.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "drawlib/render/tests/renderer_fixture.h"
#include "platform/gdi/tests/png_read.h"
#include "platform/kernel/tests/program_run.h"

extern char** environ;

using namespace rendertest;

class MonrenderIntegration : public RendererRoot {
 protected:
  progrun::Outcome Run(const std::vector<std::string>& args) {
    return progrun::Run("monrender", args, root_.dir(), environ);
  }
};

TEST_F(MonrenderIntegration, ExitCodesAndOutput) {
  DrawDbDrawing d;
  DrawDb_BuildKindsSample(&d);
  const std::string kinds = Save(d, "KINDS.DRW"), png = root_.dir() + "/k.png";
  auto ok = Run({kinds, "--fit", "--size", "160x120", "-o", png});
  EXPECT_EQ(ok.code, 0) << ok.err;
  EXPECT_TRUE(std::filesystem::exists(png));
  EXPECT_FALSE(std::filesystem::exists(png + ".part"));
  EXPECT_EQ(Run({kinds, "--window", "0,0,100,100", "--size", "20x20", "-o", png, "--white-screen",
                 "--color", "2=255,0,0", "--bk", "1,2,3", "--no-text", "--images"}).code, 0);

  std::ofstream(root_.dir() + "/t.txt") << "not a drawing\n";
  auto text = Run({root_.dir() + "/t.txt", "--fit", "--size", "10x10", "-o", png});
  EXPECT_EQ(text.code, 3);
  EXPECT_NE(text.err.find("not a drawing"), std::string::npos);
  EXPECT_EQ(Run({kinds, "--fit", "--size", "0x100", "-o", png}).code, 1);
  EXPECT_EQ(Run({kinds, "--fit", "--window", "0,0,1,1", "--size", "10x10", "-o", png}).code, 1);
  EXPECT_EQ(Run({kinds, "--fit", "--size", "10x10", "-o", png, "--bogus"}).code, 1);
  EXPECT_EQ(Run({kinds, "--window", "0,0,0,10", "--size", "10x10", "-o", png}).code, 4);
  EXPECT_EQ(Run({kinds, "--fit", "--size", "10x10", "-o", root_.dir() + "/no/such/x.png"}).code, 5);
  auto help = Run({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("usage: monrender", 0), 0u);

  std::filesystem::remove(root_.dir() + "/patterns/PPATTERN.FIL");
  auto no_patterns = Run({kinds, "--fit", "--size", "10x10", "-o", png});
  EXPECT_EQ(no_patterns.code, 2);
  EXPECT_NE(no_patterns.err.find("PPATTERN.FIL"), std::string::npos);
}

namespace {

// The smallest rectangle of lit (not black) pixels of a PNG within
// [x0, x1) x [y0, y1): left, top, right, bottom inclusive; all -1 when none.
RECT InkIn(const TestPng& png, int x0, int y0, int x1, int y1) {
  RECT r{-1, -1, -1, -1};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &png.rows[size_t(y)][size_t(x) * 3];
      if (!p[0] && !p[1] && !p[2]) continue;
      if (r.left < 0 || x < r.left) r.left = x;
      if (r.top < 0 || y < r.top) r.top = y;
      if (x > r.right) r.right = x;
      if (y > r.bottom) r.bottom = y;
    }
  return r;
}

}  // namespace

// The lower-left quarter window of a 100 x 100 drawing rendered into the
// same 200 x 200 pixels shows that quarter's corner figure four times larger
// and nothing of the figure in the opposite corner.
TEST_F(MonrenderIntegration, QuarterWindowShowsItsPartFourTimesLarger) {
  SmallDrawing s;
  s.Line(1, 5, 5, 20, 5);    // the corner figure in (0,0)-(25,25)
  s.Line(1, 5, 5, 5, 15);
  s.Line(1, 60, 60, 90, 90); // outside the quarter
  const std::string drawing = Save(s.d, "QUARTER.DRW");
  const std::string full_png = root_.dir() + "/full.png", quarter_png = root_.dir() + "/quarter.png";
  auto full_run = Run({drawing, "--window", "0,0,100,100", "--size", "200x200", "-o", full_png});
  ASSERT_EQ(full_run.code, 0) << full_run.err;
  auto quarter_run = Run({drawing, "--window", "0,0,25,25", "--size", "200x200", "-o", quarter_png});
  ASSERT_EQ(quarter_run.code, 0) << quarter_run.err;
  TestPng full, quarter;
  ASSERT_TRUE(ReadTestPng(full_png, &full, TestPngRows::Rgb));
  ASSERT_TRUE(ReadTestPng(quarter_png, &quarter, TestPngRows::Rgb));
  ASSERT_EQ(quarter.width, 200);
  ASSERT_EQ(quarter.height, 200);

  // The quarter's part of the full view: its lower-left 50 x 50 pixels.
  const RECT f = InkIn(full, 0, 150, 50, 200);
  const RECT q = InkIn(quarter, 0, 0, 200, 200);
  ASSERT_GE(f.left, 0) << "the full view shows no corner figure";
  ASSERT_GE(q.left, 0) << "the quarter shows nothing";
  // Distances from the lower-left corner, four times as many pixels within
  // the rounding of one full-view pixel.
  EXPECT_NEAR(q.left, 4 * f.left, 4);
  EXPECT_NEAR(q.right, 4 * f.right, 4);
  EXPECT_NEAR(199 - q.bottom, 4 * (199 - f.bottom), 4);
  EXPECT_NEAR(199 - q.top, 4 * (199 - f.top), 4);
  // 5..20 by 5..15 millimetres at 8 pixels to the millimetre.
  EXPECT_NEAR(q.right - q.left, 120, 3);
  EXPECT_NEAR(q.bottom - q.top, 80, 3);
  // The far figure shows in the full view only.
  EXPECT_GE(InkIn(full, 100, 0, 200, 100).left, 0);
}
