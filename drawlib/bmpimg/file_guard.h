// A file being written row by row: closed when the scope ends, and deleted
// unless the writer kept it, so a failed save leaves no partial picture.
#pragma once

#include <cstdio>

#include "platform/kernel/crt.h"

struct BmpFileGuard {
  const char* path;
  FILE* file = nullptr;
  bool keep = false;
  ~BmpFileGuard() {
    if (file) std::fclose(file);
    if (!keep) crt_remove(path);
  }
  // Closes the file; false when the last bytes could not be written.
  bool Close() {
    FILE* f = file;
    file = nullptr;
    return std::fclose(f) == 0;
  }
};
