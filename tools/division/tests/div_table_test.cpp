// The division table without a monitor: sizes, moves, inserts, deletes and
// bends keep the lines in order and apart, and the record keeps its layout.
#include "tools/division/div_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// L = 1000, H = 500 (extents 500 x 250 at scales 2).
DivTable Table() {
  VekPrintCondition pc{};
  pc.extent_x = 500;
  pc.x_scale = 2;
  pc.extent_y = 250;
  pc.y_scale = 2;
  DivTable t;
  DivTable_Init(&t, &pc);
  return t;
}

DivTable Sized(double size) {
  DivTable t = Table();
  DivTable_Apply(nullptr, &t, nullptr, true, false, size, 0);
  return t;
}

std::vector<double> Xs(const DivTable& t) {
  std::vector<double> xs;
  for (int k = 1; k <= t.count; ++k) xs.push_back(+DivTable_Line(&t, k)->x);  // by value: the table is packed
  return xs;
}

template <typename T>
T At(const DivTable& t, size_t offset) {
  T v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&t) + offset, sizeof v);
  return v;
}

}  // namespace

TEST(DivTable, InitialTableTakesTheSheetFromThePrintCondition) {
  const DivTable t = Table();
  EXPECT_EQ(+t.height, 500);
  EXPECT_EQ(+t.length, 1000);
  EXPECT_EQ(+t.count, 0);
  EXPECT_EQ(+t.long_y, 550);
  EXPECT_EQ(+t.long_element, -1);
  EXPECT_EQ(+DivTable_Line(&t, kDivSpareLine)->x, 1100);
  EXPECT_EQ(+DivTable_Line(&t, 3)->bends[4].marker, -1);
  EXPECT_EQ(DivTable_PartCount(&t), 1);
}

TEST(DivTable, ASizeDividesTheLengthIntoAtMostTenParts) {
  struct Case {
    double size;
    int parts;
    std::vector<double> xs;
  };
  const std::vector<Case> cases{
      {250, 4, {250, 500, 750}},
      {300, 4, {300, 600, 900}},
      {50, 10, {50, 100, 150, 200, 250, 300, 350, 400, 450}},
      // A size far below the length stops at ten additions at once (it
      // added for ages, and for ever once the sum stopped growing).
      {1e-9, 10, {1 * 1e-9, 2 * 1e-9, 3 * 1e-9, 4 * 1e-9, 5 * 1e-9, 6 * 1e-9, 7 * 1e-9, 8 * 1e-9, 9 * 1e-9}},
      {1000, 1, {}},
      {5000, 1, {}},
  };
  for (const Case& c : cases) {
    DivTable t = Table();
    EXPECT_EQ(DivTable_Apply(nullptr, &t, nullptr, true, false, c.size, 0), c.parts) << c.size;
    EXPECT_EQ(Xs(t), c.xs) << c.size;
    EXPECT_EQ(+DivTable_Line(&t, kDivSpareLine)->x, 1100) << c.size;
  }
}

TEST(DivTable, TheLongSheetLineBelowTheSheetTopDoublesTheParts) {
  DivTable t = Sized(250);
  EXPECT_EQ(DivTable_Apply(nullptr, &t, nullptr, false, true, 0, 550), 4);
  EXPECT_EQ(DivTable_Apply(nullptr, &t, nullptr, false, true, 0, 500), 4);
  EXPECT_EQ(DivTable_Apply(nullptr, &t, nullptr, false, true, 0, 499.99), 8);
  EXPECT_EQ(+t.long_y, 499.99);
}

