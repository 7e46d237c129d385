// The library's fixed memory blocks. Free them with Mem_Free
// (toolframe/mem_blocks.h), which also takes run-time heap blocks.
#pragma once

#include <cstddef>

// A fixed global block, not cleared; null on failure.
void* Mem_GlobalAlloc(size_t bytes);
// A fixed global block of count × size bytes, zero-filled; null on failure
// or when the product overflows.
void* Mem_GlobalAllocZero(size_t count, size_t size);
// Without a block: a new fixed block. A global block is reallocated by the
// global allocator (it may move); any other block by the run-time heap.
// Null on failure (the old block then stays valid).
void* Mem_ReAlloc(void* block, size_t bytes);
