// Inverse of the 4x4 placement transform (to take device points back into
// sheet coordinates) and two small plane helpers of the joining marks.
#pragma once

#include "toolframe/geometry/geom_codes.h"
#include "toolframe/geometry/mtx.h"

// The inverse of m (transposed cofactors over the determinant). When the
// determinant is 0 or not finite, or the inverse would not be finite, out is
// the identity and kGeomErrSingular is returned; else 0. out may be m.
int Mtx_Inverse(const Mtx* m, Mtx* out);

// Determinant of the 4x4 matrix (Laplace expansion along row 0).
double Mtx_Det4(const Mtx* m);
// Determinant of a 3x3 matrix in row order (rule of Sarrus).
double Mtx_Det3(const double m[9]);
// Minor of element (row, column), 0..3 each: the determinant of the 3x3 left
// when that row and column are removed. 0 for an index outside 0..3.
double Mtx_Cofactor(const Mtx* m, int row, int column);

// Side of point 2 relative to the line from point 1 to point 3: half the
// signed area a = ((y1 - y2) x3 + (y3 - y1) x2 + (y2 - y3) x1) / 2; 0 when
// |a| <= 1e-9, 1 when a >= 1e-9, else -1.
int Math_Orientation(const double* x1, const double* y1, const double* x2, const double* y2,
                     const double* x3, const double* y3);

// Moves point 2 further along the direction from point 1 to point 2 by the
// length. Two equal points give no direction: point 2 stays unchanged.
void Math_ExtendSegment(double x1, double y1, double* x2, double* y2, double length);
