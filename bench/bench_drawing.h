// A benchmark's generated drawing saved at a native path; a failure is
// named on standard error under the benchmark's name.
#pragma once

#include <cstdio>
#include <string>

#include "maker/drawdb/drawing.h"

inline bool Bench_SaveDrawing(const char* bench, const std::string& path, const DrawDbDrawing& drawing) {
  std::string error;
  if (DrawDb_Save(path, drawing, &error)) return true;
  std::fprintf(stderr, "%s: %s\n", bench, error.c_str());
  return false;
}
