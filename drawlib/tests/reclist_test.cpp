/*
 * Tests RecList: an index of record slots plus one shared data buffer. It covers the default
 * sizes, how the index and the buffer grow, reading records back by 1-based index, the error codes
 * for objects that are not live lists, and refusing data beyond INT32_MAX bytes. ListPtr destroys
 * each list through RecList_Destroy when it goes out of scope.
 */
#include "drawlib/reclist.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "drawlib/global_mem.h"
#include "toolframe/mem_blocks.h"

namespace {

// Lets unique_ptr release a list through RecList_Destroy.
struct ListDeleter {
  void operator()(RecList* list) const { RecList_Destroy(list); }
};
using ListPtr = std::unique_ptr<RecList, ListDeleter>;

TEST(RecList, NewListIsEmptyWithDefaultSteps) {
  ListPtr list(RecList_Create());
  ASSERT_TRUE(list);
  EXPECT_EQ(RecList_IsValid(list.get()), 1);
  EXPECT_EQ(list->magic, kRecListMagic);
  // Defaults: 1024 slots and 4096 data bytes, all free.
  EXPECT_EQ(list->capacity, 1024);
  EXPECT_EQ(list->data_capacity, 4096);
  EXPECT_EQ(list->free_bytes, 4096);
  EXPECT_EQ(RecList_Count(list.get()), 0);
  // A record step of 0 falls back to the default of 1024; the data capacity is taken as given.
  ListPtr custom(RecList_CreateEx(0, 100));
  EXPECT_EQ(custom->record_step, 1024);
  EXPECT_EQ(custom->data_capacity, 100);
}

// Each case appends `records` copies of a `length`-byte record to a fresh list and checks both
// capacities.
TEST(RecList, GrowthSteps) {
  struct Case {
    int records;
    uint32_t length;
    int32_t capacity;
    int32_t data_capacity;
  } cases[] = {
      {1024, 1, 1024, 4096},   // exactly full: no growth yet
      {1025, 1, 2048, 4096},   // one more record: the index doubles once
      {1, 10000, 1024, 12288}, // 4096 + 4096 x ((10000 - 4096) / 4096 + 1)
      {1, 4096, 1024, 4096},   // fits the free bytes exactly
      {2, 4096, 1024, 12288}, // full, then 4096 x (4096 / 4096 + 1) more
  };
  for (const auto& c : cases) {
    ListPtr list(RecList_Create());
    std::vector<uint8_t> record(c.length, 0xAB);
    for (int i = 0; i < c.records; ++i) ASSERT_EQ(RecList_Append(list.get(), record.data(), c.length), 0);
    EXPECT_EQ(list->capacity, c.capacity) << c.records << " x " << c.length;
    EXPECT_EQ(list->data_capacity, c.data_capacity) << c.records << " x " << c.length;
    // used_bytes counts only record data; slots take none of it.
    EXPECT_EQ(list->used_bytes, static_cast<int32_t>(c.records * c.length));
    // The invariant kept through every growth: free bytes are capacity minus used.
    EXPECT_EQ(list->free_bytes, list->data_capacity - list->used_bytes);
    EXPECT_EQ(RecList_Count(list.get()), c.records);
  }
}

TEST(RecList, RecordsComeBackInOrder) {
  ListPtr list(RecList_Create());
  ASSERT_EQ(RecList_Append(list.get(), "abc", 3), 0);
  // A zero-length record takes a slot but adds no bytes.
  ASSERT_EQ(RecList_Append(list.get(), nullptr, 0), 0);  // zero-length: a slot, no data
  // Null data with a length reserves that many zero bytes.
  ASSERT_EQ(RecList_Append(list.get(), nullptr, 4), 0);  // zero-filled
  ASSERT_EQ(RecList_Append(list.get(), "xy", 2), 0);
  EXPECT_EQ(RecList_Count(list.get()), 4);

  char out[8];
  uint32_t length = 99;
  // Indexes start at 1; length receives the stored record's size.
  ASSERT_EQ(RecList_Get(list.get(), 1, out, &length), 0);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(std::memcmp(out, "abc", 3), 0);
  // A null output buffer is accepted; record 2 is the zero-length one.
  ASSERT_EQ(RecList_Get(list.get(), 2, nullptr, &length), 0);
  EXPECT_EQ(length, 0u);
  std::memset(out, 0x55, sizeof out);
  ASSERT_EQ(RecList_Get(list.get(), 3, out, &length), 0);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(std::memcmp(out, "\0\0\0\0", 4), 0);
  // A null length pointer is accepted.
  EXPECT_EQ(RecList_Get(list.get(), 4, out, nullptr), 0);
  EXPECT_EQ(std::memcmp(out, "xy", 2), 0);

  // Valid indexes run from 1 to the count (4 here); 0, 5 and -1 are refused.
  EXPECT_EQ(RecList_Get(list.get(), 0, out, &length), kRecListErrIndex);
  EXPECT_EQ(RecList_Get(list.get(), 5, out, &length), kRecListErrIndex);
  EXPECT_EQ(RecList_Get(list.get(), -1, out, &length), kRecListErrIndex);

  const uint8_t* data = nullptr;
  int32_t used = 0;
  ASSERT_EQ(RecList_GetData(list.get(), &data, &used), 0);
  // 3 + 0 + 4 + 2 = 9 bytes, stored back to back with nothing between records.
  EXPECT_EQ(used, 9);
  EXPECT_EQ(std::memcmp(data, "abc\0\0\0\0xy", 9), 0);

  // Reset drops the records but keeps the 4096-byte buffer, so all of it is free again.
  ASSERT_EQ(RecList_Reset(list.get()), 0);
  EXPECT_EQ(RecList_Count(list.get()), 0);
  EXPECT_EQ(list->used_bytes, 0);
  EXPECT_EQ(list->free_bytes, 4096);
}

// None of these is a live list: a destroyed one, one on the stack with the right magic, a malloc
// copy of it, a zeroed global block, and a 4-byte global block holding only the magic.
TEST(RecList, InvalidListsGiveTheirCodes) {
  RecList* freed = RecList_Create();
  ASSERT_TRUE(freed);
  RecList_Destroy(freed);

  RecList on_stack{};
  on_stack.magic = kRecListMagic;  // right magic, but not a global block
  void* heap = std::malloc(sizeof(RecList));
  std::memcpy(heap, &on_stack, sizeof on_stack);
  void* wrong_magic = Mem_GlobalAllocZero(1, sizeof(RecList));
  void* too_small = Mem_GlobalAllocZero(1, 4);
  std::memcpy(too_small, &kRecListMagic, 4);

  RecList* lists[] = {freed, &on_stack, static_cast<RecList*>(heap), static_cast<RecList*>(wrong_magic),
                      static_cast<RecList*>(too_small), nullptr};
  for (RecList* list : lists) {
    const uint8_t* data = nullptr;
    EXPECT_EQ(RecList_IsValid(list), 0);
    EXPECT_EQ(RecList_Count(list), 0);
    EXPECT_EQ(RecList_Append(list, "a", 1), kRecListErrAppendInvalid);
    EXPECT_EQ(RecList_Get(list, 1, nullptr, nullptr), kRecListErrGetInvalid);
    EXPECT_EQ(RecList_GetData(list, &data, nullptr), kRecListErrGetDataInvalid);
    EXPECT_EQ(RecList_Reset(list), kRecListErrResetInvalid);
    // Called on each, including null and the destroyed list; the blocks are freed by their own
    // allocators below.
    RecList_Destroy(list);  // leaves what it does not own alone
  }
  std::free(heap);
  Mem_Free(wrong_magic);
  Mem_Free(too_small);
}

TEST(RecList, DataBeyondI32OffsetsIsRefused) {
  ListPtr list(RecList_Create());
  ASSERT_EQ(RecList_Append(list.get(), "a", 1), 0);
  // Pretend the data is nearly full without allocating 2 GB.
  int32_t used = list->used_bytes, free_bytes = list->free_bytes;
  // Fakes a nearly full buffer so growth must reach beyond INT32_MAX; the real counts are restored
  // afterwards.
  list->used_bytes = INT32_MAX - 10;
  list->free_bytes = 0;
  // Used plus 100 would pass INT32_MAX, and a length of UINT32_MAX cannot fit in an int32 offset
  // at all.
  EXPECT_EQ(RecList_Append(list.get(), nullptr, 100), kRecListErrBufferGrow);
  EXPECT_EQ(RecList_Append(list.get(), nullptr, UINT32_MAX), kRecListErrBufferGrow);
  // A refused append adds no slot.
  EXPECT_EQ(RecList_Count(list.get()), 1);
  list->used_bytes = used;
  list->free_bytes = free_bytes;
  // A step that would grow the buffer past INT32_MAX is refused too.
  list->byte_step = INT32_MAX;
  // 5000 bytes exceed the 4095 free, forcing growth, and one step of INT32_MAX would take the
  // capacity past INT32_MAX.
  EXPECT_EQ(RecList_Append(list.get(), nullptr, 5000), kRecListErrBufferGrow);
  EXPECT_EQ(RecList_Count(list.get()), 1);
}

}  // namespace
