// Width, height and bit count of a BMP file, as the thumbnail tests check
// what thumbmk wrote; empty for a file shorter than its headers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/tests/program_run.h"

inline std::vector<int> ThumbTest_BmpShape(const std::string& path) {
  const std::string b = progrun::ReadFile(path);
  if (b.size() < 54) return {};
  int32_t w, h;
  uint16_t bits;
  std::memcpy(&w, &b[18], 4);
  std::memcpy(&h, &b[22], 4);
  std::memcpy(&bits, &b[28], 2);
  return {w, h, bits};
}
