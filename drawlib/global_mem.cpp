/*
 * Thin wrappers over the Windows global allocator. Blocks come out fixed, optionally zero-filled,
 * and Mem_ReAlloc sends each block back to whichever allocator it checks it came from.
 */
#include "drawlib/global_mem.h"

#include <cstdlib>

#include "platform/kernel/memory.h"

void* Mem_GlobalAlloc(size_t bytes) { return GlobalAlloc(GMEM_FIXED, bytes); }

void* Mem_GlobalAllocZero(size_t count, size_t size) {
  // Overflow test before multiplying: count above SIZE_MAX / size would wrap; size 0 skips the
  // division.
  if (size != 0 && count > static_cast<size_t>(-1) / size) return nullptr;
  return GlobalAlloc(GPTR, count * size);
}

void* Mem_ReAlloc(void* block, size_t bytes) {
  if (!block) return Mem_GlobalAlloc(bytes);
  if (Kernel_IsGlobalBlock(block)) {
    // The moved block's handle must be locked again to get a usable pointer.
    HGLOBAL moved = GlobalReAlloc(block, bytes, GMEM_MOVEABLE);
    return moved ? GlobalLock(moved) : nullptr;
  }
  return std::realloc(block, bytes);
}
