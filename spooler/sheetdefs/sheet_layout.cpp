/*
 * Thin wrappers over the placement library's layout calls, plus the largest x or y that the
 * drawing's extent rectangle reaches after the sheet's transform.
 */
#include "spooler/sheetdefs/sheet_layout.h"

#include <algorithm>

#include "toolframe/geometry/mtx.h"
#include "toolframe/placement/layout.h"

namespace {

// The largest mapped coordinate (0 for x, 1 for y) of the four corners.
double PlacedMax(const VekPrintCondition* sheet, int axis) {
  Mtx m;
  VekPrn_GetTransform(sheet, m.m);
  const double w = sheet->extent_x, h = sheet->extent_y;
  // These are the extent rectangle's corners from the origin. Under a rotation any corner may end
  // up farthest.
  const double corners[4][2] = {{w, h}, {w, 0}, {0, 0}, {0, h}};
  double best = 0;
  for (int i = 0; i < 4; ++i) {
    double x = 0, y = 0, z = 0;
    Mtx_ApplyPoint3D(&m, corners[i][0], corners[i][1], 0, &x, &y, &z);
    double v = axis == 0 ? x : y;
    // The maximum starts from the first corner rather than 0, so a drawing mapped entirely below
    // zero gives a negative maximum.
    best = i == 0 ? v : std::max(best, v);
  }
  return best;
}

}  // namespace

int VekPrn_LayoutForPrinter(VekPrintCondition* sheet, const char* printer_name) {
  return VekPrn_LayoutCalc(sheet, 1, printer_name);
}

int VekPrn_CalcLayoutPaper(VekPrintCondition* sheet) { return VekPrn_Layout(sheet); }

double VekPrn_PlacedMaxX(const VekPrintCondition* sheet) { return PlacedMax(sheet, 0); }
double VekPrn_PlacedMaxY(const VekPrintCondition* sheet) { return PlacedMax(sheet, 1); }
