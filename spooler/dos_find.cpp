/*
 * Wraps the Windows find calls so that a search yields only plain files or only folders. FindFirst
 * opens the search and skips entries of the unwanted kind, FindNext continues on the same handle,
 * and the four exported wrappers fix which kind is wanted. The caller keeps the handle from a
 * first call, passes it to the matching next call and ends with VekDos_FindClose. A first call
 * that finds nothing of the wanted kind closes its own handle.
 */
#include "spooler/dos_find.h"

#include <cstring>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"

namespace {

// True when the entry's folder bit matches the kind asked for; "." and ".." are folders, so they
// pass when folders is true.
bool Wanted(const WIN32_FIND_DATA& data, bool folders) {
  return ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folders;
}

void CopyName(const WIN32_FIND_DATA& data, char* out_name) {
  if (!out_name) return;
  // Copies the whole fixed cFileName array, so out_name must hold MAX_PATH bytes; the last byte is
  // then forced to 0.
  std::memcpy(out_name, data.cFileName, sizeof data.cFileName);
  out_name[MAX_PATH - 1] = 0;
}

HANDLE FindFirst(const char* pattern, char* out_name, bool folders) {
  // The name is emptied first, so every failure below leaves it empty.
  if (out_name) out_name[0] = 0;
  if (!pattern || !*pattern) return INVALID_HANDLE_VALUE;
  WIN32_FIND_DATA data;
  HANDLE search = FindFirstFile(pattern, &data);
  if (search == INVALID_HANDLE_VALUE) return search;
  do {
    if (Wanted(data, folders)) {
      CopyName(data, out_name);
      return search;
    }
  } while (FindNextFile(search, &data));
  // Only entries of the other kind matched: the handle is closed here and the last error is set,
  // so the caller sees the same result as for no match at all.
  FindClose(search);
  SetLastError(ERROR_FILE_NOT_FOUND);
  return INVALID_HANDLE_VALUE;
}

int FindNext(HANDLE search, char* out_name, bool folders) {
  if (out_name) out_name[0] = 0;
  WIN32_FIND_DATA data;
  // FindNextFile fails both at the end and for a bad handle, and either gives 0.
  while (FindNextFile(search, &data)) {
    if (Wanted(data, folders)) {
      CopyName(data, out_name);
      return 1;
    }
  }
  return 0;
}

}  // namespace

HANDLE VekDos_FindFirstFile(const char* pattern, char* out_name) { return FindFirst(pattern, out_name, false); }
int VekDos_FindNextFile(HANDLE search, char* out_name) { return FindNext(search, out_name, false); }
HANDLE VekDos_FindFirstDir(const char* pattern, char* out_name) { return FindFirst(pattern, out_name, true); }
int VekDos_FindNextDir(HANDLE search, char* out_name) { return FindNext(search, out_name, true); }

void VekDos_FindClose(HANDLE search) {
  // Both INVALID_HANDLE_VALUE and 0 mean no search, so the result of a failed first call can be
  // passed here.
  if (search != INVALID_HANDLE_VALUE && search != 0) FindClose(search);
}
