// Where a drawing's frame lands on the paper of a placed print sheet.
#pragma once

#include "toolframe/printsheet/print_condition.h"

// The drawing's frame (rectangle A, mm). 1, or 0 when the path is missing,
// the file is not a drawing or it cannot be opened.
int VekDb_ReadFrame(const char* path, double* x_min, double* y_min, double* x_max, double* y_max);
// The box of the rectangle (0, 0)-(width, height) turned about the origin
// by `angle` (radians, counter-clockwise): it holds the origin and the
// three turned corners.
void Math_RotatedBox(double width, double height, double angle, double* min_x, double* min_y, double* max_x,
                     double* max_y);
// The frame scaled by the sheet's scales, turned by its angle and moved by
// its offsets: mm on the paper. 1, or 0 when a path or sheet is missing or
// the frame cannot be read.
int VekPrn_CalcFrameOnPaper(const char* path, const VekPrintCondition* sheet, double* x0, double* y0, double* x1,
                            double* y1);
