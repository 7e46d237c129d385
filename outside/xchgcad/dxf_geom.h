// Plane and space geometry of the converter: transforms (object coordinate
// systems by the arbitrary-axis rule, block inserts), bulges, and curves as
// the drawing's Hermite splines (ellipses, B-splines, fit points) or as
// polylines within a tolerance.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "outside/xchgcad/dxf_doc.h"

struct DxfP2 {
  double x = 0, y = 0;
};

// An affine transform of space: p' = L p + t (rows of L, then t).
struct DxfMatrix {
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

DxfMatrix Dxf_Multiply(const DxfMatrix& a, const DxfMatrix& b);  // a after b
DxfMatrix Dxf_Translation(DxfV3 v);
DxfMatrix Dxf_Scaling(double sx, double sy, double sz);
DxfMatrix Dxf_RotationZ(double radians);
// The object coordinate system of an extrusion direction (arbitrary-axis rule).
DxfMatrix Dxf_OcsMatrix(DxfV3 extrusion);
DxfV3 Dxf_Apply(const DxfMatrix& m, DxfV3 p);
DxfV3 Dxf_ApplyVector(const DxfMatrix& m, DxfV3 v);
// Point through the transform, projected onto XY.
inline DxfP2 Dxf_Project(const DxfMatrix& m, DxfV3 p) {
  DxfV3 q = Dxf_Apply(m, p);
  return {q.x, q.y};
}
double Dxf_Determinant2(const DxfMatrix& m);

// Angles read from a file. More than a million turns (or not a number) is no
// angle a drawing holds: the entity is refused rather than its angle reduced.
bool Dxf_AngleUsable(double radians);
// An angle into [0, 2pi), by remainder (a stepping loop never ends on 1e20).
double Dxf_WrapAngle(double radians);
// The sweep from a0 to a1 turning counter-clockwise, in (0, 2pi]: equal
// angles make a full turn.
double Dxf_SweepCcw(double a0, double a1);

// The arc of a bulged segment: false when it is straight.
struct DxfArc {
  DxfP2 centre, start, mid, end;
  double radius = 0;
  double a0 = 0, sweep = 0;  // start angle and signed sweep, radians
};
bool Dxf_BulgeArc(DxfP2 p1, DxfP2 p2, double bulge, DxfArc* arc);
// The three points of an arc of centre c and radius r from a0 sweeping s.
DxfArc Dxf_ArcOf(DxfP2 centre, double radius, double a0, double sweep);

// One node of the drawing's spline: its point, tangent angle, and the
// tangent lengths of the segment starting here (out at this end, in at the next).
struct DxfNode {
  double x = 0, y = 0, angle = 0;
  float out = 0, in = 0;
};
using DxfNodes = std::vector<DxfNode>;

// Cubic Bézier spans into node lists: a new list at a kink over 0.1 degree
// or when a list reaches `max_nodes` (the joint repeated).
using DxfBezier = std::array<DxfP2, 4>;
std::vector<DxfNodes> Dxf_BezierNodes(const std::vector<DxfBezier>& spans, size_t max_nodes = 2047);
// An elliptic arc c + a cos t + b sin t, t from t0 to t1 (t1 > t0), as
// Bézier spans of at most 45 degrees of parameter, finer when the size asks.
std::vector<DxfBezier> Dxf_EllipseSpans(DxfP2 c, DxfP2 a, DxfP2 b, double t0, double t1);
// A non-rational B-spline of degree 1..3 as one Bézier span per knot span.
// False when the knots and points do not make a valid curve.
bool Dxf_BsplineSpans(int degree, const std::vector<double>& knots, const std::vector<DxfP2>& ctrl,
                      std::vector<DxfBezier>* spans);
// A (rational) B-spline of any degree as a polyline within `tol`.
bool Dxf_BsplinePolyline(int degree, const std::vector<double>& knots, const std::vector<DxfP2>& ctrl,
                         const std::vector<double>& weights, double tol, std::vector<DxfP2>* out);
// Hermite nodes through fit points: end tangents when given (non-zero),
// inner tangents by chord length.
DxfNodes Dxf_FitNodes(const std::vector<DxfP2>& pts, DxfP2 start_tangent, DxfP2 end_tangent);
// A curve f(t) on [t0, t1] as a polyline within `tol` (f(t0) first, f(t1) last).
std::vector<DxfP2> Dxf_SampleCurve(const std::function<DxfP2(double)>& f, double t0, double t1, double tol);
// Douglas-Peucker: the points kept within `tol` (ends always kept).
std::vector<DxfP2> Dxf_Simplify(const std::vector<DxfP2>& pts, double tol);
// The Bézier span's point at t.
DxfP2 Dxf_BezierAt(const DxfBezier& b, double t);
