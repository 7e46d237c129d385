// Unicode code points written out as UTF-8 bytes or UTF-16 units, where text
// leaves the layer in those forms (cairo's text, EMF records, CP932 through
// the kernel's UTF-8 conversion). Internal to the layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gdi {

inline void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Beyond the basic plane a code point takes a surrogate pair.
inline void AppendUtf16(std::vector<uint16_t>& out, uint32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<uint16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<uint16_t>(c));
  }
}

}  // namespace gdi
