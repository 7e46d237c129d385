// The figure limit check on an open drawing: which figures reach beyond the
// device's valid area (0, 0)-(A, B). Figures in the 1 mm bands just outside
// the area are moved aside into a temporary drawing with their whole data,
// every figure inside is deleted, the moved ones come back, and what is
// left on the layers 1-999 is listed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolframe/dbcal.h"

struct LimitFigureLine {
  int32_t element;
  int16_t kind;
};

// redraw, when given, is called after every 10 figures moved and 25
// deleted, at most once in min_gap_ms, and always once at the end. False
// with the reason when the temporary drawing cannot be made or a request
// fails (the drawing is left as far as the check got).
bool LimitFigure_RunCheck(DBCB* check, int machine_id, double area_w, double area_h,
                          const std::function<void()>& redraw, unsigned min_gap_ms,
                          std::vector<LimitFigureLine>* lines, std::string* error);

// The list line of a figure: " %4ld %5ld %s" (running number from 1,
// element number, kind name); and the element number read back from it,
// -1 when the line holds none.
std::string LimitFigure_LineText(int number, const LimitFigureLine& line);
int32_t LimitFigure_ElementOfLine(const char* text);

// The point of a listed figure the marker goes on, from its header or its
// data by kind (points, lines, arcs, circles, faces, texts, marks, leaders,
// dimensions, curves, clothoids and symbols); false for any other kind, a
// polyline without a point or a curve without its first node.
bool LimitFigure_MarkerPoint(DBCB* check, int32_t element, double* x, double* y);
