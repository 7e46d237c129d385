#include "maker/idlist/idl_terms.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>

namespace {

struct LayPen {
  int16_t layer, pen, vek;
};
struct Old {
  int16_t pen, vek;
};

// A pen block with the given tables (counts as given, may pass 50).
std::array<uint8_t, kIdlTermsSize> Terms(std::initializer_list<LayPen> lay, std::initializer_list<Old> old,
                                         int lay_count = -1, int groups = 0) {
  std::array<uint8_t, kIdlTermsSize> b{};
  int i = 0;
  for (const LayPen& r : lay) std::memcpy(&b[kIdlLayPenTable + 6 * i++], &r, 6);
  b[kIdlLayPenCount] = static_cast<uint8_t>(lay_count >= 0 ? lay_count : i);
  i = 0;
  for (const Old& r : old) std::memcpy(&b[kIdlOldTable + 4 * i++], &r, 4);
  b[kIdlOldCount] = static_cast<uint8_t>(i);
  b[kIdlPenGroups] = static_cast<uint8_t>(groups);
  return b;
}

TEST(IdlTerms, LayerAndPenRankTable) {
  const auto rows = Terms({{0, 0, 9}, {0, 4, 7}, {3, 0, 6}, {3, 4, 2}, {3, 4, 8}, {5, 0, 0}, {6, 0, 51},
                           {7, 7, -1}, {7, 0, 4}},
                          {});
  struct Case {
    int layer, pen, rank;
  } cases[] = {
      {3, 4, 2},   // exact row; the first of two in table order
      {3, 1, 6},   // (layer, 0) before (0, pen) and (0, 0)
      {2, 4, 7},   // (0, pen)
      {2, 1, 9},   // (0, 0)
      {5, 1, -1},  // VEK pen 0: not drawn
      {6, 1, -1},  // out of 1..50
      {7, 7, 4},   // the -1 row is ignored, (7, 0) answers
  };
  for (const Case& c : cases)
    EXPECT_EQ(Idl_RankTermsLayPenNo(rows.data(), c.layer, c.pen), c.rank) << c.layer << "," << c.pen;
}

TEST(IdlTerms, OldTableAndEmptyTables) {
  const auto old = Terms({{9, 9, 3}}, {{2, 12}, {0, 4}, {5, -1}});
  EXPECT_EQ(Idl_RankTermsLayPenNo(old.data(), 1, 2), 12);  // layer rows miss, old table's pen
  EXPECT_EQ(Idl_RankTermsLayPenNo(old.data(), 1, 5), 4);   // -1 entry ignored, pen 0 means all
  const auto only_old = Terms({}, {{2, 12}});
  EXPECT_EQ(Idl_RankTermsLayPenNo(only_old.data(), 1, 3), -1);
  const auto empty = Terms({}, {});
  EXPECT_EQ(Idl_RankTermsLayPenNo(empty.data(), 1, 3), 3);  // no terms: the pen itself
  EXPECT_EQ(Idl_RankTermsLayPenNo(empty.data(), 1, 0), -1);
  EXPECT_EQ(Idl_RankTermsLayPenNo(empty.data(), 1, 51), -1);
  const auto ignored_only = Terms({{1, 1, -1}}, {{1, -1}});
  EXPECT_EQ(Idl_RankTermsLayPenNo(ignored_only.data(), 1, 7), 7);
  EXPECT_EQ(Idl_RankTermsLayPenNo(nullptr, 1, 7), 7);
}

TEST(IdlTerms, CountsClampedToFifty) {
  // A count byte of 200 reads 50 rows, never the bytes behind the table.
  auto b = Terms({}, {}, 200);
  for (int i = 0; i < 50; ++i) {
    LayPen r{static_cast<int16_t>(100 + i), 0, 1};
    std::memcpy(&b[kIdlLayPenTable + 6 * i], &r, 6);
  }
  EXPECT_EQ(Idl_RankTermsLayPenNo(b.data(), 149, 1), 1);
  EXPECT_EQ(Idl_RankTermsLayPenNo(b.data(), 150, 1), -1);
}

TEST(IdlTerms, LayerRanks) {
  const auto rows = Terms({{4, 0, 0}, {0, 0, 5}, {2, 0, 3}, {2, 7, 9}}, {});
  EXPECT_EQ(Idl_RankTermsLayNo(rows.data(), 2), 3);
  EXPECT_EQ(Idl_RankTermsLayNo(rows.data(), 8), 5);
  EXPECT_EQ(Idl_RankTermsLayNo(rows.data(), 4), -1);   // VEK pen 0
  EXPECT_EQ(Idl_RankTermsLayNo2(rows.data(), 4), 5);   // the 0 row passed over: (0, 0)
  const auto no_layer_rows = Terms({{0, 3, 2}}, {});
  EXPECT_EQ(Idl_RankTermsLayNo(no_layer_rows.data(), 1), -1);
  const auto empty = Terms({}, {});
  EXPECT_EQ(Idl_RankTermsLayNo(empty.data(), 1), 1);
  EXPECT_EQ(Idl_RankTermsLayNo2(empty.data(), 1), 1);
  const auto zero_only = Terms({{1, 0, 0}}, {});
  EXPECT_EQ(Idl_RankTermsLayNo(zero_only.data(), 1), -1);
  EXPECT_EQ(Idl_RankTermsLayNo2(zero_only.data(), 1), 1);  // none left
}

TEST(IdlTerms, ChecksFollowPenGroups) {
  const auto plain = Terms({}, {});
  const auto groups = Terms({}, {}, -1, 1);
  for (auto check : {Idl_RankTermsLayPenCheck, Idl_RankTermsLayCheck, Idl_RankTermsLayCheck2}) {
    EXPECT_EQ(check(plain.data(), 0), 0);
    EXPECT_EQ(check(plain.data(), 1), 1);
    EXPECT_EQ(check(plain.data(), 10), 1);
    EXPECT_EQ(check(plain.data(), 11), 0);
    EXPECT_EQ(check(groups.data(), 50), 1);
    EXPECT_EQ(check(groups.data(), 51), 0);
  }
}

}  // namespace
