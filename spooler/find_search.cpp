/*
 * Runs a Windows find as a block the caller keeps between calls. VekFind_Open stores the pattern
 * and the full folder of its path in global blocks. VekFind_Next starts the find on its first
 * call, continues it on later calls, and joins the folder with each wanted name. VekFind_Close
 * ends the find and frees every block. Each call first checks the block's kind, size and tag, so a
 * pointer whose tag was cleared, or one that is not such a block, gives 0 or does nothing.
 */
#include "spooler/find_search.h"

#include <cstring>
#include <string>

#include "platform/kernel/files.h"
#include "platform/kernel/memory.h"
#include "spooler/path_text.h"

namespace {

bool IsSearch(const VekFindSearch* search) {
  return search && Kernel_IsGlobalBlock(search) &&
         GlobalSize(const_cast<VekFindSearch*>(search)) >= sizeof(VekFindSearch) &&
         search->tag == kVekFindSearchTag;
}

bool WantedByMode(const WIN32_FIND_DATA& data, int mode) {
  // Skips ".", "..", every other name beginning with a dot, and empty names.
  if (data.cFileName[0] == '.' || data.cFileName[0] == 0) return false;
  bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (mode == kVekFindFiles && folder) return false;
  if (mode == kVekFindFolders && !folder) return false;
  return true;
}

}  // namespace

VekFindSearch* VekFind_Open(const char* pattern, int mode) {
  if (!pattern || !*pattern) return nullptr;
  std::string prefix;
  if (!PathText_FullFolder(pattern, prefix)) return nullptr;

  // GPTR zeroes the block, so find, mode and ended start at 0.
  auto* search = static_cast<VekFindSearch*>(GlobalAlloc(GPTR, sizeof(VekFindSearch)));
  if (!search) return nullptr;
  size_t pattern_size = std::strlen(pattern) + 1;
  search->pattern = static_cast<char*>(GlobalAlloc(GMEM_FIXED, pattern_size));
  search->prefix = static_cast<char*>(GlobalAlloc(GPTR, kVekFindPrefixSize));
  // A prefix of 4096 bytes or more would not fit with its terminator; every block made so far is
  // freed.
  if (!search->pattern || !search->prefix || prefix.size() >= kVekFindPrefixSize) {
    if (search->pattern) GlobalFree(search->pattern);
    if (search->prefix) GlobalFree(search->prefix);
    GlobalFree(search);
    return nullptr;
  }
  std::memcpy(search->pattern, pattern, pattern_size);
  std::memcpy(search->prefix, prefix.c_str(), prefix.size() + 1);
  search->mode = mode;
  search->tag = kVekFindSearchTag;
  return search;
}

int VekFind_Next(VekFindSearch* search, char* full_path, char* folder, char* name, WIN32_FIND_DATA* data) {
  // Once ended is set, every later call gives 0 at once without touching the find.
  if (!IsSearch(search) || search->ended) return 0;
  WIN32_FIND_DATA entry;
  const size_t prefix_length = std::strlen(search->prefix);
  size_t name_length = 0;
  for (;;) {
    // The find starts on the first Next, not in Open.
    if (search->find == 0) {
      HANDLE find = FindFirstFile(search->pattern, &entry);
      if (find == INVALID_HANDLE_VALUE) {
        search->ended = 1;
        return 0;
      }
      search->find = find;
    } else if (!FindNextFile(search->find, &entry)) {
      search->ended = 1;
      return 0;
    }
    if (!WantedByMode(entry, search->mode)) continue;
    name_length = strnlen(entry.cFileName, sizeof entry.cFileName);
    // Such names are skipped rather than cut: a 250-byte folder and a 10-byte name would need 261
    // bytes with the terminator.
    if (prefix_length + name_length >= MAX_PATH) continue;
    break;
  }
  if (full_path) {
    std::memcpy(full_path, search->prefix, prefix_length);
    std::memcpy(full_path + prefix_length, entry.cFileName, name_length);
    full_path[prefix_length + name_length] = 0;
  }
  // The folder is copied with its terminator and its final "\".
  if (folder) std::memcpy(folder, search->prefix, prefix_length + 1);
  if (name) {
    std::memcpy(name, entry.cFileName, name_length);
    name[name_length] = 0;
  }
  if (data) *data = entry;
  return 1;
}

void VekFind_Close(VekFindSearch* search) {
  if (!IsSearch(search)) return;
  // The tag is cleared before the frees, so the block no longer passes IsSearch.
  search->tag = 0;
  if (search->find != 0) FindClose(search->find);
  GlobalFree(search->pattern);
  GlobalFree(search->prefix);
  GlobalFree(search);
}
