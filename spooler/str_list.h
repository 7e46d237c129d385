// A list of strings kept in one growing block: zero-terminated strings one
// after another and one more zero (the empty list is a single zero byte).
// The list is a tagged global block, so every call refuses a pointer that
// is not a live list.
#pragma once

#include <cstdint>

constexpr uint32_t kVekStrListTag = 0x11111111u;

struct VekStrList {
  uint32_t tag;
  uint32_t length;  // bytes of data, its final zero included (1 when empty)
  char* data;       // global block
};

// A new empty list, or null when memory runs out.
VekStrList* VekStrList_Create();
// Appends a copy of the text. 1 (a null or empty text adds nothing); 0 for
// an invalid list or when memory runs out (the list is then unchanged).
int VekStrList_Add(VekStrList* list, const char* text);
// The serialised size, max(length, 2); with a block (of that size) also the
// data followed by zeros up to that size. 0 for an invalid list.
int VekStrList_Serialize(const VekStrList* list, char* out);
// Replaces the data by a copy of a double-zero-terminated block. 1; 0 for
// an invalid list, no block or no memory (the data then stays).
int VekStrList_SetFrom(VekStrList* list, const char* block);
// The n-th string (from 1) inside the list, or null when there are fewer.
const char* VekStrList_Get(const VekStrList* list, int n);
// Clears the tag and frees the data and the list.
void VekStrList_Free(VekStrList* list);
