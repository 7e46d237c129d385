// The cutting program's checks of the division table and the parts it
// makes of it: columns between the lines, one row or two, bends cut at the
// long-sheet line.
#include <gtest/gtest.h>

#include <vector>

#include "outside/veklseat/lseat_cut.h"

namespace {

DivTable Table(std::vector<double> xs, double long_y = 1.1 * 250) {
  VekPrintCondition pc{};
  pc.extent_x = 1000;
  pc.extent_y = 250;
  pc.x_scale = pc.y_scale = 1;
  DivTable t;
  DivTable_Init(&t, &pc);
  t.count = static_cast<uint16_t>(xs.size());
  for (size_t k = 0; k < xs.size(); ++k) t.lines[k].x = xs[k];
  t.long_y = long_y;
  return t;
}

}  // namespace

TEST(LSeatTable, ABadTableIsRefused) {
  struct Case {
    const char* name;
    DivTable table;
    bool ok;
  };
  DivTable ten = Table({100, 200, 300, 400, 500, 600, 700, 800, 900});
  ten.count = 10;
  DivTable bends = Table({500});
  bends.lines[0].bend_count = 11;
  DivTable rising = Table({500});
  rising.lines[0].bend_count = 2;
  rising.lines[0].bends[0] = {-1, -1, 520, 100};
  rising.lines[0].bends[1] = {-1, -1, 480, 200};
  DivTable flat = Table({500});
  flat.height = 0;
  for (const Case& c : {Case{"three lines", Table({250, 500, 750}), true}, Case{"n = 10", ten, false},
                        Case{"unordered", Table({500, 250}), false}, Case{"on the edge", Table({1000}), false},
                        Case{"at 0", Table({0}), false}, Case{"11 bends", bends, false},
                        Case{"a bend rising", rising, false}, Case{"H = 0", flat, false}}) {
    EXPECT_EQ(LSeat_CheckTable(c.table).empty(), c.ok) << c.name;
  }
}

TEST(LSeatTable, PartsRunBetweenTheLinesRowByRow) {
  const std::vector<LSeatPart> one_row = LSeat_Parts(Table({250, 500, 750}));
  ASSERT_EQ(one_row.size(), 4u);
  EXPECT_EQ(one_row[1].xy, (std::vector<double>{500, 250, 500, 0, 250, 0, 250, 250}));
  const std::vector<LSeatPart> two_rows = LSeat_Parts(Table({500}, 100));
  ASSERT_EQ(two_rows.size(), 4u);
  EXPECT_EQ(+two_rows[0].row, 0);
  EXPECT_EQ(+two_rows[2].row, 1);
  EXPECT_EQ(two_rows[2].xy, (std::vector<double>{500, 250, 500, 100, 0, 100, 0, 250}));
  // A bend across the long-sheet line: the line is cut where it crosses.
  DivTable bent = Table({500}, 150);
  bent.lines[0].bend_count = 1;
  bent.lines[0].bends[0] = {-1, -1, 600, 100};
  const std::vector<LSeatPart> parts = LSeat_Parts(bent);
  ASSERT_EQ(parts.size(), 4u);
  // Lower left: right side from (566.67, 150) through (600, 100) to (500, 0).
  ASSERT_EQ(parts[0].xy.size(), 10u);
  EXPECT_NEAR(+parts[0].xy[0], 500 + 100 * (250.0 - 150) / 150, 1e-9);
  EXPECT_EQ(+parts[0].xy[2], 600);
  EXPECT_EQ(+parts[0].xy[4], 500);
}
