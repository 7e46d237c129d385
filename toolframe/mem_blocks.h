// Checks and frees for the suite's memory blocks.
#pragma once

// Nonzero only for the start of a live global block (GlobalAlloc) of nonzero
// size. Answered from the kernel's set of live blocks: a freed or foreign
// pointer is never read.
int Mem_IsValidBlock(const void* block);
// Frees a global block with GlobalFree, any other (run-time heap) block with
// free. Null does nothing.
void Mem_Free(void* block);
