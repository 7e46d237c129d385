/*
 * Returns 1 when the text holds only digits and dots; otherwise copies just those bytes, cut to
 * fit, and returns 0.
 */
#include "tools/penau/str_keep_digits_dot.h"

namespace {

bool Kept(char c) { return (c >= '0' && c <= '9') || c == '.'; }

}  // namespace

int Str_KeepDigitsDot(const char* text, char* cleaned, size_t size) {
  if (!text) return 1;
  const char* p = text;
  while (*p && Kept(*p)) ++p;
  // An empty or all-kept text returns 1 and leaves cleaned unwritten.
  if (!*p) return 1;
  if (!cleaned || size == 0) return 0;
  size_t n = 0;
  for (p = text; *p; ++p)
    if (Kept(*p) && n + 1 < size) cleaned[n++] = *p;
  cleaned[n] = 0;
  return 0;
}
