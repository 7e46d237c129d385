#include "toolframe/mem_blocks.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/kernel/memory.h"

namespace {

TEST(MemBlocks, ValidOnlyForTheStartOfALiveBlock) {
  void* block = GlobalAlloc(GMEM_FIXED, 64);
  ASSERT_NE(block, nullptr);
  EXPECT_NE(Mem_IsValidBlock(block), 0);
  EXPECT_EQ(Mem_IsValidBlock(static_cast<char*>(block) + 8), 0);
  int on_stack = 0;
  EXPECT_EQ(Mem_IsValidBlock(&on_stack), 0);
  void* heap = std::malloc(16);
  EXPECT_EQ(Mem_IsValidBlock(heap), 0);
  EXPECT_EQ(Mem_IsValidBlock(nullptr), 0);
  Mem_Free(block);
  // Freed: answered from the kernel's set, the memory is never read.
  EXPECT_EQ(Mem_IsValidBlock(block), 0);
  Mem_Free(heap);  // a run-time heap block goes to free
  Mem_Free(nullptr);
}

TEST(MemBlocks, EmptyBlockIsNotValid) {
  void* block = GlobalAlloc(GMEM_FIXED, 0);
  if (block) {
    EXPECT_EQ(Mem_IsValidBlock(block), 0);
    Mem_Free(block);
  }
}

}  // namespace
