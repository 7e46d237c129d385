// Angles (radians, counter-clockwise from the x axis) and distances (mm) of
// the placement and the fit solvers. 0.00001 is the tolerance throughout.
#pragma once

#include "toolframe/geometry/geom_codes.h"

// Brings the angle in place into [0, 2pi) (never 2pi itself), in one step
// whatever its size. kGeomErrNonFinite, angle unchanged, for NaN or +-inf.
int Math_NormalizeAngle(double* angle);

// Direction of the vector by atan2. 0 when |dx| and |dy| are both at most
// 0.00001 (or a component is not finite); a direction below 0.00001 gets 2pi
// added, so (1, 0) gives 2pi: callers that need [0, 2pi) normalise.
double Math_VectorAngle(double dx, double dy);

// Direction from the first to the second point in [0, 2pi); 0 when both
// differences are within 0.00001.
double Math_SegmentAngle(double x1, double y1, double x2, double y2);

// Degrees in [0, 360); 0 for a non-finite angle.
double Math_RadToDeg(double angle);

// 1 when |a - b| < 0.00001, else 0.
int Math_NearlyEqual(double a, double b);

// Distance of two points; 0.00001 when the squared distance is not above
// 0.00001.
double Math_Distance3D(double x1, double y1, double z1, double x2, double y2, double z2);
