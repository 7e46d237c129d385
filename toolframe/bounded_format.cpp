#include "toolframe/bounded_format.h"

#include <cstdio>

#include "platform/kernel/text.h"

size_t Str_BoundedLength(const char* text, size_t limit) {
  if (!text) return 0;
  size_t i = 0;
  while (i < limit && text[i] != 0) {
    size_t step = Kernel_IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    // A lead byte whose trail lies beyond the limit, or is the zero, ends it.
    if (step == 2 && (i + 1 >= limit || text[i + 1] == 0)) break;
    i += step;
  }
  return i;
}

size_t Str_FormatBoundedV(char* out, size_t size, const char* format, va_list args) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  if (!format) return 0;
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(out, size, format, copy);
  va_end(copy);
  if (n < 0) {
    out[0] = 0;
    return 0;
  }
  if (static_cast<size_t>(n) < size) return static_cast<size_t>(n);
  // Cut: vsnprintf kept size - 1 bytes, possibly half a character.
  size_t keep = Str_BoundedLength(out, size - 1);
  out[keep] = 0;
  return keep;
}

size_t Str_FormatBounded(char* out, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  size_t n = Str_FormatBoundedV(out, size, format, args);
  va_end(args);
  return n;
}
