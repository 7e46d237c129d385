/*
 * Test helpers that move whole files to and from std::string as raw bytes, reusing the draw
 * database's temporary-directory fixture.
 */
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "maker/drawdb/tests/drawdb_fixture.h"

using IdlTempDir = DrawDbTempDir;

inline std::string IdlReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/* Truncates any earlier file at that path; a failed write is not reported. */
inline void IdlWriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
