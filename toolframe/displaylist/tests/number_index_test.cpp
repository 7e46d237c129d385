// The index by element number: every number finds its own value, whether it
// lands in the flat table or the hash map.
#include <gtest/gtest.h>

#include <climits>

#include "toolframe/displaylist/number_index.h"

namespace {

TEST(NumberIndex, EveryNumberFindsItsOwnValue) {
  const int32_t numbers[] = {0, 1, 2, 4194303, 4194304, 2000000000, INT32_MAX, -1, INT32_MIN};
  DlNumberIndex index;
  uint32_t value = 10;
  for (int32_t n : numbers) index.Put(n, value++);
  value = 10;
  for (int32_t n : numbers) EXPECT_EQ(index.Get(n), value++) << n;
  EXPECT_EQ(index.Get(3), 0u);
  EXPECT_EQ(index.Get(-2), 0u);
  EXPECT_EQ(index.Get(4194305), 0u);

  index.Put(2, 99);
  index.Put(-1, 98);
  EXPECT_EQ(index.Get(2), 99u);
  EXPECT_EQ(index.Get(-1), 98u);
  index.Drop(2);
  index.Drop(-1);
  index.Drop(123456);  // never stored
  EXPECT_EQ(index.Get(2), 0u);
  EXPECT_EQ(index.Get(-1), 0u);
  EXPECT_EQ(index.Get(1), 11u);

  index.Clear();
  for (int32_t n : numbers) EXPECT_EQ(index.Get(n), 0u) << n;
}

}  // namespace
