/*
 * Maps one point in place through a matrix, rejecting null arguments.
 */
#include "drawlib/render/xform_point.h"

int Xform_Point(const Mtx* transform, double* point) {
  if (!transform || !point) return kGeomErrUnmappable;
  return Mtx_ApplyPoint(transform, &point[0], &point[1]);
}
