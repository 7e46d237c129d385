/*
 * Decides from a file's attributes, its size and its first two bytes whether a path names a
 * drawing database file, and turns a refusal into a message text.
 */
#include "drawlib/drawing_file_check.h"

#include <cstdint>
#include <cstring>

#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"

int VekDb_IsDrawingFile(const char* path, int refuse_read_only) {
  if (!path || !*path) return 0;
  const DWORD attributes = GetFileAttributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  if (refuse_read_only && (attributes & FILE_ATTRIBUTE_READONLY)) return 0;
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
  if (file == INVALID_HANDLE_VALUE) return 0;
  LARGE_INTEGER size{};
  unsigned char level[2] = {0, 0};
  DWORD got = 0;
  const bool ok = GetFileSizeEx(file, &size) && ReadFile(file, level, 2, &got, nullptr) && got == 2;
  CloseHandle(file);
  // Example: 40960 bytes is 20 blocks of 2048, so 43008 passes and 41000 fails as no whole block
  // count.
  if (!ok || size.QuadPart < 40960 || size.QuadPart % 2048 != 0) return 0;
  int16_t version;
  // The two bytes are read as an int16 in host byte order.
  std::memcpy(&version, level, 2);
  return version >= 250 && version <= 260 ? 1 : 0;
}

int VekDb_IsDrawingFileRW(const char* path) { return VekDb_IsDrawingFile(path, 1); }

std::string VekDb_WhyNotDrawing(const char* path) {
  if (!path) return "no drawing given";
  const DWORD attributes = GetFileAttributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return "cannot open " + Kernel_UserPath(path) + ": " + Kernel_ErrorText(GetLastError());
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "cannot open " + Kernel_UserPath(path) + ": it is a folder";
  // Read-only files are accepted here, so they get no message.
  if (!VekDb_IsDrawingFile(path, 0)) return "not a drawing: " + Kernel_UserPath(path);
  return "";
}
