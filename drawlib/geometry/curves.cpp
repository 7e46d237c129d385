/*
 * Implements the plane geometry declared in curves.h. Math_Arc3Points builds a MathArc from
 * Math_Circumcentre and Math_AngleOf, and NotBelow lifts its end angle so the span from start to
 * end is the counter-clockwise sweep. Arc and segment crossings reduce the arc to its circle and
 * go through Math_LineCircleCross, which adds angles to the foot-based points of
 * Math_LineCircleCrossRaw. Math_ArcSegCross then maps those angles to fractions of the arc's
 * sweep. Math_Clothoid evaluates the Fresnel series of Math_FresnelXY and then mirrors or negates
 * the result.
 */
#include "drawlib/geometry/curves.h"

#include <cmath>
#include <utility>

namespace {

// Failure paths call this so that callers always read defined zeros rather than stale values.
void ZeroPair(MathPt pts[2], double a[2]) {
  pts[0] = pts[1] = MathPt{0.0, 0.0};
  a[0] = a[1] = 0.0;
}

// Raises the angle by 2pi until it is not below the reference (one step
// whatever its size).
double NotBelow(double angle, double ref) {
  if (angle >= ref) return angle;
  // For example, angle -0.5 and ref 1 give turns = ceil(1.5 / 2pi) = 1, so r is about 5.78.
  double turns = std::ceil((ref - angle) / kGeomTwoPi);
  double r = angle + turns * kGeomTwoPi;
  // Rounding in turns * 2pi can leave r just under ref, so one more turn is added in that case.
  return r < ref ? r + kGeomTwoPi : r;
}

}  // namespace

void Math_SwapDouble(double* a, double* b) { std::swap(*a, *b); }

double Math_AtanDxDy(double dy, double dx) {
  if (std::fabs(dx) <= kGeomTol) return dy >= 0.0 ? kGeomPi / 2.0 : -kGeomPi / 2.0;
  double a = std::atan(dy / dx);
  // For example, dx = -1 and dy = 1 give atan(-1) = -pi/4, and adding pi gives 3pi/4.
  if (dx < 0.0) a += dy >= 0.0 ? kGeomPi : -kGeomPi;
  return a;
}

double Math_AngleOf(const MathPt* from, const MathPt* to) {
  double a = Math_AtanDxDy(to->y - from->y, to->x - from->x);
  // NaN coordinates give a NaN angle, and that is mapped to 0.
  if (!std::isfinite(a)) return 0.0;
  if (a < 0.0) a += kGeomTwoPi;
  // A tiny negative angle plus 2pi can round to exactly 2pi, so it is folded back to 0.
  if (a >= kGeomTwoPi) a = 0.0;
  return a;
}

double Math_Angle2Pi(double dx, double dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return 0.0;
  double ax = std::fabs(dx), ay = std::fabs(dy);
  if (ax <= kGeomTol && ay <= kGeomTol) return 0.0;
  // The smaller over the larger keeps the quotient within [0, 1].
  double t = ax >= ay ? std::atan(ay / ax) : kGeomPi / 2.0 - std::atan(ax / ay);
  double a;
  // For example, dx = -1 and dy = -2: t = pi/2 - atan(0.5), about 1.107, which lands in the third
  // quadrant as pi + t, about 4.249.
  if (dx >= 0.0 && dy >= 0.0)
    a = t;
  else if (dx < 0.0 && dy >= 0.0)
    a = kGeomPi - t;
  else if (dx < 0.0)
    a = kGeomPi + t;
  else
    a = kGeomTwoPi - t;
  return a >= kGeomTwoPi ? 0.0 : a;
}

int Math_Turn3(const MathPt* p1, const MathPt* p2, const MathPt* p3) {
  // This is the z of the cross product of p1p2 and p1p3, and no tolerance is applied to its sign.
  double a = (p2->x - p1->x) * (p3->y - p1->y) - (p2->y - p1->y) * (p3->x - p1->x);
  return a > 0.0 ? 1 : a < 0.0 ? -1 : 0;
}

int Math_PointsDiffer(const MathPt* p, const MathPt* q) {
  return Math_PointDistance(p, q) > kGeomTol ? 1 : 0;
}

int Math_Circle3PointsRadius(const MathPt* p1, const MathPt* p2, const MathPt* p3,
                             MathPt* centre, double* radius) {
  MathPt c;
  // On failure the centre stays as given, and only the radius is zeroed.
  if (!Math_Circumcentre(p1, p2, p3, &c, nullptr)) {
    if (radius) *radius = 0.0;
    return 0;
  }
  if (centre) *centre = c;
  if (radius) *radius = Math_PointDistance(&c, p1);
  return 1;
}

