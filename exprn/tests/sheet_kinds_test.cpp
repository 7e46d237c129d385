// Sheet kind lists and the walk over a frame's records by kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "exprn/sheet_kinds.h"
#include "toolframe/printsheet/sheet_links.h"
#include "toolframe/printsheet/sheet_record.h"

namespace {

// The unused slots start as 0x7777, so anything Normalize fails to write or terminate shows in the
// output, which runs up to and including the first -1.
std::vector<int32_t> Normalized(std::vector<int32_t> in) {
  int32_t list[kSheetKindListSize];
  std::fill(list, list + kSheetKindListSize, 0x7777);
  std::copy(in.begin(), in.end(), list);
  SheetKinds_Normalize(list);
  std::vector<int32_t> out;
  for (int i = 0; i < kSheetKindListSize; ++i) {
    out.push_back(list[i]);
    if (list[i] == -1) break;
  }
  return out;
}

TEST(SheetKinds, NormalizeExpandsEveryKindWithinTheList) {
  EXPECT_EQ(Normalized({12, -2, -1}), (std::vector<int32_t>{12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, -1}));
  // Two "every kind" entries need 22 kinds: the list keeps 19 and its end.
  std::vector<int32_t> two = Normalized({-2, -2, -1});
  ASSERT_EQ(two.size(), 20u);
  EXPECT_EQ(two[11], 1);
  EXPECT_EQ(two[18], 8);
  EXPECT_EQ(two[19], -1);
  EXPECT_EQ(Normalized({-3, 1, 12, -1}), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, -1}));
}

// Kinds are set through print.output_code. Excluding kind 1 lands on block 2 and then on null,
// while -2 stops at the very next record.
TEST(SheetKinds, NextOfKindsSkipsTheKindsLeftOut) {
  std::vector<VekSheetRecord> block(4);
  std::memset(block.data(), 0, sizeof(VekSheetRecord) * block.size());
  const int kinds[] = {1, 1, 3, 1};
  for (int i = 0; i < 4; ++i) block[i].print.output_code = static_cast<uint16_t>(kinds[i]);
  VekSheet_LinkBlock(block.data(), 4);
  VekSheetRecord* cursor = &block[0];
  SheetList_NextOfKinds(&cursor, -3, 1, -1);
  EXPECT_EQ(cursor, &block[2]);
  SheetList_NextOfKinds(&cursor, -3, 1, -1);
  EXPECT_EQ(cursor, nullptr);
  cursor = &block[0];
  SheetList_NextOfKinds(&cursor, -2, -1);
  EXPECT_EQ(cursor, &block[1]);
  VekSheet_UnlinkBlock(block.data());
}

}  // namespace
