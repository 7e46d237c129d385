/*
 * Turns points picked on a device into a placement transform and its parameters, for three kinds
 * of calibration. Each solver checks its pointers, derives the angle and scale from the points,
 * builds the matrix through Placement, and checks that every element is finite before writing any
 * output. A refused call therefore returns early and leaves all outputs untouched.
 */
#include "toolframe/geometry/fit_solvers.h"

#include <cmath>

#include "toolframe/geometry/angles.h"

namespace {

// One NaN or infinite element among the 16 rejects the fit, which catches overflow in the products
// as well as bad input.
bool Finite(const Mtx& m) {
  for (double v : m.m)
    if (!std::isfinite(v)) return false;
  return true;
}

// Scale(sx, sy, 1) x Shear(k) x Rotate(angle) x Translate(tx, ty, 0).
Mtx Placement(double sx, double sy, double k, double angle, double tx, double ty) {
  Mtx s, h, r, t;
  Mtx_Scale(&s, sx, sy, 1.0);
  Mtx_Shear(&h, k);
  Mtx_Rotate(&r, angle);
  Mtx_Translate(&t, tx, ty, 0.0);
  // Each product is written back into s, which Mtx_Multiply allows, so the order of these three
  // calls fixes the order of the factors from left to right.
  Mtx_Multiply(&s, &h, &s);
  Mtx_Multiply(&s, &r, &s);
  Mtx_Multiply(&s, &t, &s);
  return s;
}

}  // namespace

int Fit_ArbitraryTwoPoints(Mtx* m, double* origin_x, double* origin_y, double* angle,
                           double* scale_x, double* scale_y, double sheet1_x,
                           double sheet1_y, double dev1_x, double dev1_y, double sheet2_x,
                           double sheet2_y, double dev2_x, double dev2_y) {
  if (!m || !origin_x || !origin_y || !angle || !scale_x || !scale_y) return kGeomErrArgument;
  double sdx = sheet2_x - sheet1_x, sdy = sheet2_y - sheet1_y;
  double ddx = dev2_x - dev1_x, ddy = dev2_y - dev1_y;
  double sheet_len = std::hypot(sdx, sdy);
  double dev_len = std::hypot(ddx, ddy);
  if (!(sheet_len > kGeomTol) || !std::isfinite(sheet_len)) return kGeomErrDegenerate;
  double scale = dev_len / sheet_len;
  if (!(scale > kGeomTol) || !std::isfinite(scale)) return kGeomErrDegenerate;
  // The rotation is the difference of the two directions: a sheet pair along +x and a device pair
  // along +y give pi/2 - 2pi, which is normalised to pi/2. The normalisation also absorbs the 2pi
  // that Math_VectorAngle adds near 0.
  double a = Math_VectorAngle(ddx, ddy) - Math_VectorAngle(sdx, sdy);
  if (Math_NormalizeAngle(&a) != 0) return kGeomErrDegenerate;

  // The matrix is built without a translation first, so the image of sheet P1 can be measured and
  // the shift then set to carry it exactly onto device P1. With scale 1, angle 0, sheet P1 (10, 0)
  // and device P1 (15, 5), the shift is (5, 5).
  Mtx fit = Placement(scale, scale, 0.0, a, 0.0, 0.0);
  double mx = sheet1_x, my = sheet1_y;
  Mtx_ApplyPoint(&fit, &mx, &my);
  fit.m[12] = dev1_x - mx;
  fit.m[13] = dev1_y - my;
  if (!Finite(fit)) return kGeomErrDegenerate;

  *m = fit;
  *origin_x = fit.m[12];  // the image of (0, 0)
  *origin_y = fit.m[13];
  *angle = a;
  *scale_x = scale;
  *scale_y = scale;
  return 0;
}

