// A point of the placement transform mapped in place.
#pragma once

#include "toolframe/geometry/mtx.h"

// `point` holds two adjacent doubles (x, y); Mtx_ApplyPoint's result (0, or
// kGeomErrUnmappable with the point set to 0, 0). A missing argument leaves
// everything alone and gives kGeomErrUnmappable.
int Xform_Point(const Mtx* transform, double* point);
