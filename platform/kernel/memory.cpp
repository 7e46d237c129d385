#include "platform/kernel/memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/kernel/errors.h"

namespace {

constexpr UINT GMEM_MODIFY = 0x0080;

// Live blocks: address → size asked for.
struct Blocks {
  std::mutex lock;
  std::unordered_map<const void*, size_t> sizes;
};

Blocks& blocks() {
  static auto* b = new Blocks;  // never destroyed: blocks may be freed at exit
  return *b;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  // malloc(0) may give null; every block has at least one byte behind it.
  void* block = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Blocks& b = blocks();
  std::lock_guard<std::mutex> guard(b.lock);
  b.sizes[block] = bytes;
  return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, UINT flags) {
  Blocks& b = blocks();
  std::lock_guard<std::mutex> guard(b.lock);
  auto it = b.sizes.find(block);
  if (it == b.sizes.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (flags & GMEM_MODIFY) return block;  // attributes only; ours have none
  size_t old_size = it->second;
  void* moved = std::realloc(block, bytes ? bytes : 1);
  if (!moved) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;  // the old block stays valid
  }
  b.sizes.erase(it);
  if ((flags & GMEM_ZEROINIT) && bytes > old_size)
    std::memset(static_cast<char*>(moved) + old_size, 0, bytes - old_size);
  b.sizes[moved] = bytes;
  return moved;
}

void* GlobalLock(HGLOBAL block) {
  if (!Kernel_IsGlobalBlock(block)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return block;
}

BOOL GlobalUnlock(HGLOBAL block) {
  // Blocks never move while held, so there is no lock count: FALSE means
  // "no longer locked", and the error stays ERROR_SUCCESS for a live block.
  SetLastError(Kernel_IsGlobalBlock(block) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
  return FALSE;
}

size_t GlobalSize(HGLOBAL block) {
  Blocks& b = blocks();
  std::lock_guard<std::mutex> guard(b.lock);
  auto it = b.sizes.find(block);
  if (it == b.sizes.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return it->second;
}

HGLOBAL GlobalHandle(const void* pointer) {
  if (!Kernel_IsGlobalBlock(pointer)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<void*>(pointer);
}

HGLOBAL GlobalFree(HGLOBAL block) {
  if (!block) return nullptr;
  Blocks& b = blocks();
  {
    std::lock_guard<std::mutex> guard(b.lock);
    if (b.sizes.erase(block) == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return block;
    }
  }
  std::free(block);
  return nullptr;
}

bool Kernel_IsGlobalBlock(const void* pointer) {
  if (!pointer) return false;
  Blocks& b = blocks();
  std::lock_guard<std::mutex> guard(b.lock);
  return b.sizes.count(pointer) != 0;
}