TEST(DivTable, AMoveStaysBetweenTheNeighboursWithoutCrossing) {
  DivTable t = Sized(250);  // 250, 500, 750
  EXPECT_EQ(DivTable_CheckLineMove(-250, &t, 2), 0);  // onto line 1
  EXPECT_EQ(DivTable_CheckLineMove(-300, &t, 2), 0);  // past it
  EXPECT_EQ(DivTable_CheckLineMove(250, &t, 2), 0);   // onto line 3
  EXPECT_EQ(DivTable_CheckLineMove(-249, &t, 1), 1);
  EXPECT_EQ(DivTable_CheckLineMove(-250, &t, 1), 0);  // onto the left edge
  EXPECT_EQ(DivTable_CheckLineMove(250, &t, 3), 0);   // onto the right edge
  EXPECT_EQ(DivTable_CheckLineMove(50, &t, 2), 1);
  // A bend of line 2 reaching past line 3 once the line moves by 100.
  bool pending = false;
  ASSERT_EQ(DivTable_CheckBend(2, 1, 700, 250, &t), 1);
  DivTable_SetBend(2, 1, 700, 250, nullptr, &t, &pending);
  EXPECT_EQ(DivTable_CheckLineMove(40, &t, 2), 1);
  EXPECT_EQ(DivTable_CheckLineMove(100, &t, 2), 0);
  DivTable_MoveLine(2, 40, nullptr, &t);
  EXPECT_EQ(+DivTable_Line(&t, 2)->x, 540);
  EXPECT_EQ(+DivTable_Line(&t, 2)->bends[0].x, 740);
  // By click: the point rounded to two decimals, a refused move changes
  // nothing.
  EXPECT_EQ(DivTable_MoveLineCheck(1, 200.004, nullptr, &t), 1);
  EXPECT_EQ(+DivTable_Line(&t, 1)->x, 200);
  EXPECT_EQ(DivTable_MoveLineCheck(1, 600, nullptr, &t), 0);
  EXPECT_EQ(+DivTable_Line(&t, 1)->x, 200);
}

TEST(DivTable, TheSpareLineInsertsALineInXOrder) {
  DivTable t = Sized(250);
  const double spare = DivTable_Line(&t, kDivSpareLine)->x;
  EXPECT_EQ(DivTable_SlotOf(&t, 600), 3);
  EXPECT_EQ(DivTable_SlotOf(&t, 800), 4);
  ASSERT_EQ(DivTable_MoveLineCheck(kDivSpareLine, 600, nullptr, &t), 1);
  EXPECT_EQ(Xs(t), (std::vector<double>{250, 500, 600, 750}));
  ASSERT_EQ(DivTable_InsertLine(900 - spare, nullptr, &t), 1);
  EXPECT_EQ(Xs(t), (std::vector<double>{250, 500, 600, 750, 900}));
  EXPECT_EQ(DivTable_InsertLine(1000 - spare, nullptr, &t), 0);  // on the right edge
  EXPECT_EQ(DivTable_InsertLine(600 - spare, nullptr, &t), 0);   // on a line
  EXPECT_EQ(+DivTable_Line(&t, kDivSpareLine)->x, spare);
  // Nine lines leave no room for a tenth.
  DivTable full = Sized(50);
  EXPECT_EQ(DivTable_InsertLine(975 - spare, nullptr, &full), 0);
  EXPECT_EQ(+full.count, 9);
}

TEST(DivTable, DeletingALineResetsTheLastEntryInUseAndKeepsTheSpare) {
  DivTable t = Sized(250);
  DivTable_Line(&t, kDivSpareLine)->element = 77;
  bool pending = false;
  DivTable_SetBend(3, 1, 760, 300, nullptr, &t, &pending);
  DivTable_DeleteLine(2, nullptr, &t);
  EXPECT_EQ(Xs(t), (std::vector<double>{250, 750}));
  EXPECT_EQ(+DivTable_Line(&t, 2)->bend_count, 1);
  EXPECT_EQ(+DivTable_Line(&t, 2)->bends[0].x, 760);
  const DivLineEntry* third = DivTable_Line(&t, 3);
  EXPECT_EQ(+third->element, -1);
  EXPECT_EQ(+third->x, 0);
  EXPECT_EQ(+third->bend_count, 0);
  EXPECT_EQ(+third->bends[0].marker, -1);
  EXPECT_EQ(+third->bends[0].x, 0);
  EXPECT_EQ(+DivTable_Line(&t, kDivSpareLine)->element, 77);
  EXPECT_EQ(+DivTable_Line(&t, kDivSpareLine)->x, 1100);
}

