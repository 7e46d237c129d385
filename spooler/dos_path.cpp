/*
 * Gives the extension or the name part of a path, the full path as the system makes it, and clears
 * or sets a file's attributes. The text results go through CopyOut, which either copies the whole
 * text with its terminator or leaves the buffer empty and returns null, so a result is never cut
 * short.
 */
#include "spooler/dos_path.h"

#include <cstring>
#include <string>

#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"

namespace {

char* CopyOut(const std::string& text, char* out, size_t size) {
  if (!out || size == 0) return nullptr;
  // Room is needed for the terminator as well: the 4-byte ".txt" needs a size of at least 5.
  if (text.size() + 1 > size) {
    out[0] = 0;
    return nullptr;
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace

char* VekDos_GetExt(const char* path, char* out, size_t size) {
  if (!path) {
    if (out && size > 0) out[0] = 0;
    return nullptr;
  }
  std::string name = Path_FileName(path);
  // Dots are single bytes in CP932 (0x2E is never a trail byte).
  size_t dot = name.rfind('.');
  // The last dot of the name alone is searched, so a dot in a folder name is never taken; "a.b.WF"
  // gives ".WF" and "README" gives "".
  return CopyOut(dot == std::string::npos ? std::string() : name.substr(dot), out, size);
}

char* VekDos_FileNamePart(const char* path, char* out, size_t size) {
  if (!path) {
    if (out && size > 0) out[0] = 0;
    return nullptr;
  }
  return CopyOut(Path_FileName(path), out, size);
}

int VekDos_FullPath(const char* path, char* out, size_t size) {
  if (out && size > 0) out[0] = 0;
  if (!path || !*path) return -9903;
  if (!out || size == 0) return -9904;
  // GetFullPathName takes a DWORD size, so a larger buffer size is capped rather than cut to its
  // low 32 bits.
  DWORD capped = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(size);
  DWORD written = GetFullPathName(path, capped, out, nullptr);
  // When the buffer is too small, GetFullPathName answers the size it needs with the terminator,
  // which is at least capped, so both that and 0 are failures.
  if (written == 0 || written >= capped) {
    out[0] = 0;
    return -9904;
  }
  return 0;
}

int VekDos_ClearReadOnly(const char* path) {
  if (!path) return 0;
  DWORD attributes = GetFileAttributes(path);
  // A missing file answers 0, the same as a refused change.
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  // Only the read-only bit is removed; every other attribute is kept.
  return SetFileAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY) ? 1 : 0;
}

int VekDos_SetAttributes(const char* path, int system, int hidden, int read_only, int archive) {
  if (!path || !*path) return -9258;
  DWORD attributes = 0;
  if (system) attributes |= FILE_ATTRIBUTE_SYSTEM;
  if (hidden) attributes |= FILE_ATTRIBUTE_HIDDEN;
  if (read_only) attributes |= FILE_ATTRIBUTE_READONLY;
  if (archive) attributes |= FILE_ATTRIBUTE_ARCHIVE;
  // With every flag zero, FILE_ATTRIBUTE_NORMAL, which the system accepts only on its own, stands
  // for no attributes.
  if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
  return SetFileAttributes(path, attributes) ? 0 : -9258;
}
