/*
 * Tells live global blocks from other pointers through the kernel's block set, and frees each
 * block with its own allocator.
 */
#include "toolframe/mem_blocks.h"

#include <cstdlib>

#include "platform/kernel/memory.h"

int Mem_IsValidBlock(const void* block) {
  if (!block || !Kernel_IsGlobalBlock(block)) return 0;
  return GlobalSize(const_cast<void*>(block)) != 0 ? 1 : 0;
}

void Mem_Free(void* block) {
  if (!block) return;
  if (Kernel_IsGlobalBlock(block)) {
    GlobalFree(block);
  } else {
    std::free(block);
  }
}
