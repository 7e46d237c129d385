// Arrowheads at the ends of an arc: each built on the tangent line at its
// end, and the arc's ends pulled back to where the arrowhead meets it.
#include <cmath>

#include "drawlib/geometry/curves.h"
#include "drawlib/render/arrow.h"

namespace {

constexpr double kArcTol = 0.00001;

// Unit tangent at p in the arc's direction of travel (ccw: +90 degrees from
// the radius).
MathPt Tangent(MathPt centre, MathPt p, int ccw) {
  double rx = p.x - centre.x, ry = p.y - centre.y;
  double r = std::hypot(rx, ry);
  if (!(r > 0)) return {1, 0};
  return ccw ? MathPt{-ry / r, rx / r} : MathPt{ry / r, -rx / r};
}

double Dist2(MathPt a, MathPt b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

// The arc end after the arrowhead: for the circle kinds the crossing with the
// arrowhead's circle on the arc's side, for kinds 10 and 11 the crossing with
// its back edge (slot 3 at the start, 7 at the end). `inward` is a point a
// little way into the arc from the end.
MathPt TrimEnd(int kind, double size, MathPt centre, double radius, MathPt end, MathPt inward,
               int back_slot) {
  if (kind == 2 || kind == 9) {
    MathPt pts[2];
    if (Math_CircleCircleCross(&centre, radius, &end, size / 2, pts))
      return Dist2(pts[0], inward) <= Dist2(pts[1], inward) ? pts[0] : pts[1];
    return end;
  }
  if (kind == 10 || kind == 11) {
    ArrowStroke stroke{};
    if (!Arrow_Slot(back_slot, &stroke) || stroke.kind != kStrokeLine) return end;
    MathPt a{stroke.x1, stroke.y1}, b{stroke.x2, stroke.y2};
    MathPt pts[2];
    double params[2], angles[2];
    if (Math_LineCircleCross(&a, &b, &centre, radius, pts, params, angles) == 0) return end;
    return params[0] >= -kArcTol && params[0] <= 1 + kArcTol ? pts[0] : pts[1];
  }
  return end;
}

double AngleAbout(MathPt c, MathPt p) { return std::atan2(p.y - c.y, p.x - c.x); }

}  // namespace

int Arrow_BuildOnArc(int end_code, int kind, double size, const MathPt* start,
                     const MathPt* middle, const MathPt* end, ArrowOnArc* out) {
  MathPt centre{0, 0};
  double radius = 0;
  if (!Math_Circle3PointsRadius(start, middle, end, &centre, &radius) || !(radius > kArcTol))
    return 0;
  int ccw = Math_Turn3(start, middle, end) > 0;
  MathPt ts = Tangent(centre, *start, ccw);
  MathPt te = Tangent(centre, *end, ccw);
  out->start_tip = *start;
  out->start_back = {start->x + ts.x * size, start->y + ts.y * size};
  out->end_tip = *end;
  out->end_back = {end->x - te.x * size, end->y - te.y * size};
  out->arc_start = *start;
  out->arc_end = *end;
  if (end_code == 1 || end_code == 3) {
    Arrow_Build(1, kind, size, &out->start_tip, &out->start_back);
    out->arc_start = TrimEnd(kind, size, centre, radius, *start, out->start_back, 3);
  }
  if (end_code == 2 || end_code == 3) {
    Arrow_Build(2, kind, size, &out->end_back, &out->end_tip);
    out->arc_end = TrimEnd(kind, size, centre, radius, *end, out->end_back, 7);
  }
  // The middle at the mean angle of the trimmed ends, along the arc's own
  // direction, so a trimmed arc never turns the other way round.
  double a0 = AngleAbout(centre, out->arc_start), a1 = AngleAbout(centre, out->arc_end);
  double sweep = ccw ? a1 - a0 : a0 - a1;
  while (sweep <= 0) sweep += 2 * M_PI;
  while (sweep > 2 * M_PI) sweep -= 2 * M_PI;
  double mid = ccw ? a0 + sweep / 2 : a0 - sweep / 2;
  out->arc_middle = {centre.x + radius * std::cos(mid), centre.y + radius * std::sin(mid)};
  return 1;
}
