// Fit of one rectangle (a drawing) into another (the usable paper area).
#pragma once

// Fits a width x height rectangle into the area at (ox, oy) of area_w x
// area_h. Sizes below 0.00001 count as 0. r = min(area_w / width,
// area_h / height), a quotient being 0 when either of its sizes is not above
// 0.00001; both sizes are multiplied by r when r < 1 and shrink is nonzero,
// or r > 1 and enlarge is nonzero. The rectangle is then aligned by keypad
// place (1 bottom-left, 5 centre, 9 top-right; any other value centres):
// out x/y = its lower-left corner, out width/height = its (scaled) sizes.
// Returns 0. Any out pointer may be null.
int VekPrn_FitInArea(double ox, double oy, double area_w, double area_h, double width,
                     double height, int place, int shrink, int enlarge, double* out_x,
                     double* out_y, double* out_w, double* out_h);

// The same fit under the framework's plane-geometry name.
int Math_FitRectInBox(double x, double y, double box_w, double box_h, double width,
                      double height, int place, int shrink, int enlarge, double* out_x,
                      double* out_y, double* out_w, double* out_h);
