// Bytes as lower-case hexadecimal text: how the message peer reports the
// blocks it received and how its test writes the blocks it expects.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace usertest {

inline std::string HexText(const void* data, size_t n) {
  std::string out;
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", static_cast<const unsigned char*>(data)[i]);
    out += two;
  }
  return out;
}

}  // namespace usertest
