// Primitives cut to a rectangle (a layout's viewport): lines and polylines
// exactly, curves as polylines within 0.01 mm, fills as polygons, texts and
// marks kept or dropped by their anchor.
#pragma once

#include <cstddef>
#include <vector>

#include "outside/xchgcad/dxf_internal.h"

struct DxfRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The part of the line a + t (b - a), t_min <= t <= t_max, inside the
// rectangle (Liang-Barsky): false when none is.
bool Dxf_ClipSegment(const DxfRect& r, DxfP2 a, DxfP2 b, DxfP2* ca, DxfP2* cb, double t_min = 0, double t_max = 1);

// Clips prims[from..] in place.
void Dxf_ClipPrims(std::vector<DxfPrim>* prims, size_t from, const DxfRect& r);

// The points of a three-point arc within `tol` (start first, end last).
std::vector<DxfP2> Dxf_ArcPolyline(DxfP2 s, DxfP2 m, DxfP2 e, double tol);
