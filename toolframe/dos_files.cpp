/*
 * Thin wrappers over kernel file calls that turn their results into 1/0 or status codes. The path
 * builders write into caller buffers through CopyOut, which either copies the whole text with its
 * terminator or leaves the buffer empty and reports failure.
 */
#include "toolframe/dos_files.h"

#include <cstring>
#include <string>

#include "platform/kernel/files.h"
#include "platform/kernel/system.h"
#include "platform/kernel/path_split.h"

namespace {

// Copies `text` into `out` of `size` bytes; false (and an empty `out`) when
// it does not fit.
bool CopyOut(const std::string& text, char* out, size_t size) {
  // The + 1 counts the terminator: a 5-character result needs a size of at least 6.
  if (text.size() + 1 > size) {
    if (size) out[0] = 0;
    return false;
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

int VekDos_RemoveFile(const char* path) { return path && DeleteFile(path) ? 1 : 0; }

int VekDos_CopyFile(const char* source, const char* target) {
  return source && target && CopyFile(source, target, FALSE) ? 1 : 0;
}

int VekDos_FileExistQuiet(const char* path) {
  if (!path) return 0;
  UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  DWORD attributes = GetFileAttributes(path);
  // The previous error mode is restored right after the attribute query, so the quiet mode lasts
  // only for this one probe.
  SetErrorMode(previous);
  return attributes != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

int VekDos_ChangeExt(const char* path, const char* ext, char* out, size_t size) {
  if (!out || size == 0) return -1;
  out[0] = 0;
  if (!path) return -1;
  PathParts parts = Path_Split(path);
  // The old extension is dropped by rebuilding from drive, folder and name alone, so "C:\a\b.txt"
  // with "IDL" gives "C:\a\b.IDL".
  std::string result = parts.drive + parts.dir + parts.name;
  if (ext && ext[0]) {
    if (ext[0] != '.') result += '.';
    result += ext;
  }
  return CopyOut(result, out, size) ? 0 : -1;
}

long VekDos_TimeStampSec() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // Each unit is weighted by a fixed multiple: 10:30:15 on day 5 of month 2 gives 15 + 1800 +
  // 36000 + 432000 + 5356800 = 5824615.
  return static_cast<long>(now.wSecond) + 60L * now.wMinute + 3600L * now.wHour + 86400L * now.wDay +
         2678400L * now.wMonth;
}

int Path_DriveDir(const char* path, char* out, size_t size) {
  if (!path || !out || size == 0) return -9230;
  return CopyOut(Path_Folder(path), out, size) ? 0 : -9230;
}

int64_t Util_FileLength(const char* path) {
  if (!path) return 0;
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return 0;
  LARGE_INTEGER size{};
  BOOL ok = GetFileSizeEx(file, &size);
  CloseHandle(file);
  // A size that could not be read, or one that is not positive, gives 0, the same as a file that
  // cannot be opened.
  return ok && size.QuadPart > 0 ? size.QuadPart : 0;
}
