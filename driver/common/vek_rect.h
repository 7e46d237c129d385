// Rectangles of the raster stage: left, top, right, bottom, y upwards (top
// is the larger y), both corners inclusive.
#pragma once

#include <cstdint>

struct VekRect {
  int32_t left, top, right, bottom;
};

// 1 and the common part of a and b in out; 0 when they do not meet (out
// untouched). Rectangles touching along an edge share that edge.
int VekRect_Intersect(const VekRect* a, const VekRect* b, VekRect* out);
