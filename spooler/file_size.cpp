/*
 * Opens a file with no access rights only to read its 64-bit size, then gives that size in bytes,
 * kilobytes or megabytes by shifting, or -1 when the count needs more than 32 bits.
 */
#include "spooler/file_size.h"

#include "platform/kernel/files.h"

int64_t VekDos_FileSizeInUnits(const char* path, int unit, double* out_bytes) {
  if (out_bytes) *out_bytes = 0;
  if (!path || !*path) return 0;
  HANDLE file = CreateFile(path, 0, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return 0;
  LARGE_INTEGER size;
  BOOL ok = GetFileSizeEx(file, &size);
  CloseHandle(file);
  if (!ok || size.QuadPart < 0) return 0;

  const uint64_t bytes = static_cast<uint64_t>(size.QuadPart);
  if (out_bytes) {
    *out_bytes = static_cast<double>(bytes >> 32) * 4294967296.0 + static_cast<double>(bytes & 0xFFFFFFFFu);
  }
  uint64_t in_units = bytes;
  if (unit == kVekSizeKilobytes) in_units = bytes >> 10;
  if (unit == kVekSizeMegabytes) in_units = bytes >> 20;
  // 5 GiB in bytes passes 0xFFFFFFFF and gives -1, while the same file gives 5120 in megabytes.
  if (in_units > 0xFFFFFFFFu) return -1;
  return static_cast<int64_t>(in_units);
}
