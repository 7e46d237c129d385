// Plane geometry of the framework, in millimetres and radians
// (counter-clockwise from the x axis). 0.00001 is the tolerance unless a
// function says otherwise. Degenerate input (equal points, parallel lines)
// never yields NaN: it gives the flag 0 or the fallback each function names.
#pragma once

#include <cstdint>

#include "toolframe/geometry/geom_codes.h"

struct MathPt {
  double x;
  double y;
};
static_assert(sizeof(MathPt) == 16);

// To a 64-bit integer, halves away from zero (+-2.5 gives +-3). NaN gives 0;
// values beyond the 64-bit range give its nearest end.
int64_t Math_RoundHalfAway(double x);

// a x 180 / pi - trunc(a / 2pi) x 360, and its reverse d x pi / 180 -
// trunc(d / 360) x 2pi.
double Math_RadToDeg360(double a);
double Math_DegToRad2Pi(double d);

// The distance of two points given by their coordinates (the one function
// for it: a second name of the same sum would only be a second place to fix).
double Math_Distance(double x1, double y1, double x2, double y2);
// 0 when a point is missing.
double Math_PointDistance(const MathPt* p, const MathPt* q);

// Direction of the line from the first point to the second, in [0, 2pi). When
// |dx| <= 0.00001: pi/2 for dy > 0, 0 for dy = 0, 3pi/2 for dy < 0.
double Math_DirAngle(double x1, double y1, double x2, double y2);

// Counter-clockwise sweep about (cx, cy) from the direction to the first
// point to the direction to the second, in (0, 2pi); a sweep within 0.00001
// of a full turn (equal directions) gives 0.
double Math_SweepAngle(double cx, double cy, double x1, double y1, double x2, double y2);

// Turns the vector in place: mode 1 adds the angle to its direction, mode 2
// subtracts it; the length is kept. A vector shorter than 0.00001 on both
// axes, or another mode, leaves it unchanged.
void Math_RotateVector(double* x, double* y, double angle, int mode);
// The same for a point about a centre.
void Math_RotatePointAbout(double cx, double cy, double* x, double* y, double angle, int mode);

// The point halfway along the counter-clockwise arc from start to end about
// the centre (radius from the start); equal start and end mean a full circle.
void Math_ArcMidPoint(const MathPt* start, const MathPt* end, const MathPt* centre,
                      MathPt* out);

// Sign of the triangle's signed area: 1 counter-clockwise, -1 clockwise, 0
// when its absolute value is below 1e-10.
int Math_Orientation3(const MathPt* p1, const MathPt* p2, const MathPt* p3);

// Crossing of the lines p1-p2 and p3-p4 and the parameters along both (0 at
// p1 / p3, 1 at p2 / p4). Flag 0 (point and parameters set to 0) when the
// determinant is below 0.00001 in absolute value. Returns the flag; out
// pointers other than the points may be null.
int Math_LineIntersect(const MathPt* p1, const MathPt* p2, const MathPt* p3, const MathPt* p4,
                       MathPt* out, double* t1, double* t2, int* flag);

// Centre of the circle through three points, as the crossing of the
// perpendicular bisectors of p1-p2 and p2-p3. Flag 0 (centre unchanged) when
// they are parallel. Returns the flag.
int Math_Circumcentre(const MathPt* p1, const MathPt* p2, const MathPt* p3, MathPt* centre,
                      int* flag);

// 1 with the centre and the direction (ccw 1 when the three points run
// counter-clockwise, else 0); 0 for collinear points.
int Math_CircleBy3Points(const MathPt* p1, const MathPt* p2, const MathPt* p3, MathPt* centre,
                         int* ccw);

// Swaps p1 and p3 when the three run clockwise. 0, or -9199 for collinear
// points.
constexpr int kMathErrCollinear = -9199;
int Math_ArcOrderCCW(MathPt* p1, MathPt* p2, MathPt* p3);

// Parameter of (px, py) along the segment, measured on the axis of the
// segment's larger extent (0 at the first point, 1 at the second); 0 when the
// two points are equal.
double Math_SegmentParam(double x1, double y1, double x2, double y2, double px, double py);

// Crossing of the lines through the two segments, flag 0 when the
// determinant is at most 0.00001 in absolute value (then the point and the
// parameters are 0), and the parameters along both (Math_SegmentParam).
// Returns the flag; out pointers may be null.
int Math_SegmentCross(double x1, double y1, double x2, double y2, double x3, double y3,
                      double x4, double y4, int* flag, double* x, double* y, double* t1,
                      double* t2);

// Foot of the perpendicular from (px, py) to the line through the two points
// and its distance. When the two points are equal the line is that point: it is the foot, the distance is the distance
// to it, and 0 is returned; else 1. Out pointers may be null.
int Math_PointLineFoot(double px, double py, double x1, double y1, double x2, double y2,
                       double* foot_x, double* foot_y, double* distance);
