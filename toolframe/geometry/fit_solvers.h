// Calibration fits: a placement transform from points picked on the device.
// Each returns 0 and writes every output, or a negative code and leaves every
// output (the in/out angle included) as it was:
//   kGeomErrDegenerate: coincident or collinear points, a zero frame, a
//     divisor, |sine| or scale of 0.00001 or less, or a result not finite;
//   kGeomErrArgument: a missing output or a reading order outside 1..3.
#pragma once

#include "toolframe/geometry/geom_codes.h"
#include "toolframe/geometry/mtx.h"
#include "toolframe/geometry/plane.h"

// Similarity fit of two sheet points onto two device points: angle =
// direction of the device pair less that of the sheet pair (normalised),
// one scale = device distance / sheet distance, m = Scale x Rotate x
// Translate so that sheet P1 lands on device P1; origin = image of (0, 0).
int Fit_ArbitraryTwoPoints(Mtx* m, double* origin_x, double* origin_y, double* angle,
                           double* scale_x, double* scale_y, double sheet1_x,
                           double sheet1_y, double dev1_x, double dev1_y, double sheet2_x,
                           double sheet2_y, double dev2_x, double dev2_y);

// Fit of a frame (0,0)-(W,H) to two device points read an offset (device mm)
// inside its lower-left and upper-right corners. m = Scale(s, s) x
// Rotate(angle) x Translate(origin), origin = lower-left less the rotated
// offset.
int Fit_FrameTwoPoints(Mtx* m, double* origin_x, double* origin_y, double* angle,
                       double* scale_x, double* scale_y, double offset_x, double offset_y,
                       double frame_w, double frame_h, double lower_left_x,
                       double lower_left_y, double upper_right_x, double upper_right_y);

// Affine fit from three frame corners. The angle (axis direction) is
// normalised in place; the scales are the caller's. m = Scale(sx, sy) x
// Shear(cot inner) x Rotate(angle) x Translate(origin), the origin being the
// lower-left corner: p2 for order 1, p1 for order 2, p3 for order 3.
int Fit_ThreePoints(Mtx* m, double* origin_x, double* origin_y, double* angle,
                    double scale_x, double scale_y, int order, const MathPt* p1,
                    const MathPt* p2, const MathPt* p3, double inner_angle);
