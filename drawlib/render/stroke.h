// One stroke of a symbol, mark, line symbol or arrowhead in plane
// coordinates, and how a drawer hands it to a sink.
#pragma once

#include <cstdint>

#include "drawlib/render/prim_sink.h"

constexpr int kStrokePoint = 1;
constexpr int kStrokeLine = 2;
constexpr int kStrokeArc = 3;     // through (x1, y1), (x2, y2), (x3, y3)
constexpr int kStrokeCircle = 4;  // centre (x1, y1), radius x2

#pragma pack(push, 1)
struct PlaneStroke {
  int16_t kind;  // 0 empty, else kStroke*
  double x1, y1, x2, y2, x3, y3;
};
#pragma pack(pop)
static_assert(sizeof(PlaneStroke) == 50);

void Render_Stroke(PrimitiveSink& sink, const PlaneStroke& stroke, StrokeRole role);
