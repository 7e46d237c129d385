// A folder search that gives full paths: entries of a wildcard path one by
// one, files only, folders only or both, never names beginning with ".".
#pragma once

#include <cstdint>

#include "platform/kernel/win_types.h"

constexpr uint32_t kVekFindSearchTag = 0x11111118u;
constexpr int kVekFindAll = 0;
constexpr int kVekFindFiles = 1;
constexpr int kVekFindFolders = 2;
constexpr size_t kVekFindPrefixSize = 4096;

// A tagged global block.
struct VekFindSearch {
  uint32_t tag;
  HANDLE find;   // 0 before the first entry
  char* pattern; // global block
  char* prefix;  // drive and folder of the pattern's full path (global block of 4096 bytes)
  int32_t mode;
  int32_t ended;
};

// A search on the pattern, or null for a null or empty pattern, one that
// cannot be made full, or no memory. Nothing is read before the first Next.
VekFindSearch* VekFind_Open(const char* pattern, int mode);

// The next entry: 1 and, for each output given, the full path (MAX_PATH
// bytes), the folder with its final "\" (kVekFindPrefixSize bytes), the
// name (MAX_PATH bytes) and the find data; 0 at the end or for an invalid
// search. Entries whose full path would pass MAX_PATH - 1 bytes cannot be
// named and are skipped.
int VekFind_Next(VekFindSearch* search, char* full_path, char* folder, char* name, WIN32_FIND_DATA* data);

// Closes the search and frees it.
void VekFind_Close(VekFindSearch* search);