int Fit_FrameTwoPoints(Mtx* m, double* origin_x, double* origin_y, double* angle,
                       double* scale_x, double* scale_y, double offset_x, double offset_y,
                       double frame_w, double frame_h, double lower_left_x,
                       double lower_left_y, double upper_right_x, double upper_right_y) {
  if (!m || !origin_x || !origin_y || !angle || !scale_x || !scale_y) return kGeomErrArgument;
  if (!(std::hypot(frame_w, frame_h) > kGeomTol)) return kGeomErrDegenerate;
  // This is the direction of the frame's diagonal; it is compared with the direction of the picked
  // corner pair to get the frame's rotation.
  double frame_angle = Math_VectorAngle(frame_w, frame_h);
  double dx = upper_right_x - lower_left_x, dy = upper_right_y - lower_left_y;
  double a = Math_VectorAngle(dx, dy) - frame_angle;
  if (Math_NormalizeAngle(&a) != 0) return kGeomErrDegenerate;

  // The corners were read an offset inside the frame; the offset lies along
  // the frame's axes, so it turns with the frame.
  double ox = offset_x, oy = offset_y;
  Math_RotateVector(&ox, &oy, a, 1);
  // A nonzero offset means the picks span less than the full diagonal. Adding the rotated offset
  // twice to the picked difference recovers the full diagonal's direction.
  if (std::fabs(offset_x) > kGeomTol || std::fabs(offset_y) > kGeomTol) {
    a = Math_VectorAngle(dx + 2.0 * ox, dy + 2.0 * oy) - frame_angle;
    if (Math_NormalizeAngle(&a) != 0) return kGeomErrDegenerate;
  }
  double hx = offset_x, hy = offset_y;
  // When both offset components are set, they are taken as inward distances and made positive; a
  // single nonzero component keeps its sign.
  if (std::fabs(hx) >= kGeomTol && std::fabs(hy) >= kGeomTol) {
    hx = std::fabs(hx);
    hy = std::fabs(hy);
  }
  // The picks span the frame less twice the offset on each axis. A 40 x 50 frame with offsets 5
  // and 5 leaves 30 x 40, a diagonal of 50; a picked length of 100 then gives scale 2.
  double inner = std::hypot(frame_w - 2.0 * hx, frame_h - 2.0 * hy);
  if (!(inner > kGeomTol) || !std::isfinite(inner)) return kGeomErrDegenerate;
  double scale = std::hypot(dx, dy) / inner;
  if (!(scale > kGeomTol) || !std::isfinite(scale)) return kGeomErrDegenerate;

  // The origin is the lower-left pick moved back by the rotated offset, which is the frame's
  // corner itself rather than the point read inside it.
  double orx = lower_left_x - ox, ory = lower_left_y - oy;
  Mtx fit = Placement(scale, scale, 0.0, a, orx, ory);
  if (!Finite(fit)) return kGeomErrDegenerate;

  *m = fit;
  *origin_x = orx;
  *origin_y = ory;
  *angle = a;
  *scale_x = scale;
  *scale_y = scale;
  return 0;
}

int Fit_ThreePoints(Mtx* m, double* origin_x, double* origin_y, double* angle,
                    double scale_x, double scale_y, int order, const MathPt* p1,
                    const MathPt* p2, const MathPt* p3, double inner_angle) {
  if (!m || !origin_x || !origin_y || !angle || !p1 || !p2 || !p3) return kGeomErrArgument;
  // The order chooses which corner is the origin and which side runs along the vertical axis.
  if (order < 1 || order > 3) return kGeomErrArgument;
  double a = *angle;
  if (Math_NormalizeAngle(&a) != 0) return kGeomErrDegenerate;
  if (!(scale_x > kGeomTol) || !(scale_y > kGeomTol) || !std::isfinite(scale_x) ||
      !std::isfinite(scale_y) || !std::isfinite(inner_angle))
    return kGeomErrDegenerate;

  // The side along the frame's vertical axis; its length only guards the
  // shear, as the shear is the cotangent of the angle between the axes.
  double e = order == 1 ? Math_PointDistance(p2, p3) : Math_PointDistance(p1, p2);
  double sine = std::sin(inner_angle);
  // A sine near 0 means the two axes are nearly parallel, where the cotangent used as shear would
  // grow without bound.
  if (!(e > kGeomTol) || !(std::fabs(sine) > kGeomTol)) return kGeomErrDegenerate;
  // An inner angle of pi/2 gives a shear of about 0, so the fit is only scale, rotate and
  // translate; pi/4 gives a shear of 1.
  double shear = e * std::cos(inner_angle) / (e * sine);

  // Order 1 takes the second point as origin, order 2 the first and order 3 the last; this matches
  // the choice of side that e measures above.
  const MathPt* origin = order == 1 ? p2 : order == 2 ? p1 : p3;
  Mtx fit = Placement(scale_x, scale_y, shear, a, origin->x, origin->y);
  if (!Finite(fit)) return kGeomErrDegenerate;

  *m = fit;
  *origin_x = origin->x;
  *origin_y = origin->y;
  *angle = a;
  return 0;
}
