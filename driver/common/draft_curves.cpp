/*
 * Cuts arcs, straight segments and Hermite cubics into straight chords and hands each one to a
 * DraftPieceFn together with the caller's user pointer. The arc and segment cutters reject tiny
 * steps and over-long runs before they loop, and they close with a final chord to the exact end
 * point so that rounding leaves no gap. Arc geometry comes from the three-point circle functions
 * of the geometry library.
 */
#include "driver/common/draft_curves.h"

#include <cmath>

#include "drawlib/geometry/curves.h"

namespace {
// Smallest step accepted, and the size below which a remainder counts as nothing.
constexpr double kTolerance = 0.00001;
// Most chords one arc or segment may produce.
constexpr double kMaxChords = 1e7;
double Distance(const MathPt& a, const MathPt& b) { return std::hypot(b.x - a.x, b.y - a.y); }
}  // namespace

double DraftRast_ArcLength(const MathPt* start, const MathPt* middle, const MathPt* end) {
  MathArc arc{};
  // Collinear points have no circle, so the straight distance stands in as the length.
  if (!Math_Arc3Points(start, middle, end, &arc)) return Distance(*start, *end);
  return arc.length;
}

int DraftRast_ArcDash(const MathPt* start, const MathPt* middle, const MathPt* end, double step, DraftPieceFn piece,
                      void* user) {
  // Written as a negated comparison so that a NaN step is refused as well.
  if (!(step > kTolerance)) return kDraftErrArcStep;
  MathPt centre{};
  double radius = 0;
  if (!Math_Circle3PointsRadius(start, middle, end, &centre, &radius)) {
    DraftSeg chord{*start, *end};
    piece(&chord, user);
    return 0;
  }
  const double length = DraftRast_ArcLength(start, middle, end);
  // Angle in radians per chord of length step along the arc.
  const double d_angle = step / radius;
  // A step too small for the arc to walk in reasonable time counts as none:
  // a huge radius must not turn one element into a hang.
  if (!(d_angle > 0) || !(length / step < kMaxChords)) return kDraftErrArcSweep;
  // Counter-clockwise when the middle lies left of start -> end.
  const int turn = Math_Turn3(start, middle, end);
  const double sign = turn > 0 ? 1 : -1;
  const double a0 = std::atan2(start->y - centre.y, start->x - centre.x);
  // Worked numbers: length 10, step 3 gives whole 3 and remainder 1, so count 4; length 9 gives
  // remainder 0 and count 3.
  double whole = std::floor(length / step);
  // A last chord of no length would write a point, not a line.
  const int count = static_cast<int>(length - whole * step < kTolerance ? whole : whole + 1);
  MathPt from = *start;
  // The loop makes count - 1 chords on the circle; the closing chord below goes to the exact end
  // point.
  for (int k = 1; k < count; ++k) {
    const double a = a0 + sign * d_angle * k;
    MathPt to{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
    DraftSeg chord{from, to};
    piece(&chord, user);
    from = to;
  }
  DraftSeg last{from, *end};
  piece(&last, user);
  return 0;
}

int DraftRast_SegmentSteps(const DraftSeg* segment, double step, DraftPieceFn piece, void* user) {
  if (!(step > kTolerance)) return kDraftErrSegmentStep;
  const double length = Distance(segment->p1, segment->p2);
  // Negated as well, so that an infinite length is refused.
  if (!(length / step < kMaxChords)) return kDraftErrSegmentStep;
  const double dx = length > 0 ? (segment->p2.x - segment->p1.x) / length : 0;
  const double dy = length > 0 ? (segment->p2.y - segment->p1.y) / length : 0;
  MathPt from = segment->p1;
  // Stopping short by the tolerance keeps a nearly-zero piece from coming before the closing one.
  // With length 10 and step 3, pieces end at 3, 6, 9 and then 10. A zero-length segment gives a
  // single piece from p1 to p2.
  for (double at = step; at < length - kTolerance; at += step) {
    MathPt to{segment->p1.x + dx * at, segment->p1.y + dy * at};
    DraftSeg p{from, to};
    piece(&p, user);
    from = to;
  }
  DraftSeg last{from, segment->p2};
  piece(&last, user);
  return 0;
}

void DraftRast_HermitePieces(const MathPt* start, double start_angle, const MathPt* end, double end_angle,
                             double start_length, double end_length, DraftPieceFn piece, void* user) {
  double cx[4], cy[4];
  // cx and cy receive the cubic's coefficients for t from 0 to 1, constant term first, which the
  // loop evaluates by Horner's rule.
  Math_CubicCoefXY(start->x, start->y, start_angle, end->x, end->y, end_angle, start_length, end_length, cx, cy);
  const double span = std::fmax(std::fabs(end->x - start->x), std::fabs(end->y - start->y));
  // Bounded so a hostile span cannot ask for billions of pieces.
  const double wanted = std::fmin(std::trunc(3 * span), 1e6);
  // A span of 2.5 gives trunc(7.5) = 7 pieces; a span under 1/3 still gives 1.
  const int n = wanted < 1 ? 1 : static_cast<int>(wanted);
  MathPt from = *start;
  for (int k = 1; k <= n; ++k) {
    const double t = static_cast<double>(k) / n;
    MathPt to{((cx[3] * t + cx[2]) * t + cx[1]) * t + cx[0], ((cy[3] * t + cy[2]) * t + cy[1]) * t + cy[0]};
    // A skipped piece leaves from in place, so the next emitted piece starts at the last point
    // handed on.
    if (std::fabs(to.x - from.x) < 0.001 && std::fabs(to.y - from.y) < 0.001) continue;
    DraftSeg p{from, to};
    piece(&p, user);
    from = to;
  }
}
