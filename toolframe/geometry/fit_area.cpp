/*
 * Scales a rectangle to fit a target area and places it by a keypad position, for putting a
 * drawing onto the usable paper. Math_FitRectInBox passes its arguments straight through to
 * VekPrn_FitInArea, so both names give the same result.
 */
#include "toolframe/geometry/fit_area.h"

#include "toolframe/geometry/geom_codes.h"

namespace {

// Gives 0 instead of a huge or infinite ratio when either size is at or below the tolerance: area
// 100 over width 0 gives 0, not inf.
double Quotient(double num, double den) {
  if (!(num > kGeomTol) || !(den > kGeomTol)) return 0.0;
  return num / den;
}

}  // namespace

int VekPrn_FitInArea(double ox, double oy, double area_w, double area_h, double width,
                     double height, int place, int shrink, int enlarge, double* out_x,
                     double* out_y, double* out_w, double* out_h) {
  if (area_w < kGeomTol) area_w = 0.0;
  if (area_h < kGeomTol) area_h = 0.0;
  if (width < kGeomTol) width = 0.0;
  if (height < kGeomTol) height = 0.0;
  double rx = Quotient(area_w, width);
  double ry = Quotient(area_h, height);
  // The smaller ratio is the one that keeps both sides inside the area: area 200 x 100 with a
  // drawing of 100 x 100 gives rx 2 and ry 1, so r is 1 and nothing is scaled.
  double r = rx < ry ? rx : ry;
  if ((r < 1.0 && shrink) || (r > 1.0 && enlarge)) {
    width *= r;
    height *= r;
  }
  // Free space is negative when the rectangle stays larger than the area; right, top or centred
  // placements then move its corner left of or below the area's origin.
  double free_x = area_w - width;
  double free_y = area_h - height;
  double off_x, off_y;
  switch (place) {
    case 1: case 4: case 7: off_x = 0.0; break;
    case 3: case 6: case 9: off_x = free_x; break;
    default: off_x = free_x / 2.0; break;
  }
  switch (place) {
    case 1: case 2: case 3: off_y = 0.0; break;
    case 7: case 8: case 9: off_y = free_y; break;
    default: off_y = free_y / 2.0; break;
  }
  if (out_x) *out_x = ox + off_x;
  if (out_y) *out_y = oy + off_y;
  if (out_w) *out_w = width;
  if (out_h) *out_h = height;
  return 0;
}

int Math_FitRectInBox(double x, double y, double box_w, double box_h, double width,
                      double height, int place, int shrink, int enlarge, double* out_x,
                      double* out_y, double* out_w, double* out_h) {
  return VekPrn_FitInArea(x, y, box_w, box_h, width, height, place, shrink, enlarge, out_x,
                          out_y, out_w, out_h);
}
