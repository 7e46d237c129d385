// Files read whole and little-endian fields taken from their bytes, for tests
// that check records byte by byte at offsets worked out from their layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace recordbytes {

// Empty when the file cannot be read.
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline int32_t I32(const std::string& bytes, size_t at) {
  int32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
inline int16_t I16(const std::string& bytes, size_t at) {
  int16_t value;
  std::memcpy(&value, bytes.data() + at, 2);
  return value;
}
inline float F32(const std::string& bytes, size_t at) {
  float value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
inline int U8(const std::string& bytes, size_t at) { return static_cast<unsigned char>(bytes[at]); }

}  // namespace recordbytes