int Math_Arc3Points(const MathPt* start, const MathPt* middle, const MathPt* end, MathArc* arc) {
  MathArc r{};
  if (!Math_Circumcentre(start, middle, end, &r.centre, nullptr)) {
    *arc = MathArc{};
    return 0;
  }
  r.radius = Math_PointDistance(&r.centre, start);
  r.start_angle = Math_AngleOf(&r.centre, start);
  r.end_angle = Math_AngleOf(&r.centre, end);
  // A clockwise run is stored with a negated radius and exchanged angles, so that start..end stays
  // counter-clockwise.
  if (Math_Turn3(start, middle, end) < 0) {
    r.radius = -r.radius;
    std::swap(r.start_angle, r.end_angle);
  }
  // For example, start 5.5 and end 0.5 become end 6.78, which makes the sweep 1.28 rather than
  // negative.
  r.end_angle = NotBelow(r.end_angle, r.start_angle);
  r.length = std::fabs(r.radius) * (r.end_angle - r.start_angle);
  *arc = r;
  return 1;
}

int Math_LineCircleCrossRaw(const MathPt* p1, const MathPt* p2, const MathPt* centre,
                            double radius, MathPt* foot, MathPt pts[2], double params[2]) {
  ZeroPair(pts, params);
  MathPt f{p1->x, p1->y};
  double dist = 0.0;
  int line = Math_PointLineFoot(centre->x, centre->y, p1->x, p1->y, p2->x, p2->y, &f.x, &f.y,
                                &dist);
  if (foot) *foot = f;
  if (!line) return 0;  // two equal points give no line to cross
  double diff = radius * radius - dist * dist;
  // The negated comparison also rejects a NaN diff.
  if (!(diff >= -kGeomTol)) return 0;
  // A near-tangent line gets offset 0, so both points are the foot.
  double h = diff > kGeomTol ? std::sqrt(diff) : 0.0;
  double dx = p2->x - p1->x, dy = p2->y - p1->y;
  double len = std::hypot(dx, dy);
  double ux = dx / len, uy = dy / len;
  // pts[0] lies ahead of the foot in the direction p1 to p2, and pts[1] lies behind it.
  pts[0] = MathPt{f.x + h * ux, f.y + h * uy};
  pts[1] = MathPt{f.x - h * ux, f.y - h * uy};
  for (int i = 0; i < 2; ++i)
    params[i] = Math_SegmentParam(p1->x, p1->y, p2->x, p2->y, pts[i].x, pts[i].y);
  return 1;
}

int Math_LineCircleCross(const MathPt* p1, const MathPt* p2, const MathPt* centre,
                         double radius, MathPt pts[2], double params[2], double angles[2]) {
  angles[0] = angles[1] = 0.0;
  if (!Math_LineCircleCrossRaw(p1, p2, centre, radius, nullptr, pts, params)) return 0;
  for (int i = 0; i < 2; ++i) angles[i] = Math_AngleOf(centre, &pts[i]);
  return Math_PointsDiffer(&pts[0], &pts[1]) ? 2 : 1;
}

int Math_SegArcCross(const MathPt* p1, const MathPt* p2, const MathPt* start,
                     const MathPt* middle, const MathPt* end, MathPt pts[2],
                     double params[2], double angles[2]) {
  MathArc arc;
  if (!Math_Arc3Points(start, middle, end, &arc)) {
    ZeroPair(pts, params);
    angles[0] = angles[1] = 0.0;
    return 0;
  }
  // The absolute radius is used because a clockwise arc stores a negative one.
  return Math_LineCircleCross(p1, p2, &arc.centre, std::fabs(arc.radius), pts, params, angles);
}

int Math_ArcSegCross(const MathPt* start, const MathPt* middle, const MathPt* end,
                     const MathPt* p1, const MathPt* p2, MathPt pts[2], double seg_params[2],
                     double arc_params[2]) {
  arc_params[0] = arc_params[1] = 0.0;
  MathArc arc;
  if (!Math_Arc3Points(start, middle, end, &arc)) {
    ZeroPair(pts, seg_params);
    return 0;
  }
  double angles[2];
  int count = Math_LineCircleCross(p1, p2, &arc.centre, std::fabs(arc.radius), pts, seg_params,
                                   angles);
  if (count == 0) return 0;
  double sweep = arc.end_angle - arc.start_angle;
  for (int i = 0; i < 2; ++i) {
    // For example, start 1, end 2 and a crossing at 1.25 give f = 0.25, or 0.75 for a clockwise
    // arc. Crossings outside the sweep give f above 1, and none are dropped.
    double f = sweep > 0.0 ? (NotBelow(angles[i], arc.start_angle) - arc.start_angle) / sweep
                           : 0.0;
    // A clockwise arc runs from its (exchanged) end angle back to its start.
    arc_params[i] = arc.radius < 0.0 ? 1.0 - f : f;
  }
  // The points and both parameter arrays are swapped together so that each slot still describes
  // the same crossing.
  if (arc_params[1] < arc_params[0]) {
    std::swap(pts[0], pts[1]);
    std::swap(seg_params[0], seg_params[1]);
    std::swap(arc_params[0], arc_params[1]);
  }
  return count;
}

