// The 4x4 transform that places a drawing on the paper. 16 doubles in row
// order (element (r, c) at index 4r + c); points are row vectors
// (x, y, z, 1) multiplied from the left, p' = p x M, so the translation lies
// in elements 12, 13, 14 and the projective column is 3, 7, 11, 15.
// Records store the transform as these 128 bytes.
#pragma once

#include <type_traits>

#include "toolframe/geometry/geom_codes.h"

struct Mtx {
  double m[16];
};
static_assert(sizeof(Mtx) == 128);
static_assert(std::is_trivially_copyable_v<Mtx> && std::is_standard_layout_v<Mtx>);

void Mtx_Identity(Mtx* m);
// out = a x b; out may be a or b.
void Mtx_Multiply(const Mtx* a, const Mtx* b, Mtx* out);
// Elementary transforms; each starts from the identity.
void Mtx_Scale(Mtx* m, double sx, double sy, double sz);
void Mtx_Rotate(Mtx* m, double angle);  // counter-clockwise for a positive angle
void Mtx_Translate(Mtx* m, double tx, double ty, double tz);
void Mtx_Shear(Mtx* m, double k);  // x' = x + k y (element 4)

// m = Scale(sx, sy, 1) x Rotate(angle into [0, 2pi)) x Translate(tx, ty, 0).
// kGeomErrNonFinite, m unchanged, when any argument is not finite.
int Mtx_Compose(Mtx* m, double tx, double ty, double angle, double sx, double sy);

// Maps (x, y) in place. When |w| <= 0.00001 (or w is not finite) both become
// 0 and kGeomErrUnmappable is returned; else 0.
int Mtx_ApplyPoint(const Mtx* m, double* x, double* y);
// The same with z; all three outputs 0 and kGeomErrUnmappable for such w.
int Mtx_ApplyPoint3D(const Mtx* m, double x, double y, double z, double* ox, double* oy,
                     double* oz);
