// Global memory blocks. An HGLOBAL is the block's address, as for fixed
// blocks on Windows; no record ever stores one. Blocks come from malloc, so
// the sanitizers see overruns, and the kernel keeps the set of live blocks:
// GlobalSize of a freed or foreign pointer is 0.
#pragma once

#include "platform/kernel/scoped_fact.h"
#include "platform/kernel/win_types.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// May move the block (the new address is the new handle).
HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, UINT flags);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
HGLOBAL GlobalHandle(const void* pointer);
// Null on success, the block itself on failure (as Win32).
HGLOBAL GlobalFree(HGLOBAL block);

// True when the pointer is the start of a live global block.
bool Kernel_IsGlobalBlock(const void* pointer);

// The computer's memory. ullTotalPhys is the kernel's MemTotal; the page
// file figures are the swap's. FALSE (ERROR_INVALID_PARAMETER) when dwLength
// is not the structure's size, as callers of the Win32 call set it.
struct MEMORYSTATUSEX {
  DWORD dwLength;
  DWORD dwMemoryLoad;  // percent in use
  ULONGLONG ullTotalPhys;
  ULONGLONG ullAvailPhys;
  ULONGLONG ullTotalPageFile;
  ULONGLONG ullAvailPageFile;
  ULONGLONG ullTotalVirtual;
  ULONGLONG ullAvailVirtual;
  ULONGLONG ullAvailExtendedVirtual;
};
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);

// Chosen physical memory in bytes for in-process tests, restored when it
// ends; available memory never exceeds it. VEK_TEST_PHYSMEM_KB does the same
// for real programs; the scoped value wins over it.
class Kernel_ScopedPhysicalMemory : public Kernel_ScopedFact<ULONGLONG> {
 public:
  explicit Kernel_ScopedPhysicalMemory(ULONGLONG bytes);
};