int Math_CircleCircleCross(const MathPt* c1, double r1, const MathPt* c2, double r2,
                           MathPt pts[2]) {
  double dx = c2->x - c1->x, dy = c2->y - c1->y;
  double d = std::hypot(dx, dy);
  // Concentric centres and a NaN or infinite distance give no crossing.
  if (!(d > 0.0) || !std::isfinite(d)) return 0;
  if (r1 + r2 - d < kGeomTol || std::fabs(r1 - r2) - d > kGeomTol) return 0;
  // a is the distance from c1 to the chord's midpoint B. For example, c1 (0,0) r1 5 and c2 (8,0)
  // r2 5 give a = 4, h = 3 and points (4,3) and (4,-3).
  double a = (r1 * r1 - r2 * r2 + d * d) / (2.0 * d);
  // fabs keeps a slightly negative value from rounding near tangency out of sqrt.
  double h = std::sqrt(std::fabs(r1 * r1 - a * a));
  MathPt b{c1->x + a * dx / d, c1->y + a * dy / d};
  pts[0] = MathPt{b.x - h * dy / d, b.y + h * dx / d};
  pts[1] = MathPt{b.x + h * dy / d, b.y - h * dx / d};
  return 1;
}

void Math_CubicCoef(double p1, double p2, double c1, double c2, double len1, double len2,
                    double coef[4]) {
  // These coefficients give p(0) = p1, p(1) = p2, p'(0) = c1 len1 and p'(1) = c2 len2.
  coef[3] = c1 * len1 + c2 * len2 - 2.0 * (p2 - p1);
  coef[2] = 3.0 * (p2 - p1) - 2.0 * c1 * len1 - c2 * len2;
  coef[1] = c1 * len1;
  coef[0] = p1;
}

void Math_CubicCoefXY(double x1, double y1, double angle1, double x2, double y2,
                      double angle2, double len1, double len2, double cx[4], double cy[4]) {
  Math_CubicCoef(x1, x2, std::cos(angle1), std::cos(angle2), len1, len2, cx);
  Math_CubicCoef(y1, y2, std::sin(angle1), std::sin(angle2), len1, len2, cy);
}

void Math_FresnelXY(double tau, double a, double* x, double* y) {
  if (!(tau >= 0.0) || !std::isfinite(tau)) {
    *x = 0.0;
    *y = 0.0;
    return;
  }
  double t2 = tau * tau;
  double sx = 0.0, sy = 0.0;
  double power = 1.0;      // tau^2k
  double fact_even = 1.0;  // (2k)!
  double fact_odd = 1.0;   // (2k+1)!
  // The series uses at most ten terms. The factorials grow incrementally, for example (2k)! = 2,
  // 24 and (2k+1)! = 6, 120 for k = 1, 2.
  for (int k = 0; k < 10; ++k) {
    if (k > 0) {
      power *= t2;
      fact_even *= (2.0 * k - 1.0) * (2.0 * k);
      fact_odd *= (2.0 * k) * (2.0 * k + 1.0);
    }
    double sign = (k % 2) ? -1.0 : 1.0;
    double tx = power / (fact_even * (4.0 * k + 1.0));
    double ty = power / (fact_odd * (4.0 * k + 3.0));
    sx += sign * tx;
    sy += sign * ty;
    if (tx < 1e-14 && ty < 1e-14) break;
  }
  // Since sqrt(2 tau) = l / |A|, a small tau gives x near l and y near l^3 / (6 A^2).
  double root = std::sqrt(2.0 * tau);
  *x = a * root * sx;
  *y = a * tau * root * sy;
}

void Math_Clothoid(double a, int flags, double l, double* x, double* y, double* angle) {
  double px = 0.0, py = 0.0, ang = 0.0;
  if (std::fabs(l) > kGeomTol && std::fabs(a) > kGeomTol) {
    double q = l / a;
    // tau = l^2 / (2 A^2) is also the tangent angle at arc length l.
    double tau = q * q / 2.0;
    Math_FresnelXY(tau, std::fabs(a), &px, &py);
    ang = tau;
    if (a < 0.0) {
      // For a negative A the curve is mirrored across the line y = x.
      std::swap(px, py);
      ang = kGeomPi / 2.0 - tau;
    }
    if (flags & kClothoidNegate) {
      px = -px;
      py = -py;
      ang = -ang;
    }
  }
  // Any null output pointer is skipped.
  if (x) *x = px;
  if (y) *y = py;
  if (angle) *angle = ang;
}
