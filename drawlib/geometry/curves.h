// Plane geometry of the drawing library: angles, orientation, circles
// through three points, crossings of lines, arcs and circles, the Hermite
// cubic of spline segments and the clothoid of transition curves. Doubles in
// mm and radians; 0.00001 is the tolerance. Degenerate input (equal points,
// collinear arcs, zero sweeps) gives the flag or count 0, never NaN.
#pragma once

#include "toolframe/geometry/plane.h"

// A circular arc through three points. A clockwise arc has a negative radius
// and its start and end angles exchanged, so that start..end always runs
// counter-clockwise; end_angle is never below start_angle.
struct MathArc {
  MathPt centre;
  double radius;
  double start_angle;
  double end_angle;
  double length;
};

void Math_SwapDouble(double* a, double* b);

// atan(dy / dx), plus pi for negative dx with dy >= 0, minus pi for negative
// dx with dy < 0; pi/2 or -pi/2 (by the sign of dy, pi/2 for dy = 0) when
// |dx| <= 0.00001. Note the argument order (dy first).
double Math_AtanDxDy(double dy, double dx);

// Math_AtanDxDy of to - from, moved into [0, 2pi). Equal points give pi/2.
double Math_AngleOf(const MathPt* from, const MathPt* to);

// 0 when |dx| and |dy| are both within 0.00001; else the direction from the
// arctangent of the smaller over the larger component, in [0, 2pi).
double Math_Angle2Pi(double dx, double dy);

// Sign of twice the signed area, exactly: 1 counter-clockwise, 0, -1.
int Math_Turn3(const MathPt* p1, const MathPt* p2, const MathPt* p3);

// 1 when the two points are more than 0.00001 apart.
int Math_PointsDiffer(const MathPt* p, const MathPt* q);

// Centre (crossing of the perpendicular bisectors of p1-p2 and p2-p3) and the
// radius to p1: returns 1; 0 with radius 0 (centre unchanged) for collinear
// points.
int Math_Circle3PointsRadius(const MathPt* p1, const MathPt* p2, const MathPt* p3,
                             MathPt* centre, double* radius);

// The arc from start through middle to end: returns 1; 0 for collinear points
// (then *arc is all zeros). Its length is |radius| x (end - start angle).
int Math_Arc3Points(const MathPt* start, const MathPt* middle, const MathPt* end, MathArc* arc);

// Crossing of the line through p1, p2 with a circle, before the touching test:
// the foot of the perpendicular from the centre, and the points at
// +-sqrt(r^2 - d^2) along the line (offset 0 within 0.00001) with their
// parameters along the line. Flag 0 when the squared distance exceeds the
// squared radius by more than 0.00001, or the two line points are equal
// (then points and parameters are zeros and the foot is p1). Returns the flag.
int Math_LineCircleCrossRaw(const MathPt* p1, const MathPt* p2, const MathPt* centre,
                            double radius, MathPt* foot, MathPt pts[2], double params[2]);

// Count 0 none, 1 touching (the two points within 0.00001; both slots hold
// the point), 2: the points, their parameters along the line
// (Math_SegmentParam) and their angles about the centre (Math_AngleOf).
int Math_LineCircleCross(const MathPt* p1, const MathPt* p2, const MathPt* centre,
                         double radius, MathPt pts[2], double params[2], double angles[2]);

// The circle of the arc (start, middle, end) crossed with the segment's line,
// as Math_LineCircleCross; 0 for a collinear arc.
int Math_SegArcCross(const MathPt* p1, const MathPt* p2, const MathPt* start,
                     const MathPt* middle, const MathPt* end, MathPt pts[2],
                     double params[2], double angles[2]);

// The arc crossed with the segment's line: count as Math_LineCircleCross, the
// points, their parameters along the segment and their positions along the
// arc as fractions of its sweep, measured in the arc's own direction, the
// crossings ordered along the arc. A zero sweep gives fraction 0.
int Math_ArcSegCross(const MathPt* start, const MathPt* middle, const MathPt* end,
                     const MathPt* p1, const MathPt* p2, MathPt pts[2], double seg_params[2],
                     double arc_params[2]);

// Flag 0 when r1 + r2 - d < 0.00001, |r1 - r2| - d > 0.00001 or d = 0; else
// 1 with the two crossing points B -+ h (dy, -dx) / d.
int Math_CircleCircleCross(const MathPt* c1, double r1, const MathPt* c2, double r2,
                           MathPt pts[2]);

// Hermite cubic of one axis: coef[k] is the coefficient of t^k (t in 0..1).
void Math_CubicCoef(double p1, double p2, double c1, double c2, double len1, double len2,
                    double coef[4]);
// Both axes from end points and tangent angles (cosines for x, sines for y).
void Math_CubicCoefXY(double x1, double y1, double angle1, double x2, double y2,
                      double angle2, double len1, double len2, double cx[4], double cy[4]);

// Fresnel series of the unit clothoid at tau, scaled by A (tau < 0 gives 0, 0).
void Math_FresnelXY(double tau, double a, double* x, double* y);

// Clothoid point of parameter A at arc length l: zeros when |l| or |A| is
// within 0.00001; tau = (l / A)^2 / 2, the point from Math_FresnelXY(tau,
// |A|) and the tangent angle tau; for a negative A x and y are exchanged and
// the angle is pi/2 - tau; flag bit 0x8000 negates x, y and the angle.
constexpr int kClothoidNegate = 0x8000;
void Math_Clothoid(double a, int flags, double l, double* x, double* y, double* angle);
