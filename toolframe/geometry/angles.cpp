#include "toolframe/geometry/angles.h"

#include <cmath>

int Math_NormalizeAngle(double* angle) {
  double a = *angle;
  if (!std::isfinite(a)) return kGeomErrNonFinite;
  // fmod is exact, so even 1e300 lands in range in one step; repeated
  // additions of 2pi would never finish for such a value.
  double r = std::fmod(a, kGeomTwoPi);
  if (r < 0.0) r += kGeomTwoPi;
  if (r >= kGeomTwoPi) r = 0.0;  // a tiny negative rest rounds up to 2pi
  *angle = r;
  return 0;
}

double Math_VectorAngle(double dx, double dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return 0.0;
  if (std::fabs(dx) <= kGeomTol && std::fabs(dy) <= kGeomTol) return 0.0;
  double a = std::atan2(dy, dx);
  if (a < kGeomTol) a += kGeomTwoPi;
  return a;
}

double Math_SegmentAngle(double x1, double y1, double x2, double y2) {
  double a = Math_VectorAngle(x2 - x1, y2 - y1);
  Math_NormalizeAngle(&a);
  return a;
}

double Math_RadToDeg(double angle) {
  if (Math_NormalizeAngle(&angle) != 0) return 0.0;
  double d = angle * 180.0 / kGeomPi;
  return d >= 360.0 ? 0.0 : d;
}

int Math_NearlyEqual(double a, double b) { return std::fabs(a - b) < kGeomTol ? 1 : 0; }

double Math_Distance3D(double x1, double y1, double z1, double x2, double y2, double z2) {
  double dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
  double sq = dx * dx + dy * dy + dz * dz;
  if (!(sq > kGeomTol)) return kGeomTol;
  return std::sqrt(sq);
}
