/*
 * Copies text into a script line, keeping double-byte pairs whole and blanking CR, LF, zero bytes
 * and lone lead bytes; the checker scans for the first lone lead byte the same way.
 */
#include "driver/pmp/pmp_text.h"

#include <algorithm>

#include "platform/kernel/text.h"

size_t Pmp_CopyLineSafe(char* out, std::string_view text, size_t limit) {
  char* p = out;
  size_t i = 0;
  const size_t n = std::min(limit, text.size());
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (Kernel_IsLeadByte(c)) {
      // A pair cut by the limit is left out whole; a lead byte without a
      // trail would take the next byte (the closing bracket) as its own.
      if (i + 1 < text.size() && Pmp_IsTrailByte(static_cast<unsigned char>(text[i + 1]))) {
        // A pair whose trail byte falls past n stops the copy, so fewer than limit bytes may come
        // out: with limit 3 and a pair at bytes 2 and 3, only two bytes are written.
        if (i + 2 > n) break;
        *p++ = text[i];
        *p++ = text[i + 1];
        i += 2;
        continue;
      }
      *p++ = ' ';
      ++i;
      continue;
    }
    *p++ = (c == '\r' || c == '\n' || c == 0) ? ' ' : static_cast<char>(c);
    ++i;
  }
  return static_cast<size_t>(p - out);
}

void Pmp_AppendLineSafe(std::string& line, std::string_view text, size_t limit) {
  const size_t at = line.size();
  // Each input byte gives at most one output byte, so this size always fits; the next resize trims
  // to the count actually written.
  line.resize(at + std::min(limit, text.size()));
  line.resize(at + Pmp_CopyLineSafe(line.data() + at, text, limit));
}

bool Pmp_HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

size_t Pmp_FirstBrokenChar(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (!Kernel_IsLeadByte(static_cast<unsigned char>(text[i]))) continue;
    // A lead byte as the last byte of the text also counts as broken.
    if (i + 1 >= text.size() || !Pmp_IsTrailByte(static_cast<unsigned char>(text[i + 1]))) return i;
    ++i;
  }
  return std::string_view::npos;
}
