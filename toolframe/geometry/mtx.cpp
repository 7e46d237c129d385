/*
 * Builds and applies the 4x4 row-vector transforms kept in records. The elementary matrices each
 * start from the identity and Mtx_Multiply combines them. Mtx_Compose forms the scale, rotate and
 * translate placement, and the apply functions map points with a projective divide by w.
 */
#include "toolframe/geometry/mtx.h"

#include <cmath>

#include "toolframe/geometry/angles.h"

void Mtx_Identity(Mtx* m) {
  // In row order, indices 0, 5, 10 and 15 are the diagonal, and they are the only ones divisible
  // by 5.
  for (int i = 0; i < 16; ++i) m->m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void Mtx_Multiply(const Mtx* a, const Mtx* b, Mtx* out) {
  // Summing into a local and copying at the end lets out be a or b; writing into out directly
  // would read elements that were already overwritten.
  Mtx r;  // out may alias a or b
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += a->m[4 * row + k] * b->m[4 * k + col];
      r.m[4 * row + col] = s;
    }
  }
  *out = r;
}

void Mtx_Scale(Mtx* m, double sx, double sy, double sz) {
  Mtx_Identity(m);
  m->m[0] = sx;
  m->m[5] = sy;
  m->m[10] = sz;
}

void Mtx_Rotate(Mtx* m, double angle) {
  Mtx_Identity(m);
  double c = std::cos(angle);
  double s = std::sin(angle);
  m->m[0] = c;
  // With points as row vectors, (1, 0) maps to (c, s), so a positive angle turns
  // counter-clockwise.
  m->m[1] = s;
  m->m[4] = -s;
  m->m[5] = c;
}

void Mtx_Translate(Mtx* m, double tx, double ty, double tz) {
  Mtx_Identity(m);
  m->m[12] = tx;
  m->m[13] = ty;
  m->m[14] = tz;
}

void Mtx_Shear(Mtx* m, double k) {
  Mtx_Identity(m);
  m->m[4] = k;
  m->m[8] = 0.0;
}

int Mtx_Compose(Mtx* m, double tx, double ty, double angle, double sx, double sy) {
  // A transform read from a damaged file must not turn into NaNs that every
  // later stage would carry along.
  if (!std::isfinite(tx) || !std::isfinite(ty) || !std::isfinite(angle) ||
      !std::isfinite(sx) || !std::isfinite(sy))
    return kGeomErrNonFinite;
  // The return value is ignored because every argument was checked finite above, so the
  // normalisation cannot fail.
  Math_NormalizeAngle(&angle);
  Mtx s, r, t;
  Mtx_Scale(&s, sx, sy, 1.0);
  Mtx_Rotate(&r, angle);
  Mtx_Translate(&t, tx, ty, 0.0);
  // With row vectors the left factor acts first: a point is scaled, then rotated, then moved.
  Mtx_Multiply(&s, &r, &s);
  Mtx_Multiply(&s, &t, m);
  return 0;
}

namespace {

bool Unmappable(double w) { return !std::isfinite(w) || std::fabs(w) <= kGeomTol; }

}  // namespace

int Mtx_ApplyPoint(const Mtx* m, double* x, double* y) {
  const double* e = m->m;
  // w is the point's product with the projective column. For affine matrices it stays 1, and the
  // divide changes nothing.
  double w = *x * e[3] + *y * e[7] + e[15];
  if (Unmappable(w)) {
    *x = 0.0;
    *y = 0.0;
    return kGeomErrUnmappable;
  }
  double nx = (*x * e[0] + *y * e[4] + e[12]) / w;
  double ny = (*x * e[1] + *y * e[5] + e[13]) / w;
  *x = nx;
  *y = ny;
  return 0;
}

int Mtx_ApplyPoint3D(const Mtx* m, double x, double y, double z, double* ox, double* oy,
                     double* oz) {
  const double* e = m->m;
  double w = x * e[3] + y * e[7] + z * e[11] + e[15];
  if (Unmappable(w)) {
    *ox = 0.0;
    *oy = 0.0;
    *oz = 0.0;
    return kGeomErrUnmappable;
  }
  double nx = (x * e[0] + y * e[4] + z * e[8] + e[12]) / w;
  double ny = (x * e[1] + y * e[5] + z * e[9] + e[13]) / w;
  double nz = (x * e[2] + y * e[6] + z * e[10] + e[14]) / w;
  *ox = nx;
  *oy = ny;
  *oz = nz;
  return 0;
}