TEST(DivTable, BendsRunDownwardsAndStayClearOfTheNeighbours) {
  DivTable t = Sized(250);
  bool pending = false;
  ASSERT_EQ(DivTable_CheckBend(2, 1, 520, 400, &t), 1);
  DivTable_SetBend(2, 1, 520, 400, nullptr, &t, &pending);
  EXPECT_EQ(DivTable_CheckBend(2, 2, 480, 450, &t), 0);  // above the bend before it
  EXPECT_EQ(DivTable_CheckBend(2, 2, 480, 0, &t), 0);    // on the bottom point
  EXPECT_EQ(DivTable_CheckBend(2, 2, 800, 200, &t), 0);  // across line 3
  EXPECT_EQ(DivTable_CheckBend(2, 3, 480, 200, &t), 0);  // past m + 1
  ASSERT_EQ(DivTable_CheckBend(2, 2, 480, 100, &t), 1);
  DivTable_SetBend(2, 2, 480, 100, nullptr, &t, &pending);
  EXPECT_EQ(+DivTable_Line(&t, 2)->bend_count, 2);

  // An insertion opens an empty slot and holds off every other choice
  // until it is set.
  ASSERT_EQ(DivTable_InsertBend(2, 2, nullptr, &t, &pending), 1);
  EXPECT_TRUE(pending);
  EXPECT_EQ(DivTable_InsertBend(2, 1, nullptr, &t, &pending), 0);
  EXPECT_FALSE(DivTable_CanChooseBend(&t, 2, 1, pending));
  EXPECT_EQ(+DivTable_Line(&t, 2)->bends[2].y, 100);
  ASSERT_EQ(DivTable_CheckBend(2, 2, 500, 250, &t), 1);
  DivTable_SetBend(2, 2, 500, 250, nullptr, &t, &pending);
  EXPECT_FALSE(pending);
  EXPECT_EQ(+DivTable_Line(&t, 2)->bend_count, 3);

  ASSERT_EQ(DivTable_DeleteBend(2, 1, nullptr, &t), 1);
  const DivLineEntry* line = DivTable_Line(&t, 2);
  EXPECT_EQ(+line->bend_count, 2);
  EXPECT_EQ(+line->bends[0].y, 250);
  EXPECT_EQ(+line->bends[1].y, 100);
  EXPECT_EQ(+line->bends[2].x, 0);
  EXPECT_EQ(DivTable_DeleteBend(2, 3, nullptr, &t), 0);

  // A new size removes every bend.
  DivTable_Apply(nullptr, &t, nullptr, true, false, 300, 0);
  for (int k = 1; k <= t.count; ++k) EXPECT_EQ(+DivTable_Line(&t, k)->bend_count, 0) << k;
  EXPECT_EQ(+DivTable_Line(&t, 2)->bends[0].y, 0);
}

TEST(DivTable, TheFieldsSitAtTheirFileOffsets) {
  DivTable t = Sized(250);
  bool pending = false;
  DivTable_SetBend(2, 1, 520, 400, nullptr, &t, &pending);
  t.long_element = 12;
  EXPECT_EQ(At<double>(t, 0), 500);
  EXPECT_EQ(At<double>(t, 8), 1000);
  EXPECT_EQ(At<int32_t>(t, 16), 12);
  EXPECT_EQ(At<double>(t, 20), 550);
  EXPECT_EQ(At<uint16_t>(t, 28), 3);
  const size_t line2 = 30 + 254;
  EXPECT_EQ(At<double>(t, line2 + 4), 500);
  EXPECT_EQ(At<uint16_t>(t, line2 + 12), 1);
  EXPECT_EQ(At<int32_t>(t, line2 + 14), -1);
  EXPECT_EQ(At<double>(t, line2 + 14 + 8), 520);
  EXPECT_EQ(At<double>(t, line2 + 14 + 16), 400);
  EXPECT_EQ(At<double>(t, 30 + 9 * 254 + 4), 1100);
}
