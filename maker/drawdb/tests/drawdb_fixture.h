/*
 * Gives each test a fresh mkdtemp directory under /tmp, removed with everything in it when the
 * object is destroyed.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

struct DrawDbTempDir {
  std::string path;
  DrawDbTempDir() {
    char t[] = "/tmp/vek-drawdb-XXXXXX";
    path = mkdtemp(t);
  }
  ~DrawDbTempDir() { std::filesystem::remove_all(path); }
  std::string File(const char* name) const { return path + "/" + name; }
};
