// The grid of parts: counts (in 64 bits, a size that is no number counted
// over every limit), the rectangles of both faces, the file names, and the
// part size a paper holds on a machine.
#include "tools/autodiv/part_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "drawlib/device_def_writer.h"
#include "toolframe/tests/temp_root.h"
#include "tools/autodiv/divi_offset.h"

namespace {

// Each case is a width, a height, a part size and the counts expected. The nx = -1 start shows
// that both outputs are written.
TEST(ADivCount, ColumnsAndRowsOfAPartSize) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  struct Case {
    double w, h, x, y;
    int64_t nx, ny;
  };
  // 1e-300 puts the quotient above the 4.6e18 cap. A negative or non-finite quotient, including 0
  // / 0 and a NaN size, also reads as kADivCountOver. A zero extent gives 0 parts.
  const Case cases[] = {
      {1000, 700, 400, 300, 3, 3},
      {1000, 700, 500, 700, 2, 1},
      {1000, 700, 500.000001, 350.000004, 2, 2},  // within 0.00001 of whole parts
      {1000, 700, 499.99, 700, 3, 1},
      {1000, 700, 95, 700, 11, 1},
      {1000, 700, 0.015257, 300, 65544, 3},  // 8 in 16 bits: counted whole
      {1000, 700, 0, 300, kADivCountOver, 3},
      {0, 700, 0, 300, kADivCountOver, 3},     // 0 / 0
      {1000, 700, 1e-300, 300, kADivCountOver, 3},
      {1000, 700, nan, 300, kADivCountOver, 3},
      {inf, 700, 400, 300, kADivCountOver, 3},
      {0, 0, 400, 300, 0, 0},
  };
  for (const Case& c : cases) {
    int64_t nx = -1, ny = -1;
    VekADiv_CountParts(c.w, c.h, c.x, c.y, &nx, &ny);
    EXPECT_EQ(nx, c.nx) << c.w << " / " << c.x;
    EXPECT_EQ(ny, c.ny) << c.h << " / " << c.y;
  }
  // Counts of this size stay exact in 64 bits, so they fail the 25-part limit instead of wrapping.
  EXPECT_EQ(VekADiv_TotalParts(65544, 3), 196632);
  EXPECT_EQ(VekADiv_TotalParts(kADivCountOver, 0), kADivCountOver);
  // 2^40 x 2^40 = 2^80 is caught by the INT64_MAX / nx test before multiplying.
  EXPECT_EQ(VekADiv_TotalParts(int64_t{1} << 40, int64_t{1} << 40), kADivCountOver);
}

TEST(ADivRect, PartsRunRowByRowFromTheBottomLeftAndFromTheRightOnTheBackFace) {
  struct Case {
    int i, face;
    ADivRect r;
  };
  // A 3 x 3 grid of 400 x 300 parts over 1000 x 700. On face 1, part 2 is the 200-wide remnant on
  // the right. On face 2 that remnant is the leftmost part, because x0 is clamped to 0. Part 7 on
  // face 2 is the middle column, 200..600, in the top row, which is cut to 100 high.
  const Case cases[] = {
      {0, 1, {0, 0, 400, 300}},     {2, 1, {800, 0, 1000, 300}},  {6, 1, {0, 600, 400, 700}},
      {8, 1, {800, 600, 1000, 700}}, {0, 2, {600, 0, 1000, 300}}, {2, 2, {0, 0, 200, 300}},
      {7, 2, {200, 600, 600, 700}},
  };
  for (const Case& c : cases) {
    const ADivRect r = VekADiv_PartRect(c.i, 3, 1000, 700, 400, 300, c.face);
    EXPECT_DOUBLE_EQ(r.x0, c.r.x0) << c.i << " face " << c.face;
    EXPECT_DOUBLE_EQ(r.y0, c.r.y0) << c.i << " face " << c.face;
    EXPECT_DOUBLE_EQ(r.x1, c.r.x1) << c.i << " face " << c.face;
    EXPECT_DOUBLE_EQ(r.y1, c.r.y1) << c.i << " face " << c.face;
  }
}

TEST(ADivNames, BaseNamesAndPartPaths) {
  EXPECT_EQ(VekADiv_BaseName("C:\\DATA\\AUTO.DRW"), "AUTO");
  EXPECT_EQ(VekADiv_BaseName("C:\\DATA.V2\\AUTO"), "AUTO");
  EXPECT_EQ(VekADiv_BaseName("C:\\A.B.DRW"), "A.B");
  // The backslash follows lead byte 0x95, so it is a trail byte and not a separator, and the name
  // keeps it.
  EXPECT_EQ(VekADiv_BaseName("C:\\\x95\\.DRW"), "\x95\\");  // 表: its trail byte is no separator
  EXPECT_EQ(VekADiv_PartPath("C:\\tmp\\8651", "AUTO", 'A', 0), "C:\\tmp\\8651\\AUTO.A01");
  EXPECT_EQ(VekADiv_PartPath("C:\\tmp\\8651", "AUTO", 'S', 24), "C:\\tmp\\8651\\AUTO.S25");
}

class DiviOffset : public ::testing::Test {
 protected:
  // Writes one machine definition, id 8651, device class 2, with a 1189 x 841 mm area, into the
  // root's vek folder.
  void SetUp() override {
    std::filesystem::create_directories(root_.dir() + "/vek");
    VekMachiMachine m;
    std::memset(&m, 0, sizeof m);
    m.mid = 8651;
    m.def.common.device_class = 2;
    m.def.prm.width_mm = 1189.0f;
    m.def.prm.height_mm = 841.0f;
    ASSERT_EQ(VekMachi_WriteFiles((root_.dir() + "/vek").c_str(), &m, 1), 1);
  }
  TempRoot root_;
};

TEST_F(DiviOffset, ThePaperCutToTheMachinesAreaInThePapersOrientation) {
  struct Case {
    int machine;
    VekPaperDesc paper;
    double w, h;
  };
  auto series = [](int kind, int orientation, int number) {
    VekPaperDesc p{};
    VekPaper_SetSeries(&p, kind, orientation, number);
    return p;
  };
  VekPaperDesc free_size{};
  VekPaper_SetCustom(&free_size, 2000, 500);
  // The free size of 2000 x 500 keeps its 500 and is cut to 1189 across. An empty paper
  // description gives 0 x 0. Machine 4242 has no definition written here; its result, 1456 x 1030,
  // exceeds 8651's area.
  const Case cases[] = {
      {8651, series(kVekPaperKindA, 2, 1), 841, 594},   {8651, series(kVekPaperKindA, 1, 0), 841, 1189},
      {8651, series(kVekPaperKindB, 2, 0), 1189, 841},  {8651, free_size, 1189, 500},
      {8651, VekPaperDesc{}, 0, 0},                     {4242, series(kVekPaperKindB, 2, 0), 1456, 1030},
  };
  for (const Case& c : cases) {
    double w = -1, h = -1;
    // w and h start at -1, so each case also shows that both outputs are written.
    VekDraw_DiviOffsetGet(c.machine, &c.paper, &w, &h);
    EXPECT_EQ(w, c.w) << c.machine << " kind " << c.paper.paper_kind;
    EXPECT_EQ(h, c.h) << c.machine << " kind " << c.paper.paper_kind;
  }
}

}  // namespace
