/*
 * Point, angle and line primitives of the plane geometry, used by the transform and fit code.
 * Math_DirAngle supplies the directions that the sweep and arc midpoint build on.
 * Math_Orientation3 decides collinearity for the circle functions, and Math_LineIntersect does the
 * crossing for Math_Circumcentre. Functions that can fail report through a flag or return value
 * and leave 0, an input point, or the old value in their outputs.
 */
#include "toolframe/geometry/plane.h"

#include <cmath>
#include <limits>
#include <utility>

int64_t Math_RoundHalfAway(double x) {
  if (std::isnan(x)) return 0;
  // 2^63 is exact as a double; anything at or beyond it does not fit.
  if (x >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (x <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(std::round(x));
}

double Math_RadToDeg360(double a) {
  // Only whole turns are removed, and trunc keeps the sign: 7pi/2 gives 630 - 360 = 270 degrees,
  // while -pi/2 stays -90.
  return a * 180.0 / kGeomPi - std::trunc(a / kGeomTwoPi) * 360.0;
}

double Math_DegToRad2Pi(double d) {
  return d * kGeomPi / 180.0 - std::trunc(d / 360.0) * kGeomTwoPi;
}

double Math_Distance(double x1, double y1, double x2, double y2) {
  return std::hypot(x2 - x1, y2 - y1);
}

double Math_PointDistance(const MathPt* p, const MathPt* q) {
  if (!p || !q) return 0.0;
  return std::hypot(q->x - p->x, q->y - p->y);
}

double Math_DirAngle(double x1, double y1, double x2, double y2) {
  double dx = x2 - x1, dy = y2 - y1;
  if (!std::isfinite(dx) || !std::isfinite(dy)) return 0.0;
  // A nearly vertical direction is decided from the sign of dy alone, so a tiny dx cannot swing
  // the result to the other side of the axis.
  if (std::fabs(dx) <= kGeomTol) {
    if (dy > 0.0) return kGeomPi / 2.0;
    if (dy < 0.0) return 3.0 * kGeomPi / 2.0;
    return 0.0;
  }
  // On the x axis the arc tangent is known: atan2 gives +-0 towards +x and
  // +-pi towards -x, and these are its values to the bit. A circle's half
  // arcs end there, and the call was most of their cost.
  double a = dy == 0.0 ? (dx > 0.0 ? dy : std::copysign(kGeomPi, dy)) : std::atan2(dy, dx);
  // atan2 gives (-pi, pi]. Adding 2pi to negative values maps them into [0, 2pi), and the next
  // check turns a value that rounded up to 2pi into 0.
  if (a < 0.0) a += kGeomTwoPi;
  if (a >= kGeomTwoPi) a = 0.0;
  return a;
}

double Math_SweepAngle(double cx, double cy, double x1, double y1, double x2, double y2) {
  double s = Math_DirAngle(cx, cy, x2, y2) - Math_DirAngle(cx, cy, x1, y1);
  // Differences that are not positive gain a full turn, so the sweep is counter-clockwise: from
  // 3pi/2 to pi/2 gives -pi + 2pi = pi.
  if (s <= 0.0) s += kGeomTwoPi;
  // Equal directions give a difference of 0, which the line above turns into 2pi; this check then
  // reports it as 0.
  if (std::fabs(s - kGeomTwoPi) <= kGeomTol) return 0.0;
  return s;
}

void Math_RotateVector(double* x, double* y, double angle, int mode) {
  if (mode != 1 && mode != 2) return;
  if (std::fabs(*x) < kGeomTol && std::fabs(*y) < kGeomTol) return;
  // Mode 2 is the inverse turn: rotating by an angle in mode 1 and then in mode 2 returns the
  // vector, up to rounding.
  double a = mode == 1 ? angle : -angle;
  double c = std::cos(a), s = std::sin(a);
  double nx = *x * c - *y * s;
  double ny = *x * s + *y * c;
  *x = nx;
  *y = ny;
}

void Math_RotatePointAbout(double cx, double cy, double* x, double* y, double angle, int mode) {
  double vx = *x - cx, vy = *y - cy;
  Math_RotateVector(&vx, &vy, angle, mode);
  *x = cx + vx;
  *y = cy + vy;
}

void Math_ArcMidPoint(const MathPt* start, const MathPt* end, const MathPt* centre,
                      MathPt* out) {
  double r = std::hypot(start->x - centre->x, start->y - centre->y);
  double a1 = Math_DirAngle(centre->x, centre->y, start->x, start->y);
  double a2 = Math_DirAngle(centre->x, centre->y, end->x, end->y);
  double sweep = a2 - a1;
  // Equal start and end give a sweep of 0, which becomes a full turn, so the midpoint is the point
  // opposite the start.
  if (sweep <= 0.0) sweep += kGeomTwoPi;
  double m = a1 + sweep / 2.0;
  out->x = centre->x + r * std::cos(m);
  out->y = centre->y + r * std::sin(m);
}

int Math_Orientation3(const MathPt* p1, const MathPt* p2, const MathPt* p3) {
  // Half the cross product of the edges from p1. It is positive when p3 lies left of p1 to p2:
  // (0,0), (1,0), (0,1) give 0.5 and the result 1.
  double area = ((p2->x - p1->x) * (p3->y - p1->y) - (p2->y - p1->y) * (p3->x - p1->x)) / 2.0;
  // The negated >= makes a NaN area count as collinear too.
  if (!(std::fabs(area) >= 1e-10)) return 0;
  return area > 0.0 ? 1 : -1;
}

int Math_LineIntersect(const MathPt* p1, const MathPt* p2, const MathPt* p3, const MathPt* p4,
                       MathPt* out, double* t1, double* t2, int* flag) {
  double ax = p2->x - p1->x, ay = p2->y - p1->y;
  double bx = p4->x - p3->x, by = p4->y - p3->y;
  double det = ax * by - ay * bx;
  double u = 0.0, v = 0.0;
  int ok = 0;
  if (std::fabs(det) >= kGeomTol) {
    double cx = p3->x - p1->x, cy = p3->y - p1->y;
    // Cramer's rule on p1 + u a = p3 + v b. For p1 (0,0), p2 (2,0), p3 (1,-1) and p4 (1,1), det is
    // 4 and u = v = 0.5, giving the crossing (1, 0).
    u = (cx * by - cy * bx) / det;
    v = (cx * ay - cy * ax) / det;
    ok = std::isfinite(u) && std::isfinite(v);
    if (!ok) u = v = 0.0;
  }
  if (out) {
    out->x = ok ? p1->x + u * ax : 0.0;
    out->y = ok ? p1->y + u * ay : 0.0;
  }
  if (t1) *t1 = u;
  if (t2) *t2 = v;
  if (flag) *flag = ok;
  return ok;
}

int Math_Circumcentre(const MathPt* p1, const MathPt* p2, const MathPt* p3, MathPt* centre,
                      int* flag) {
  MathPt m1{(p1->x + p2->x) / 2.0, (p1->y + p2->y) / 2.0};
  MathPt m2{(p2->x + p3->x) / 2.0, (p2->y + p3->y) / 2.0};
  // Each bisector runs through its edge's midpoint and that midpoint plus the edge turned a
  // quarter turn counter-clockwise, which is perpendicular to the edge.
  MathPt e1{m1.x - (p2->y - p1->y), m1.y + (p2->x - p1->x)};
  MathPt e2{m2.x - (p3->y - p2->y), m2.y + (p3->x - p2->x)};
  MathPt c;
  int ok = Math_LineIntersect(&m1, &e1, &m2, &e2, &c, nullptr, nullptr, nullptr);
  if (ok && centre) *centre = c;
  if (flag) *flag = ok;
  return ok;
}

int Math_CircleBy3Points(const MathPt* p1, const MathPt* p2, const MathPt* p3, MathPt* centre,
                         int* ccw) {
  int turn = Math_Orientation3(p1, p2, p3);
  // The orientation decides both collinearity and the ccw result; the circumcentre can still
  // refuse when the bisectors' determinant is below 0.00001.
  if (turn == 0) return 0;
  MathPt c;
  if (!Math_Circumcentre(p1, p2, p3, &c, nullptr)) return 0;
  if (centre) *centre = c;
  if (ccw) *ccw = turn > 0 ? 1 : 0;
  return 1;
}

int Math_ArcOrderCCW(MathPt* p1, MathPt* p2, MathPt* p3) {
  int turn = Math_Orientation3(p1, p2, p3);
  if (turn == 0) return kMathErrCollinear;
  // Swapping the two ends reverses the run, so a clockwise triple becomes counter-clockwise with
  // p2 still in the middle.
  if (turn < 0) std::swap(*p1, *p3);
  return 0;
}

double Math_SegmentParam(double x1, double y1, double x2, double y2, double px, double py) {
  double dx = x2 - x1, dy = y2 - y1;
  double t;
  // Measuring on the larger extent keeps the divisor as large as possible: a vertical segment uses
  // y, where dx would be 0.
  if (std::fabs(dx) >= std::fabs(dy)) {
    if (dx == 0.0) return 0.0;  // both points equal: no axis to measure on
    t = (px - x1) / dx;
  } else {
    t = (py - y1) / dy;
  }
  return std::isfinite(t) ? t : 0.0;
}

int Math_SegmentCross(double x1, double y1, double x2, double y2, double x3, double y3,
                      double x4, double y4, int* flag, double* x, double* y, double* t1,
                      double* t2) {
  double ax = x2 - x1, ay = y2 - y1;
  double bx = x4 - x3, by = y4 - y3;
  double det = ax * by - ay * bx;
  int ok = 0;
  double cx = 0.0, cy = 0.0, u1 = 0.0, u2 = 0.0;
  // This uses > where Math_LineIntersect uses >=, so a determinant of exactly 0.00001 counts as a
  // crossing there but not here.
  if (std::fabs(det) > kGeomTol) {
    double u = ((x3 - x1) * by - (y3 - y1) * bx) / det;
    cx = x1 + u * ax;
    cy = y1 + u * ay;
    if (std::isfinite(cx) && std::isfinite(cy)) {
      ok = 1;
      // The parameters are measured back from the crossing point rather than taken from u, so each
      // one uses its own segment's larger axis.
      u1 = Math_SegmentParam(x1, y1, x2, y2, cx, cy);
      u2 = Math_SegmentParam(x3, y3, x4, y4, cx, cy);
    } else {
      cx = cy = 0.0;
    }
  }
  if (flag) *flag = ok;
  if (x) *x = cx;
  if (y) *y = cy;
  if (t1) *t1 = u1;
  if (t2) *t2 = u2;
  return ok;
}

int Math_PointLineFoot(double px, double py, double x1, double y1, double x2, double y2,
                       double* foot_x, double* foot_y, double* distance) {
  double dx = x2 - x1, dy = y2 - y1;
  double d2 = dx * dx + dy * dy;
  double fx = x1, fy = y1;
  int line = 0;
  if (d2 > 0.0 && std::isfinite(d2)) {
    // The offset from the first point is projected onto the direction and divided by its squared
    // length. For (1, 1) on the line from (0,0) to (2,0), t is 0.5, the foot (1, 0) and the
    // distance 1.
    double t = ((px - x1) * dx + (py - y1) * dy) / d2;
    if (std::isfinite(t)) {
      fx = x1 + t * dx;
      fy = y1 + t * dy;
      line = 1;
    }
  }
  if (foot_x) *foot_x = fx;
  if (foot_y) *foot_y = fy;
  // The distance is written in both cases: to the foot, or to the single point when the two line
  // points are equal.
  if (distance) *distance = std::hypot(px - fx, py - fy);
  return line;
}
