/*
 * CP932 string editing and searching in the caller's buffer. Every search and removal advances by
 * Kernel_CharLen, so matches start only on character boundaries. A lone lead byte before the zero
 * ends the walked text but is still carried along by the byte moves. Str_Insert and Str_Delete
 * work on plain strlen lengths and move the terminator together with the tail.
 */
#include "toolframe/strings.h"

#include <cstdio>
#include <cstring>

#include "platform/kernel/text.h"

namespace {

// Bytes of the text up to its end, where a lead byte before the zero ends
// the text as well.
size_t WalkedLength(const char* text) {
  size_t n = 0;
  while (size_t step = Kernel_CharLen(text + n)) n += step;
  return n;
}

// Position of `part` (m bytes) in `text` (n walked bytes) at a character
// boundary, or n when there is none.
size_t FindAt(const char* text, size_t n, const char* part, size_t m) {
  // An empty part matches at 0 because memcmp of 0 bytes is equal. No match returns n + 1, which
  // Str_FindMb tells apart with at <= n.
  for (size_t i = 0; i + m <= n;) {
    if (std::memcmp(text + i, part, m) == 0) return i;
    size_t step = Kernel_CharLen(text + i);
    if (step == 0) break;
    i += step;
  }
  return n + 1;
}

bool SetHasChar(const char* set, const char* ch, size_t len) {
  for (size_t i = 0; size_t step = Kernel_CharLen(set + i); i += step) {
    if (step == len && std::memcmp(set + i, ch, len) == 0) return true;
  }
  return false;
}

}  // namespace

int Str_Insert(char* text, int position, const char* insert) {
  if (!text || !insert || position < 0) return -9206;
  size_t len = std::strlen(text);
  if (static_cast<size_t>(position) > len) return -9206;
  size_t add = std::strlen(insert);
  // The moved tail includes the terminator. Inserting "XY" at 1 in "abc" gives "aXYbc".
  std::memmove(text + position + add, text + position, len - position + 1);
  std::memcpy(text + position, insert, add);
  return 0;
}

int Str_Delete(char* text, int position, int count) {
  if (!text || text[0] == 0 || position < 0 || count < 0) return -9207;
  size_t len = std::strlen(text);
  // A count of 0 is allowed and leaves the text unchanged; the whole text can be deleted with
  // position 0 and count len.
  if (static_cast<size_t>(position) + static_cast<size_t>(count) > len) return -9207;
  std::memmove(text + position, text + position + count, len - position - count + 1);
  return 0;
}

const char* Str_FindMb(const char* text, const char* part) {
  if (!text || !part) return nullptr;
  size_t n = WalkedLength(text);
  size_t m = WalkedLength(part);
  size_t at = FindAt(text, n, part, m);
  return at <= n ? text + at : nullptr;
}

char* Str_FindMb(char* text, const char* part) {
  return const_cast<char*>(Str_FindMb(static_cast<const char*>(text), part));
}

int Str_RemoveAll(char* text, const char* part) {
  if (!text || !part) return 0;
  size_t m = WalkedLength(part);
  if (m == 0) return 0;
  size_t len = std::strlen(text);
  size_t n = WalkedLength(text);
  size_t read = 0, write = 0;
  int removed = 0;
  while (read < n) {
    // A match skips all m bytes. Otherwise one character moves down, so write never passes read.
    if (read + m <= n && std::memcmp(text + read, part, m) == 0) {
      read += m;
      ++removed;
      continue;
    }
    size_t step = Kernel_CharLen(text + read);
    std::memmove(text + write, text + read, step);
    read += step;
    write += step;
  }
  // A dangling lead byte after the walked text stays as it was.
  std::memmove(text + write, text + read, len - read + 1);
  return removed;
}

int Str_FormatDouble(double value, char* out, int decimals, size_t size) {
  if (!out || size == 0) return -9638;
  if (decimals < 0) decimals = 0;
  if (decimals > 10) decimals = 10;
  char format[16];
  // decimals is clamped to 0..10, so the format is at most "%.10lf" and fits in 16 bytes.
  std::snprintf(format, sizeof format, "%%.%dlf", decimals);
  int n = std::snprintf(out, size, format, value);
  // n is the full length wanted. 3.14159 with 2 decimals needs "3.14" plus the zero, 5 bytes, so
  // size 4 returns -9638.
  if (n < 0 || static_cast<size_t>(n) >= size) {
    out[0] = 0;
    return -9638;
  }
  return 0;
}

int Str_CharCount(const char* text) {
  if (!text) return -9210;
  int count = 0;
  for (size_t i = 0; size_t step = Kernel_CharLen(text + i); i += step) ++count;
  return count;
}

int Str_RemoveChars(char* text, const char* set) {
  if (!text || !set) return 0;
  size_t len = std::strlen(text);
  size_t read = 0, write = 0;
  while (size_t step = Kernel_CharLen(text + read)) {
    if (!SetHasChar(set, text + read, step)) {
      std::memmove(text + write, text + read, step);
      write += step;
    }
    read += step;
  }
  // Moves any dangling lead byte and the terminator behind the kept characters.
  std::memmove(text + write, text + read, len - read + 1);
  // read - write is the number of bytes dropped from the walked text.
  return static_cast<int>(read - write);
}
