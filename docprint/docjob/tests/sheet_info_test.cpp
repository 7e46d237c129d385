// The set of print conditions built into a drawing: the newest first, one
// per device class, at most four.
#include <gtest/gtest.h>

#include <cstring>

#include "docprint/docjob/sheet_info.h"

namespace {

// Conditions told apart by machine id; the device class is the id / 10.
VekPrintCondition Cond(int machine_id) {
  VekPrintCondition c;
  std::memset(&c, 0, sizeof c);
  c.machine_id = machine_id;
  return c;
}
int ClassOf(const VekPrintCondition& c) { return c.machine_id / 10; }

std::vector<int> Ids(const VekPrintCondition* slots, int count) {
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) ids.push_back(slots[i].machine_id);
  return ids;
}

TEST(SheetInfoPlace, AFifthClassDropsTheOldest) {
  VekPrintCondition slots[4] = {Cond(10), Cond(20), Cond(30), Cond(40)};
  int count = 4;
  SheetInfo_Place(slots, &count, Cond(50), ClassOf);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(Ids(slots, count), (std::vector<int>{50, 10, 20, 30}));
}

TEST(SheetInfoPlace, AStoredClassIsReplacedInSlotOneWithoutGrowing) {
  VekPrintCondition slots[4] = {Cond(10), Cond(20), Cond(30), {}};
  int count = 3;
  SheetInfo_Place(slots, &count, Cond(31), ClassOf);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Ids(slots, count), (std::vector<int>{31, 10, 20}));
}

TEST(SheetInfoPlace, ANewClassGrowsTheSet) {
  VekPrintCondition slots[4] = {Cond(10), {}, {}, {}};
  int count = 1;
  SheetInfo_Place(slots, &count, Cond(20), ClassOf);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Ids(slots, count), (std::vector<int>{20, 10}));
  count = 0;
  SheetInfo_Place(slots, &count, Cond(70), ClassOf);
  EXPECT_EQ(Ids(slots, count), (std::vector<int>{70}));
}

}  // namespace
