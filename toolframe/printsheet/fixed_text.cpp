#include "toolframe/printsheet/fixed_text.h"

#include <cstring>

#include "platform/kernel/text.h"

size_t FixedText_CutLength(const char* text, size_t limit) {
  if (text == nullptr) return 0;
  size_t i = 0;
  while (i < limit && text[i] != 0) {
    if (Kernel_IsLeadByte(static_cast<unsigned char>(text[i]))) {
      // A lead byte whose trail is cut away (or is the zero) ends the text.
      if (i + 1 >= limit || text[i + 1] == 0) break;
      i += 2;
    } else {
      ++i;
    }
  }
  return i;
}

size_t FixedText_Put(char* field, size_t capacity, const char* text) {
  if (field == nullptr || capacity == 0) return 0;
  size_t n = text == nullptr ? 0 : FixedText_CutLength(text, capacity - 1);
  // memmove: the caller may hand the field's own text back.
  if (n > 0) std::memmove(field, text, n);
  field[n] = 0;
  return n;
}

size_t FixedText_Get(const char* field, size_t capacity, char* out, size_t out_size) {
  if (out == nullptr || out_size == 0) return 0;
  size_t n = field == nullptr ? 0 : FixedText_CutLength(field, capacity < out_size - 1 ? capacity : out_size - 1);
  if (n > 0) std::memmove(out, field, n);
  out[n] = 0;
  return n;
}
