/*
 * Turns each cut piece kind into a CutCurve parametrised over t in [0, 1], then evaluates it and
 * crosses it with boundary segments and circles. Cut_SetPiece must fill the CutCurve first;
 * Cut_PointAt, Cut_Evaluate and the crossing functions read only what it stored. Lines, arcs and
 * circles are crossed in closed form. Contour spans are rotated so that the segment lies on the x
 * axis, then their cubic is solved for y = 0. Clothoids are walked in steps and bisected where the
 * drawn curve changes side of the segment. Against a circle, contour spans and clothoids meet its
 * polygon, and the side index is folded into the circle parameter.
 */
#include "drawlib/cutgeometry/cut_geometry.h"

#include <cmath>

#include "drawlib/geometry/curves.h"
#include "toolframe/geometry/angles.h"

namespace {

// Tolerance for zero lengths, radii, discriminants and bisection intervals.
constexpr double kCutTol = 1e-5;
// Walk step in arc length between sampled drawn points.
constexpr double kClothoidStep = 0.3;
// A bisection midpoint this close to the segment's line counts as the crossing.
constexpr double kClothoidHit = 0.01;
// A span over 0.3 * 1e6 = 300000 widens the step so that the walk keeps at most this many steps.
constexpr double kClothoidMaxSteps = 1e6;  // a walk never takes longer than this

MathPt Lerp(const MathPt& a, const MathPt& b, double t) {
  return MathPt{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

// Horner form of c[0] + c[1] t + c[2] t^2 + c[3] t^3; CubicSlope is its derivative.
double Cubic(const double c[4], double t) { return ((c[3] * t + c[2]) * t + c[1]) * t + c[0]; }
double CubicSlope(const double c[4], double t) { return (3.0 * c[3] * t + 2.0 * c[2]) * t + c[1]; }

// Math_Clothoid is told to negate when SetClothoid flipped the arc lengths to negative.
int ClothoidFlags(const CutClothoidState& st) { return st.dir < 0.0 ? kClothoidNegate : 0; }

// Fills the clothoid state from the stored geometry. Everything afterwards is read from this
// state, so Cut_SetPiece must run before any clothoid evaluation.
void SetClothoid(CutCurve* cv, const CutClothoidGeom& g) {
  CutClothoidState& st = cv->clothoid;
  st = CutClothoidState{};
  st.data = g;
  st.a = g.a;
  st.turn = 1.0;
  // A negative radius sum means the curve turns the other way: A is negated and turn is -1, which
  // later flips tangent angles and radius signs.
  if (g.r1 + g.r2 < 0.0) {
    st.a = -g.a;
    st.turn = -1.0;
  }
  double a2 = st.a * st.a;
  // Arc length at a radius is A^2 / |R|, and a radius within 1e-5 is taken as arc length 0.
  // Example: A = 10 and R1 = 50 give l1 = 2.
  st.l1 = std::fabs(g.r1) <= kCutTol ? 0.0 : a2 / std::fabs(g.r1);
  st.l2 = std::fabs(g.r2) <= kCutTol ? 0.0 : a2 / std::fabs(g.r2);
  st.dir = 1.0;
  // This keeps l1 < l2. For example, R1 = 20 and R2 = 50 give l1 = 5 and l2 = 2, which become -5
  // and -2 with dir -1.
  if (st.l2 < st.l1) {
    st.l1 = -st.l1;
    st.l2 = -st.l2;
    st.dir = -1.0;
  }
  st.d1 = g.d1;
  st.dd = g.d2 - g.d1;
  st.start = MathPt{g.sx, g.sy};
  // A span within 1e-5, a non-finite span or an A within 1e-5 is treated as the straight line
  // between the stored drawn end points.
  st.straight = !(st.l2 - st.l1 > kCutTol) || !std::isfinite(st.l2 - st.l1) ||
                std::fabs(st.a) <= kCutTol;
  // Local end points of the unrotated clothoid; the drawing is placed relative to local_start.
  Math_Clothoid(st.a, ClothoidFlags(st), st.l1, &st.local_start.x, &st.local_start.y, nullptr);
  Math_Clothoid(st.a, ClothoidFlags(st), st.l2, &st.local_end.x, &st.local_end.y, nullptr);
  // Rotation from the local chord direction to the stored axis chord, brought up to [0, 2pi) by
  // adding 2pi.
  double rot = Math_VectorAngle(g.ex - g.sx, g.ey - g.sy) -
               Math_VectorAngle(st.local_end.x - st.local_start.x,
                                st.local_end.y - st.local_start.y);
  while (rot < 0.0) rot += kGeomTwoPi;
  st.rot_sin = std::sin(rot);
  st.rot_cos = std::cos(rot);
  // The parameter scale is the chord of the drawn (offset) end points, not the arc length.
  cv->length = std::hypot(g.oex - g.osx, g.oey - g.osy);
}

// Rotates the vector from local_start by the stored rotation and adds it to the axis start, so
// local_start lands on the start and the local chord takes the stored chord's direction.
MathPt Place(const CutClothoidState& st, double lx, double ly) {
  double vx = lx - st.local_start.x, vy = ly - st.local_start.y;
  return MathPt{st.start.x + vx * st.rot_cos - vy * st.rot_sin,
                st.start.y + vx * st.rot_sin + vy * st.rot_cos};
}

// Maps arc length to t: l1 gives 0 and l2 gives 1. A span within 1e-5 gives 0 rather than dividing
// by it.
double ClothoidParam(const CutClothoidState& st, double s) {
  double span = std::fabs(st.l2 - st.l1);
  return span > kCutTol ? (s - st.l1) / span : 0.0;
}

// Keeps a pair only when there is room and both parameters are in range. The count goes through n,
// so repeated calls fill the same buffer.
void AddCross(CutCross* out, int* n, int capacity, double tp, double to) {
  if (*n < capacity && Cut_ParamInRange(tp) && Cut_ParamInRange(to)) out[(*n)++] = CutCross{tp, to};
}

// At most one crossing: t1 is on p-q, t2 on a-b.
int CrossLineSegment(const MathPt& p, const MathPt& q, const MathPt* a, const MathPt* b,
                     CutCross* out, int capacity) {
  int flag = 0;
  double t1 = 0.0, t2 = 0.0;
  Math_SegmentCross(p.x, p.y, q.x, q.y, a->x, a->y, b->x, b->y, &flag, nullptr, nullptr, &t1,
                    &t2);
  int n = 0;
  if (flag) AddCross(out, &n, capacity, t1, t2);
  return n;
}

int ArcDirection(const CutCurve* cv) { return cv->radius < 0.0 ? -1 : 1; }

// Rotates the span's ends about a by the segment angle, so the segment lies on the x axis from a.
// The roots of y(t) = 0 are where the span meets its line, and x(t) / seg_len gives the segment
// parameter. For example, x = 4 on a segment of length 10 gives 0.4. The tangent lengths are the
// chord, as in Cut_SetPiece.
int CrossContourSegment(const CutCurve* cv, const MathPt* a, const MathPt* b, CutCross* out,
                        int capacity) {
  double seg_len = Math_PointDistance(a, b);
  // A zero-length or NaN segment has no direction and gives no crossing.
  if (!(seg_len > kCutTol)) return 0;
  double q = Math_Angle2Pi(b->x - a->x, b->y - a->y);
  const CutContourGeom& g = cv->contour;
  double sx = g.start.x, sy = g.start.y, ex = g.ex, ey = g.ey;
  Math_RotatePointAbout(a->x, a->y, &sx, &sy, q, 2);
  Math_RotatePointAbout(a->x, a->y, &ex, &ey, q, 2);
  double chord = std::hypot(g.ex - g.start.x, g.ey - g.start.y);
  double cx[4], cy[4];
  Math_CubicCoefXY(sx - a->x, sy - a->y, g.start.angle - q, ex - a->x, ey - a->y, g.eangle - q,
                   chord, chord, cx, cy);
  double roots[3];
  int count = Cut_CubicRoots(cy[3], cy[2], cy[1], cy[0], roots);
  int n = 0;
  for (int i = 0; i < count; ++i) AddCross(out, &n, capacity, roots[i], Cubic(cx, roots[i]) / seg_len);
  return n;
}

// Only equality of the Math_Turn3 results is used, to tell a change of side.
int Side(const MathPt* a, const MathPt* b, const MathPt& p) { return Math_Turn3(a, b, &p); }

MathPt Drawn(const CutCurve* cv, double s) {
  MathPt drawn;
  Cut_ClothoidAt(cv, s, nullptr, &drawn, nullptr, nullptr);
  return drawn;
}

// Halves [lo, hi] in arc length, keeping the half where the side differs from the side at lo. It
// records one crossing when the midpoint is within 0.01 of the line, using ClothoidParam for the
// piece and the foot on the segment for the other. It stops without a crossing once the interval
// is under 1e-5 or after 200 halvings.
void Bisect(const CutCurve* cv, const MathPt* a, const MathPt* b, double lo, double hi,
            CutCross* out, int* n, int capacity) {
  int side_lo = Side(a, b, Drawn(cv, lo));
  for (int guard = 0; guard < 200; ++guard) {
    double mid = (lo + hi) / 2.0;
    MathPt p = Drawn(cv, mid);
    if (Cut_LineDistance(a, b, &p) < kClothoidHit) {
      double fx, fy;
      Math_PointLineFoot(p.x, p.y, a->x, a->y, b->x, b->y, &fx, &fy, nullptr);
      AddCross(out, n, capacity, ClothoidParam(cv->clothoid, mid),
               Math_SegmentParam(a->x, a->y, b->x, b->y, fx, fy));
      return;
    }
    if (hi - lo < kCutTol) return;
    if (Side(a, b, p) != side_lo)
      hi = mid;
    else
      lo = mid;
  }
}

// The walk's arc lengths: s0, then s0 + k step below s1, then s1.
void WalkLengths(const CutClothoidState& st, std::vector<double>* s) {
  s->clear();
  const double s0 = st.l1, s1 = st.l2;
  double step = kClothoidStep;
  // Example: a span of 600000 would need 2e6 steps of 0.3, so the step becomes 0.6.
  if ((s1 - s0) / step > kClothoidMaxSteps) step = (s1 - s0) / kClothoidMaxSteps;
  s->push_back(s0);
  // Example: s0 = 2 and s1 = 3 give 2, 2.3, 2.6, 2.9, 3; at k = 4 the value 3.2 ends the loop. The
  // negated test also ends it for NaN.
  for (double k = 1.0;; k += 1.0) {
    double at = s0 + k * step;
    if (!(at < s1)) break;
    s->push_back(at);
  }
  s->push_back(s1);
}

// The walk over drawn points pts[i] at arc lengths s[i] (first and last the
// ends): both ends on different sides bisect the whole length, else the
// first step whose point changes side bisects the steps before and after.
int CrossWalk(const CutCurve* cv, const double* s, const MathPt* pts, size_t count, const MathPt* a,
              const MathPt* b, CutCross* out, int capacity) {
  // Needs count >= 2. At most one crossing comes from ends on different sides and at most two from
  // the inner split; if no point changes side, nothing is reported.
  int n = 0;
  const double s0 = s[0], s1 = s[count - 1];
  int side0 = Side(a, b, pts[0]);
  if (side0 != Side(a, b, pts[count - 1])) {
    Bisect(cv, a, b, s0, s1, out, &n, capacity);
    return n;
  }
  for (size_t k = 1; k + 1 < count; ++k) {
    if (Side(a, b, pts[k]) != side0) {
      Bisect(cv, a, b, s[k - 1], s[k], out, &n, capacity);
      Bisect(cv, a, b, s[k], s1, out, &n, capacity);
      break;
    }
  }
  return n;
}

int CrossClothoidSegment(const CutCurve* cv, const MathPt* a, const MathPt* b, CutCross* out,
                         int capacity) {
  const CutClothoidState& st = cv->clothoid;
  // A straight clothoid is crossed as the line between its drawn end points.
  if (st.straight) {
    MathPt p{st.data.osx, st.data.osy}, q{st.data.oex, st.data.oey};
    return CrossLineSegment(p, q, a, b, out, capacity);
  }
  if (!Math_PointsDiffer(a, b)) return 0;
  CutClothoidWalk walk;
  // Builds a fresh walk on every call; Cut_CrossSegmentWalked reuses one walk across segments.
  Cut_ClothoidWalk(cv, &walk);
  return CrossWalk(cv, walk.s.data(), walk.pts.data(), walk.s.size(), a, b, out, capacity);
}

// Side i runs from angle 2pi i / sides to 2pi (i + 1) / sides. A crossing at u along it maps to (i
// + u) / sides. For example, halfway along side 8 of 32 gives 0.265625. The loop stops once
// capacity is full.
int CrossPolygon(const CutCurve* cv, const MathPt* centre, double r, CutCross* out, int capacity) {
  int sides = Cut_CircleSides(r);
  int n = 0;
  for (int i = 0; i < sides && n < capacity; ++i) {
    double a0 = kGeomTwoPi * i / sides, a1 = kGeomTwoPi * (i + 1) / sides;
    MathPt p{centre->x + r * std::cos(a0), centre->y + r * std::sin(a0)};
    MathPt q{centre->x + r * std::cos(a1), centre->y + r * std::sin(a1)};
    CutCross found[3];
    int k = Cut_CrossSegment(cv, &p, &q, found);
    for (int j = 0; j < k && n < capacity; ++j)
      out[n++] = CutCross{found[j].t_piece, (i + found[j].t_other) / sides};
  }
  return n;
}

}  // namespace

// The 1e-10 slack keeps end-point crossings that rounding puts just outside 0 or 1.
bool Cut_ParamInRange(double t) { return -1e-10 < t && t < 1.0 + 1e-10; }

double Math_SweepAngleCCW(const MathPt* p0, const MathPt* p1, const MathPt* p2) {
  // Difference of the two direction angles; a negative one gets 2pi added.
  double a = Math_VectorAngle(p2->x - p0->x, p2->y - p0->y) -
             Math_VectorAngle(p1->x - p0->x, p1->y - p0->y);
  while (a < 0.0) a += kGeomTwoPi;
  return a;
}

double Cut_LineDistance(const MathPt* a, const MathPt* b, const MathPt* p) {
  double d = 0.0;
  Math_PointLineFoot(p->x, p->y, a->x, a->y, b->x, b->y, nullptr, nullptr, &d);
  return d;
}

// Measures the angle from the first angle in the direction of travel. For example, start 3pi/2,
// end pi/2 and direction +1 give a sweep of pi; angle 0 becomes 2pi and t = 0.5. A reversed
// direction measures from the end and returns 1 - t.
double Cut_AngleToParam(double angle, double start_angle, double end_angle, double direction) {
  double first = direction >= 0.0 ? start_angle : end_angle;
  double sweep = direction >= 0.0 ? end_angle - start_angle : start_angle - end_angle;
  if (sweep < 0.0) sweep += kGeomTwoPi;
  if (angle < first) angle += kGeomTwoPi;
  // A zero sweep has no parameter: its one point is the start.
  double t = sweep > 0.0 ? (angle - first) / sweep : 0.0;
  // Guards against a NaN or infinite input angle.
  if (!std::isfinite(t)) t = 0.0;
  return direction >= 0.0 ? t : 1.0 - t;
}

// Resets the whole curve first, so nothing from the previous piece survives into fields this kind
// does not set.
int Cut_SetPiece(CutCurve* cv, const CutPiece* piece) {
  *cv = CutCurve{};
  cv->kind = piece->kind;
  switch (piece->kind) {
    case kCutPiecePoint: {
      CutPointGeom g = CutPiece_Get<CutPointGeom>(piece);
      cv->p0 = MathPt{g.x, g.y};
      return 0;
    }
    case kCutPieceLine: {
      CutLineGeom g = CutPiece_Get<CutLineGeom>(piece);
      cv->p0 = MathPt{g.x1, g.y1};
      cv->d = MathPt{g.x2 - g.x1, g.y2 - g.y1};
      cv->length = std::hypot(cv->d.x, cv->d.y);
      return 0;
    }
    case kCutPieceArc: {
      CutArcGeom g = CutPiece_Get<CutArcGeom>(piece);
      MathPt s{g.sx, g.sy}, m{g.mx, g.my}, e{g.ex, g.ey};
      cv->p0 = s;
      MathArc arc;
      // The curve keeps p0 at the start point when the error is returned.
      if (!Math_Arc3Points(&s, &m, &e, &arc)) return kGeomErrDegenerate;
      cv->centre = arc.centre;
      cv->radius = arc.radius;
      cv->start_angle = Math_AngleOf(&arc.centre, &s);
      cv->end_angle = Math_AngleOf(&arc.centre, &e);
      // The sweep runs counter-clockwise for a positive radius and clockwise for a negative one,
      // in [0, 2pi).
      double sw = arc.radius > 0.0 ? cv->end_angle - cv->start_angle
                                   : cv->start_angle - cv->end_angle;
      if (sw < 0.0) sw += kGeomTwoPi;
      cv->sweep = sw;
      // Cut_PointAt rotates this start vector by t times the sweep.
      cv->start_vec = MathPt{s.x - arc.centre.x, s.y - arc.centre.y};
      cv->length = arc.length;
      return 0;
    }
    case kCutPieceCircle: {
      CutCircleGeom g = CutPiece_Get<CutCircleGeom>(piece);
      cv->centre = MathPt{g.cx, g.cy};
      cv->radius = std::fabs(g.r);
      cv->start_angle = 0.0;
      cv->end_angle = kGeomTwoPi;
      cv->sweep = kGeomTwoPi;
      cv->start_vec = MathPt{cv->radius, 0.0};
      // A circle starts at angle 0, the point (cx + r, cy), and goes once round.
      cv->p0 = MathPt{g.cx + cv->radius, g.cy};
      cv->length = kGeomTwoPi * cv->radius;
      return 0;
    }
    case kCutPieceContour: {
      CutContourGeom g = CutPiece_Get<CutContourGeom>(piece);
      cv->contour = g;
      double chord = std::hypot(g.ex - g.start.x, g.ey - g.start.y);
      // Both tangent lengths are the chord, here as in every crossing.
      Math_CubicCoefXY(g.start.x, g.start.y, g.start.angle, g.ex, g.ey, g.eangle, chord, chord,
                       cv->cx, cv->cy);
      cv->length = chord;
      return 0;
    }
    case kCutPieceClothoid:
      SetClothoid(cv, CutPiece_Get<CutClothoidGeom>(piece));
      return 0;
    // An unknown kind keeps its kind but fills nothing else.
    default:
      return kGeomErrDegenerate;
  }
}

// Off the straight case, the local point and tangent angle come from Math_Clothoid. The offset
// runs linearly from d1 at l1 to d1 + dd at l2; for example, d1 = 1, dd = 2 and s midway give d =
// 2. The drawn point moves d along the normal (-sin, cos) before Place.
void Cut_ClothoidAt(const CutCurve* cv, double s, MathPt* axis, MathPt* drawn, double* radius,
                    double* offset) {
  const CutClothoidState& st = cv->clothoid;
  // The radius is A^2 / |s|, and 0 near s = 0, where the radius would be unbounded.
  double rad = std::fabs(s) < kCutTol ? 0.0 : st.a * st.a / std::fabs(s);
  if (st.straight) {
    // The straight case always reports the start: its end points, |R1| and d1.
    double t = 0.0;  // a clothoid of no length is its start
    MathPt ax = MathPt{st.data.sx, st.data.sy};
    MathPt dr = MathPt{st.data.osx, st.data.osy};
    if (axis) *axis = Lerp(ax, MathPt{st.data.ex, st.data.ey}, t);
    if (drawn) *drawn = Lerp(dr, MathPt{st.data.oex, st.data.oey}, t);
    if (radius) *radius = std::fabs(st.data.r1);
    if (offset) *offset = st.d1;
    return;
  }
  double lx, ly, ang;
  Math_Clothoid(st.a, ClothoidFlags(st), s, &lx, &ly, &ang);
  ang *= st.turn;
  double d = st.d1 + (s - st.l1) / (st.l2 - st.l1) * st.dd;
  if (axis) *axis = Place(st, lx, ly);
  if (drawn) *drawn = Place(st, lx - d * std::sin(ang), ly + d * std::cos(ang));
  if (radius) *radius = rad;
  if (offset) *offset = d;
}

// An arc turns start_vec by t times the sweep, negatively for a clockwise arc. A point and unknown
// kinds return p0.
MathPt Cut_PointAt(const CutCurve* cv, double t) {
  switch (cv->kind) {
    case kCutPieceLine:
      return MathPt{cv->p0.x + t * cv->d.x, cv->p0.y + t * cv->d.y};
    case kCutPieceArc:
    case kCutPieceCircle: {
      double v = t * cv->sweep * (cv->radius < 0.0 ? -1.0 : 1.0);
      double c = std::cos(v), s = std::sin(v);
      return MathPt{cv->centre.x + cv->start_vec.x * c - cv->start_vec.y * s,
                    cv->centre.y + cv->start_vec.x * s + cv->start_vec.y * c};
    }
    case kCutPieceContour:
      return MathPt{Cubic(cv->cx, t), Cubic(cv->cy, t)};
    case kCutPieceClothoid: {
      const CutClothoidState& st = cv->clothoid;
      if (st.straight)
        return Lerp(MathPt{st.data.osx, st.data.osy}, MathPt{st.data.oex, st.data.oey}, t);
      MathPt p;
      // t maps linearly onto arc length, from l1 at 0 to l2 at 1.
      Cut_ClothoidAt(cv, st.l1 + t * (st.l2 - st.l1), nullptr, &p, nullptr, nullptr);
      return p;
    }
    default:
      return cv->p0;
  }
}

// Writes into the target at byte offsets. An arc slot k sits at 16 (k - 1). A contour record is x,
// y and tangent angle, at 0 for the start and 32 for the end. A clothoid puts axis x, y, radius
// and offset at 8 or 40, and the drawn pair at 72 or 88.
int Cut_Evaluate(const CutCurve* cv, CutPiece* target, int slot, double t) {
  MathPt p = Cut_PointAt(cv, t);
  switch (cv->kind) {
    case kCutPiecePoint:
      if (slot != 1) return kGeomErrArgument;
      CutPiece_PutDouble(target, 0, p.x);
      CutPiece_PutDouble(target, 8, p.y);
      return 0;
    case kCutPieceLine:
      if (slot != 1 && slot != 3) return kGeomErrArgument;
      CutPiece_PutDouble(target, slot == 1 ? 0 : 16, p.x);
      CutPiece_PutDouble(target, slot == 1 ? 8 : 24, p.y);
      return 0;
    case kCutPieceArc:
    case kCutPieceCircle:
      if (slot < 1 || slot > 3) return kGeomErrArgument;
      CutPiece_PutDouble(target, 16 * (slot - 1), p.x);
      CutPiece_PutDouble(target, 16 * (slot - 1) + 8, p.y);
      return 0;
    case kCutPieceContour: {
      if (slot != 1 && slot != 3) return kGeomErrArgument;
      size_t at = slot == 1 ? 0 : 32;
      // Tangent angle from the derivative of the span's cubic at t.
      double angle = Math_Angle2Pi(CubicSlope(cv->cx, t), CubicSlope(cv->cy, t));
      CutPiece_PutDouble(target, at, p.x);
      CutPiece_PutDouble(target, at + 8, p.y);
      CutPiece_PutDouble(target, at + 16, angle);
      return 0;
    }
    case kCutPieceClothoid: {
      if (slot != 1 && slot != 3) return kGeomErrArgument;
      const CutClothoidState& st = cv->clothoid;
      MathPt axis, drawn;
      double radius, offset;
      if (st.straight) {
        axis = Lerp(MathPt{st.data.sx, st.data.sy}, MathPt{st.data.ex, st.data.ey}, t);
        drawn = p;
        // In the straight case the radius is interpolated with its stored sign, not computed from
        // A.
        radius = st.data.r1 + t * (st.data.r2 - st.data.r1);
        offset = st.d1 + t * st.dd;
      } else {
        Cut_ClothoidAt(cv, st.l1 + t * (st.l2 - st.l1), &axis, &drawn, &radius, &offset);
        radius *= st.turn;  // the sign tells which way the curve turns
      }
      size_t part = slot == 1 ? 8 : 40, pair = slot == 1 ? 72 : 88;
      CutPiece_PutDouble(target, part, axis.x);
      CutPiece_PutDouble(target, part + 8, axis.y);
      CutPiece_PutDouble(target, part + 16, radius);
      CutPiece_PutDouble(target, part + 24, offset);
      CutPiece_PutDouble(target, pair, drawn.x);
      CutPiece_PutDouble(target, pair + 8, drawn.y);
      return 0;
    }
    default:
      return kGeomErrArgument;
  }
}

// Works from the raw piece, so no CutCurve is needed. A point and unknown kinds give 0.
double Cut_PieceLength(const CutPiece* piece) {
  switch (piece->kind) {
    case kCutPieceLine: {
      CutLineGeom g = CutPiece_Get<CutLineGeom>(piece);
      return std::hypot(g.x2 - g.x1, g.y2 - g.y1);
    }
    case kCutPieceArc: {
      CutArcGeom g = CutPiece_Get<CutArcGeom>(piece);
      MathPt s{g.sx, g.sy}, m{g.mx, g.my}, e{g.ex, g.ey};
      MathArc arc;
      return Math_Arc3Points(&s, &m, &e, &arc) ? arc.length : 0.0;
    }
    case kCutPieceCircle:
      return kGeomTwoPi * std::fabs(CutPiece_Get<CutCircleGeom>(piece).r);
    case kCutPieceContour: {
      CutContourGeom g = CutPiece_Get<CutContourGeom>(piece);
      return std::hypot(g.ex - g.start.x, g.ey - g.start.y);
    }
    case kCutPieceClothoid: {
      CutClothoidGeom g = CutPiece_Get<CutClothoidGeom>(piece);
      return std::hypot(g.oex - g.osx, g.oey - g.osy);
    }
    default:
      return 0.0;
  }
}

// Example: an unrotated rectangle at (0, 0) with w = 4 and h = 2 gives edge 2 from (0, 2) to (4,
// 2) and edge 4 from (4, 0) to (4, 2).
int Cut_RectEdge(int k, const CutRect* r, MathPt* from, MathPt* to) {
  double c = std::cos(r->angle), s = std::sin(r->angle);
  if (k == 1 || k == 2) {
    *from = MathPt{r->x - (k - 1) * r->h * s, r->y + (k - 1) * r->h * c};
    *to = MathPt{from->x + r->w * c, from->y + r->w * s};
    return 0;
  }
  if (k == 3 || k == 4) {
    *from = MathPt{r->x + (k - 3) * r->w * c, r->y + (k - 3) * r->w * s};
    *to = MathPt{from->x - r->h * s, from->y + r->h * c};
    return 0;
  }
  return kGeomErrArgument;
}

// Example: r = 10 gives floor(62.83 + 0.5) = 63 sides, and r = 3 gives 19, raised to 32. Zero,
// negative or NaN radii give 32.
int Cut_CircleSides(double r) {
  if (r > 500.0) return 256;
  if (!(r > 0.0)) return 32;
  double n = std::floor(kGeomTwoPi * r + 0.5);
  return n > 32.0 ? static_cast<int>(n) : 32;
}

// Example: a uniform scale of 2 maps (100, 100) to (200, 200), so length 5 becomes 10. A nonzero
// result from Mtx_ApplyPoint gives 0.
double Mtx_ScaleLength(const Mtx* m, double length) {
  double x0 = 0.0, y0 = 0.0, x1 = 100.0, y1 = 100.0;
  double plain = std::hypot(x1 - x0, y1 - y0);
  if (plain <= kCutTol) return 0.0;
  if (Mtx_ApplyPoint(m, &x0, &y0) != 0 || Mtx_ApplyPoint(m, &x1, &y1) != 0) return 0.0;
  return length * std::hypot(x1 - x0, y1 - y0) / plain;
}

// The base is checked before pow is called, so a non-positive base gives 0, except that a
// near-zero exponent gives 1 first.
double Cut_Pow(double x, double y) {
  if (x > kCutTol && std::fabs(y) > kCutTol) return std::pow(x, y);
  if (std::fabs(y) < kCutTol) return 1.0;
  return 0.0;
}

// Near-zero leading terms reduce the equation to a quadratic or linear one; a linear one with c
// near 0 has no root. The cubic is divided by a and shifted by p/3. The sign of disc then chooses
// one Cardano root, two roots with the second repeated, or three roots in trigonometric form.
// Example: t^3 - 6t^2 + 11t - 6 gives q = -1/3, r = 0 and disc < 0, so phi = pi/2, and the roots
// come out as 3, 1, 2, unsorted.
int Cut_CubicRoots(double a, double b, double c, double d, double roots[3]) {
  if (std::fabs(a) <= kCutTol) {
    if (std::fabs(b) <= kCutTol) {
      if (std::fabs(c) > kCutTol) {
        roots[0] = -d / c;
        return 1;
      }
      return 0;
    }
    double disc = c * c - 4.0 * b * d;
    if (std::fabs(disc) <= kCutTol) {
      // A quadratic double root is written twice and counted as 2.
      roots[0] = roots[1] = -c / (2.0 * b);
      return 2;
    }
    if (disc > kCutTol) {
      roots[0] = (std::sqrt(disc) - c) / (2.0 * b);
      roots[1] = (-c - std::sqrt(disc)) / (2.0 * b);
      return 2;
    }
    return 0;
  }
  double p = b / a;
  double q = (3.0 * c / a - p * p) / 9.0;
  double r = (27.0 * d / a + 2.0 * p * p * p - 9.0 * (c / a) * p) / 27.0;
  double disc = r * r + 4.0 * q * q * q;
  double shift = p / 3.0;
  if (disc > kCutTol) {
    double u = std::cbrt((std::sqrt(disc) - r) / 2.0);
    double v = std::cbrt((-r - std::sqrt(disc)) / 2.0);
    roots[0] = u + v - shift;
    return 1;
  }
  if (disc >= -kCutTol) {
    double w = std::cbrt(-r / 2.0);
    roots[0] = -shift + 2.0 * w;
    roots[1] = -shift - w;
    return 2;
  }
  double phi = std::fabs(r) < kCutTol ? kGeomPi / 2.0 : std::atan2(std::sqrt(-disc), -r);
  double m = 2.0 * std::sqrt(-q);
  for (int k = 0; k < 3; ++k) roots[k] = m * std::cos(phi / 3.0 + kGeomTwoPi * k / 3.0) - shift;
  return 3;
}

int Cut_CircleCircle(const MathPt* c1, double r1, const MathPt* c2, double r2, MathPt pts[2],
                     double angles1[2], double angles2[2]) {
  double dx = c2->x - c1->x, dy = c2->y - c1->y;
  double d = std::hypot(dx, dy);
  // Coincident centres, or a NaN or infinite centre distance, give no crossing.
  if (!(d > kCutTol) || !std::isfinite(d)) return 0;
  double a1 = std::fabs(r1), a2 = std::fabs(r2);
  int count;
  // Outer touching within 1e-5 gives one point at |r1| along the centre line, stored in both
  // slots.
  if (std::fabs(d - (a1 + a2)) <= kCutTol) {
    double dir = Math_AtanDxDy(dy, dx);
    pts[0] = pts[1] = MathPt{c1->x + a1 * std::cos(dir), c1->y + a1 * std::sin(dir)};
    count = 1;
  } else {
    if (!Math_CircleCircleCross(c1, a1, c2, a2, pts)) return 0;
    count = Math_PointsDiffer(&pts[0], &pts[1]) ? 2 : 1;
  }
  // Angles are written for both slots even when the count is 1.
  for (int i = 0; i < 2; ++i) {
    angles1[i] = Math_AngleOf(c1, &pts[i]);
    angles2[i] = Math_AngleOf(c2, &pts[i]);
  }
  return count;
}

// Output capacity per kind: 1 for a line, 2 for an arc or circle, 3 for a contour span, 2 for a
// clothoid. Arc points outside the sweep fall out through AddCross's range check.
int Cut_CrossSegment(const CutCurve* cv, const MathPt* a, const MathPt* b, CutCross out[3]) {
  switch (cv->kind) {
    case kCutPieceLine: {
      MathPt q{cv->p0.x + cv->d.x, cv->p0.y + cv->d.y};
      return CrossLineSegment(cv->p0, q, a, b, out, 1);
    }
    case kCutPieceArc:
    case kCutPieceCircle: {
      MathPt pts[2];
      double params[2], angles[2];
      if (Math_LineCircleCross(a, b, &cv->centre, std::fabs(cv->radius), pts, params, angles) != 2)
        return 0;  // a touching point does not cut
      int n = 0;
      for (int i = 0; i < 2; ++i)
        AddCross(out, &n, 2,
                 Cut_AngleToParam(angles[i], cv->start_angle, cv->end_angle, ArcDirection(cv)),
                 params[i]);
      return n;
    }
    case kCutPieceContour:
      return CrossContourSegment(cv, a, b, out, 3);
    case kCutPieceClothoid:
      return CrossClothoidSegment(cv, a, b, out, 2);
    default:
      return 0;
  }
}

// No output buffer, no capacity, or a radius that is not positive and finite gives 0. Circle
// parameters are angle / 2pi.
int Cut_CrossCircle(const CutCurve* cv, const MathPt* centre, double r, CutCross* out,
                    int capacity) {
  if (!out || capacity <= 0 || !(r > 0.0) || !std::isfinite(r)) return 0;
  switch (cv->kind) {
    case kCutPieceLine: {
      MathPt q{cv->p0.x + cv->d.x, cv->p0.y + cv->d.y};
      MathPt pts[2];
      double params[2], angles[2];
      if (Math_LineCircleCross(&cv->p0, &q, centre, r, pts, params, angles) != 2) return 0;
      int n = 0;
      for (int i = 0; i < 2; ++i) AddCross(out, &n, capacity, params[i], angles[i] / kGeomTwoPi);
      return n;
    }
    case kCutPieceArc:
    case kCutPieceCircle: {
      MathPt pts[2];
      double ang1[2], ang2[2];
      // Touching circles give 1, which is rejected here like no crossing.
      if (Cut_CircleCircle(&cv->centre, cv->radius, centre, r, pts, ang1, ang2) != 2) return 0;
      int n = 0;
      for (int i = 0; i < 2; ++i)
        AddCross(out, &n, capacity,
                 Cut_AngleToParam(ang1[i], cv->start_angle, cv->end_angle, ArcDirection(cv)),
                 ang2[i] / kGeomTwoPi);
      return n;
    }
    case kCutPieceContour:
    case kCutPieceClothoid:
      return CrossPolygon(cv, centre, r, out, capacity);
    default:
      return 0;
  }
}

// Clears the walk first, so a non-clothoid or straight piece leaves it empty. pts[i] is the drawn
// point at s[i].
void Cut_ClothoidWalk(const CutCurve* cv, CutClothoidWalk* walk) {
  walk->s.clear();
  walk->pts.clear();
  if (cv->kind != kCutPieceClothoid || cv->clothoid.straight) return;
  WalkLengths(cv->clothoid, &walk->s);
  walk->pts.reserve(walk->s.size());
  for (double at : walk->s) walk->pts.push_back(Drawn(cv, at));
}

int Cut_CrossSegmentWalked(const CutCurve* cv, const CutClothoidWalk* walk, const MathPt* a, const MathPt* b,
                           CutCross out[3]) {
  // Without a usable walk, the piece is crossed as Cut_CrossSegment would cross it. With one,
  // CrossWalk gives the same capacity-2 result without resampling.
  if (cv->kind != kCutPieceClothoid || cv->clothoid.straight || !walk || walk->s.size() < 2)
    return Cut_CrossSegment(cv, a, b, out);
  if (!Math_PointsDiffer(a, b)) return 0;
  return CrossWalk(cv, walk->s.data(), walk->pts.data(), walk->s.size(), a, b, out, 2);
}
