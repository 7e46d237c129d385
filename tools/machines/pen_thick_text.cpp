/*
 * Chooses the thickness text by holder kind: kinds 1..6 format the width from VekPen_WidthMm, and
 * other kinds take VekDev_QueryThickText's text unchanged.
 */
#include "tools/machines/pen_thick_text.h"

#include <cstdio>

#include "drawlib/pen_attr.h"
#include "tools/machines/pen_tables.h"

void PenAttr_ThickText(int holder_kind, int value, char* out) {
  if (!out) return;
  if (holder_kind >= 1 && holder_kind <= 6) {
    double width = 0.0;
    VekPen_WidthMm(holder_kind, value, &width);
    std::snprintf(out, kVekPenTextSize, "%4.2lf", width);
    return;
  }
  VekDev_QueryThickText(holder_kind, value, out);
}
