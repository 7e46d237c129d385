/*
 * Inverts the 4x4 placement transform by cofactor expansion. Mtx_Cofactor copies the 3x3 minor
 * left after removing one row and column, Mtx_Det3 evaluates it, Mtx_Det4 expands along row 0, and
 * Mtx_Inverse divides the transposed, signed minors by that determinant. Two plane helpers follow:
 * a side test with a 1e-9 tolerance and a move of a segment's end point along its direction.
 */
#include "drawlib/cutgeometry/mtx_inverse.h"

#include <cmath>

double Mtx_Det3(const double m[9]) {
  return m[0] * m[4] * m[8] + m[1] * m[5] * m[6] + m[2] * m[3] * m[7] - m[2] * m[4] * m[6] -
         m[0] * m[5] * m[7] - m[1] * m[3] * m[8];
}

// Returns the unsigned minor, so callers apply the (-1)^(row+column) sign. Example: for
// diag(2,3,4,1), removing row 0 and column 0 leaves 3*4*1 = 12.
double Mtx_Cofactor(const Mtx* m, int row, int column) {
  if (row < 0 || row > 3 || column < 0 || column > 3) return 0.0;
  double minor[9];
  int k = 0;
  for (int r = 0; r < 4; ++r) {
    if (r == row) continue;
    for (int c = 0; c < 4; ++c) {
      if (c == column) continue;
      minor[k++] = m->m[4 * r + c];
    }
  }
  return Mtx_Det3(minor);
}

double Mtx_Det4(const Mtx* m) {
  double d = 0.0;
  for (int c = 0; c < 4; ++c) {
    double sign = (c % 2) ? -1.0 : 1.0;
    d += sign * m->m[c] * Mtx_Cofactor(m, 0, c);
  }
  return d;
}

int Mtx_Inverse(const Mtx* m, Mtx* out) {
  double d = Mtx_Det4(m);
  if (d != 0.0 && std::isfinite(d)) {
    // Filled locally and copied at the end, so out may be m: writing into out directly would
    // change entries that later cofactors still read.
    Mtx inv;
    bool finite = true;
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        double sign = ((r + c) % 2) ? -1.0 : 1.0;
        // Swapping to (c, r) transposes the cofactor matrix, which gives the adjugate.
        double v = sign * Mtx_Cofactor(m, c, r) / d;
        finite = finite && std::isfinite(v);
        inv.m[4 * r + c] = v;
      }
    }
    if (finite) {
      *out = inv;
      return 0;
    }
  }
  // A transform that flattens the sheet cannot be taken back; the identity
  // keeps callers working, the code tells them their points are not mapped.
  Mtx_Identity(out);
  return kGeomErrSingular;
}

int Math_Orientation(const double* x1, const double* y1, const double* x2, const double* y2,
                     const double* x3, const double* y3) {
  double a = ((*y1 - *y2) * *x3 + (*y3 - *y1) * *x2 + (*y2 - *y3) * *x1) / 2.0;
  // The negated comparison also sends a NaN area to 0.
  if (!(std::fabs(a) > 1e-9)) return 0;
  return a >= 1e-9 ? 1 : -1;
}

void Math_ExtendSegment(double x1, double y1, double* x2, double* y2, double length) {
  double dx = *x2 - x1, dy = *y2 - y1;
  double len = std::sqrt(dx * dx + dy * dy);
  // A zero-length or non-finite direction leaves point 2 where it is.
  if (!(len > 0.0) || !std::isfinite(len)) return;
  // Example: from (0,0) to (3,4), len is 5, so a length of 5 gives (6,8); a negative length moves
  // the point back toward point 1.
  double nx = *x2 + dx * length / len;
  double ny = *y2 + dy * length / len;
  if (!std::isfinite(nx) || !std::isfinite(ny)) return;
  *x2 = nx;
  *y2 = ny;
}
