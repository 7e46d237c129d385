/*
 * Implements the string list. Each list is a global block holding a tag, a length and a separate
 * data block. Create starts the data as one zero byte. Add grows it, SetFrom replaces it, Get
 * walks it and Serialize copies it out. Each entry point first checks IsList, so a pointer that is
 * not a live list makes the call fail or do nothing.
 */
#include "spooler/str_list.h"

#include <cstring>

#include "platform/kernel/memory.h"

namespace {

// Only a global block at least as large as the struct and carrying the tag passes. Free zeroes the
// tag before it releases the block.
bool IsList(const VekStrList* list) {
  return list && Kernel_IsGlobalBlock(list) && GlobalSize(const_cast<VekStrList*>(list)) >= sizeof(VekStrList) &&
         list->tag == kVekStrListTag;
}

}  // namespace

VekStrList* VekStrList_Create() {
  auto* list = static_cast<VekStrList*>(GlobalAlloc(GPTR, sizeof(VekStrList)));
  if (!list) return nullptr;
  list->data = static_cast<char*>(GlobalAlloc(GPTR, 1));
  if (!list->data) {
    GlobalFree(list);
    return nullptr;
  }
  list->length = 1;
  list->tag = kVekStrListTag;
  return list;
}

int VekStrList_Add(VekStrList* list, const char* text) {
  if (!IsList(list)) return 0;
  if (!text || !*text) return 1;
  size_t add = std::strlen(text) + 1;
  size_t length = list->length + add;
  // Worked example: an empty list has length 1. Add("AB") makes add 3 and length 4, copies "AB\0"
  // over offset 0 and ends with data "AB\0\0".
  if (length > UINT32_MAX) return 0;
  auto* data = static_cast<char*>(GlobalReAlloc(list->data, length, GMEM_MOVEABLE));
  if (!data) return 0;
  // The text replaces the list's final zero; a new final zero follows it.
  std::memcpy(data + list->length - 1, text, add);
  data[length - 1] = 0;
  list->data = data;
  list->length = static_cast<uint32_t>(length);
  return 1;
}

int VekStrList_Serialize(const VekStrList* list, char* out) {
  if (!IsList(list)) return 0;
  // An empty list (length 1) still serialises as two zero bytes, so a reader always finds a double
  // zero.
  uint32_t size = list->length < 2 ? 2 : list->length;
  if (out) {
    std::memcpy(out, list->data, list->length);
    std::memset(out + list->length, 0, size - list->length);
  }
  return static_cast<int>(size);
}

int VekStrList_SetFrom(VekStrList* list, const char* block) {
  if (!IsList(list) || !block) return 0;
  size_t length = 0;
  while (block[length]) length += std::strlen(block + length) + 1;
  length += 1;
  if (length > UINT32_MAX) return 0;
  auto* data = static_cast<char*>(GlobalAlloc(GMEM_FIXED, length));
  if (!data) return 0;
  std::memcpy(data, block, length);
  // The old data is freed only after the copy succeeded, so a failed allocation leaves the list as
  // it was.
  GlobalFree(list->data);
  list->data = data;
  list->length = static_cast<uint32_t>(length);
  return 1;
}

const char* VekStrList_Get(const VekStrList* list, int n) {
  if (!IsList(list) || n < 1) return nullptr;
  const char* p = list->data;
  // i counts strings from 1. The walk stops at the final zero, so an n past the last string
  // returns null.
  for (int i = 1; *p; ++i) {
    if (i == n) return p;
    p += std::strlen(p) + 1;
  }
  return nullptr;
}

void VekStrList_Free(VekStrList* list) {
  if (!IsList(list)) return;
  list->tag = 0;
  GlobalFree(list->data);
  GlobalFree(list);
}
