#include "base/devdef/pstr.h"

#include <cstring>

#include "platform/kernel/text.h"

namespace {

// Longest prefix of the `length` bytes at `text` that does not end inside a
// double-byte character. Zero bytes are walked over like any single byte:
// the length byte, not a terminator, says where a length-prefixed text ends.
size_t CharacterBoundary(const char* text, size_t length) {
  size_t i = 0;
  while (i < length) {
    if (Kernel_IsLeadByte(static_cast<unsigned char>(text[i]))) {
      if (i + 1 >= length) break;
      i += 2;
    } else {
      ++i;
    }
  }
  return i;
}

}  // namespace

int PStr_ToCStr(char* field, size_t capacity) {
  if (field == nullptr || capacity == 0) return 0;
  size_t length = static_cast<unsigned char>(field[0]);
  // The length byte comes from a file: it may claim more than the field holds.
  if (length > capacity - 1) length = capacity - 1;
  length = CharacterBoundary(field + 1, length);
  std::memmove(field, field + 1, length);
  field[length] = 0;
  return static_cast<int>(length);
}

int PStr_FromCStr(char* field, size_t capacity) {
  if (field == nullptr || capacity == 0) return 0;
  size_t length = strnlen(field, capacity);
  if (length > capacity - 1) length = capacity - 1;
  if (length > 255) length = 255;
  length = CharacterBoundary(field, length);
  std::memmove(field + 1, field, length);
  field[0] = static_cast<char>(static_cast<unsigned char>(length));
  return static_cast<int>(length + 1);
}
