// Bounding boxes of elements, for the manager's searches.
#pragma once

#include <cstdint>

#include "maker/drawdb/drawing.h"

struct DbsvBox {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // x1 <= x2, y1 <= y2
};

// The box of element `n`; false for deleted elements and for kinds without
// a place of their own (groups, opaque kinds, pasted images) or records too
// short to hold their geometry.
bool Dbsv_ElementBox(const DrawDbDrawing& d, int32_t n, DbsvBox* box);
