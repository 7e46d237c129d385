// Cutting a CP932 text to a number of bytes without splitting a character.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/kernel/text.h"

// Bytes of the longest start of `text` within `limit` bytes that ends on a
// character boundary: a double-byte character is never split, and a lead
// byte without its trail (or the zero) ends the text.
inline size_t Kernel_CutLength(std::string_view text, size_t limit) {
  size_t n = 0;
  while (n < text.size() && text[n] != 0) {
    size_t width = 1;
    if (Kernel_IsLeadByte(static_cast<unsigned char>(text[n]))) {
      if (n + 1 >= text.size() || text[n + 1] == 0) break;
      width = 2;
    }
    if (n + width > limit) break;
    n += width;
  }
  return n;
}
