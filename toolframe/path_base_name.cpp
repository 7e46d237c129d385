/*
 * Copies the last component of a path into the caller's buffer, shortening it so no double-byte
 * character is split; returns the bytes copied.
 */
#include "toolframe/path_base_name.h"

#include "platform/kernel/path_split.h"
#include "platform/kernel/text.h"

size_t Path_BaseName(const char* path, char* out, size_t out_size) {
  if (!out || out_size == 0) return 0;
  out[0] = '\0';
  if (!path) return 0;
  const std::string name = Path_Split(path).name;
  size_t n = 0;
  // Stop before a double-byte character that would not fit whole.
  while (n < name.size()) {
    size_t step = Kernel_IsLeadByte(static_cast<unsigned char>(name[n])) && n + 1 < name.size() ? 2 : 1;
    // One byte stays free for the zero: with out_size 4 and "ab" followed by a double-byte
    // character, 2 + 2 > 3 stops at 2.
    if (n + step > out_size - 1) break;
    n += step;
  }
  name.copy(out, n);
  out[n] = '\0';
  return n;
}
