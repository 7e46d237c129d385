/*
 * Checks the global memory block calls: a block's handle is its own address, GHND and GPTR blocks
 * start zero-filled, a resize keeps the old bytes and zeroes the new ones when asked, and after
 * GlobalFree the handle is no longer recognized by size, lock, free or resize.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel/errors.h"
#include "platform/kernel/memory.h"

TEST(GlobalMemory, BlocksAreKnownUntilFreed) {
  HGLOBAL block = GlobalAlloc(GHND, 100);
  ASSERT_TRUE(block);
  EXPECT_TRUE(Kernel_IsGlobalBlock(block));
  EXPECT_EQ(GlobalSize(block), 100u);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  EXPECT_EQ(bytes, block);  // the handle is the address
  for (int i = 0; i < 100; ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(GlobalHandle(bytes), block);
  std::memset(bytes, 0xAB, 100);
  GlobalUnlock(block);

  // Growing from 100 to 5000 bytes with GMEM_ZEROINIT: bytes 0..99 keep the 0xAB written above,
  // and bytes 100..4999 read zero.
  HGLOBAL grown = GlobalReAlloc(block, 5000, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_TRUE(grown);
  EXPECT_EQ(GlobalSize(grown), 5000u);
  bytes = static_cast<unsigned char*>(grown);
  EXPECT_EQ(bytes[99], 0xAB);
  EXPECT_EQ(bytes[100], 0);
  EXPECT_EQ(bytes[4999], 0);
  // If the block moved, the old address no longer names a block, so its size reads 0.
  if (grown != block) {
    EXPECT_EQ(GlobalSize(block), 0u);
  }

  EXPECT_EQ(GlobalFree(grown), nullptr);
  EXPECT_EQ(GlobalSize(grown), 0u);  // freed
  EXPECT_FALSE(Kernel_IsGlobalBlock(grown));
  EXPECT_EQ(GlobalLock(grown), nullptr);
  EXPECT_EQ(GlobalFree(grown), grown);  // a second free is refused, not done
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GlobalReAlloc(grown, 10, 0), nullptr);

  int on_stack = 0;
  EXPECT_EQ(GlobalSize(&on_stack), 0u);  // foreign
  EXPECT_EQ(GlobalHandle(&on_stack), nullptr);
  HGLOBAL inner = GlobalAlloc(GMEM_FIXED, 16);
  EXPECT_EQ(GlobalSize(static_cast<char*>(inner) + 1), 0u);  // only the start names a block
  EXPECT_EQ(GlobalFree(nullptr), nullptr);

  // A zero-byte request still returns a non-null handle that is known as a block and can be freed.
  HGLOBAL empty = GlobalAlloc(GPTR, 0);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(Kernel_IsGlobalBlock(empty));
  EXPECT_EQ(GlobalSize(empty), 0u);
  EXPECT_EQ(GlobalFree(empty), nullptr);
  EXPECT_EQ(GlobalFree(inner), nullptr);
}
