/*
 * Counts the columns and rows that a part size lays over a placed extent, multiplies them without
 * overflow, places part i on the drawing for either face, and builds part file names from a folder
 * and the drawing's base name. Counts that are no finite number, or that would overflow, come back
 * as kADivCountOver, so one comparison against the limits rejects them.
 */
#include "tools/autodiv/part_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/kernel/path_split.h"

namespace {

// Whole parts, plus one for a remainder above kADivMinSize: 1000 / 400 = 2.5 gives 2, remainder
// 200, so 3; 1000 / 500.000001 gives 1, remainder 499.999999, so 2.
int64_t Count(double extent, double size) {
  const double q = extent / size;
  // 2^62 leaves room for the + 1 below and is far above every limit.
  if (!std::isfinite(q) || q < 0.0 || q >= 4.6e18) return kADivCountOver;
  int64_t n = static_cast<int64_t>(q);
  if (extent - static_cast<double>(n) * size > kADivMinSize) ++n;
  return n;
}

}  // namespace

void VekADiv_CountParts(double width, double height, double x, double y, int64_t* nx, int64_t* ny) {
  if (nx) *nx = Count(width, x);
  if (ny) *ny = Count(height, y);
}

int64_t VekADiv_TotalParts(int64_t nx, int64_t ny) {
  if (nx == kADivCountOver || ny == kADivCountOver) return kADivCountOver;
  if (nx < 0 || ny < 0) return 0;
  if (nx != 0 && ny > INT64_MAX / nx) return kADivCountOver;
  return nx * ny;
}

ADivRect VekADiv_PartRect(int i, int nx, double width, double height, double x, double y, int face) {
  const int row = i / nx + 1, column = i % nx + 1;
  ADivRect r;
  r.y0 = (row - 1) * y;
  r.y1 = std::min(row * y, height);
  if (face == 2) {
    // Column 1 starts at the right edge; the last column is clamped at 0: width 1000, x 400,
    // column 3 gives 0..200.
    r.x0 = std::max(width - column * x, 0.0);
    r.x1 = width - (column - 1) * x;
  } else {
    r.x0 = (column - 1) * x;
    r.x1 = std::min(column * x, width);
  }
  return r;
}

std::string VekADiv_PartPath(const std::string& folder, const std::string& base, char letter, int i) {
  char ext[16];
  std::snprintf(ext, sizeof ext, ".%c%02d", letter, i + 1);
  return folder + "\\" + base + ext;
}

std::string VekADiv_BaseName(const char* drawing_path) { return Path_Split(drawing_path ? drawing_path : "").name; }
