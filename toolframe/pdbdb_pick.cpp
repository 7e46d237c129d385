// Picking a snap point and converting points to and from survey coordinates.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "toolframe/dbcal_internal.h"
#include "toolframe/pdbdb.h"

namespace {

// What a picked element offers: the straight piece near the pick (lines,
// the polyline segment the pick circle meets) or an arc, by its two ends.
struct Segment {
  // The piece's two ends. For an arc these are its start and end, with straight false so the
  // crossing test skips it.
  double x1, y1, x2, y2;
  bool straight = true;
};

constexpr double kPi = 3.14159265358979323846;

using dbcal::Load;

// Squared distance, used where only comparisons are needed, so no square root is taken.
double Dist2(double ax, double ay, double bx, double by) {
  return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// Projects the point onto the segment and clamps the parameter to [0, 1], so a point beyond an end
// measures to that end; a zero-length segment measures to its first point. Example: segment
// (0,0)-(10,0) and point (15,3) give t = 1.5, clamped to 1, so the distance is sqrt(25 + 9) ≈
// 5.83.
double SegmentDistance(double px, double py, const Segment& s) {
  double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - s.x1) * dx + (py - s.y1) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::sqrt(Dist2(px, py, s.x1 + t * dx, s.y1 + t * dy));
}

// Distance to the arc from start through middle to end; collinear points
// are the straight piece between the ends.
double ArcDistance(double px, double py, const double a[6], Segment* ends) {
  *ends = {a[0], a[1], a[4], a[5], false};
  double sx = a[0], sy = a[1], mx = a[2], my = a[3], ex = a[4], ey = a[5];
  // d is zero for collinear points, which have no circumscribed circle; a tiny or non-finite d
  // falls back to the straight piece.
  double d = 2 * (sx * (my - ey) + mx * (ey - sy) + ex * (sy - my));
  if (!std::isfinite(d) || std::fabs(d) < 1e-12) return SegmentDistance(px, py, *ends);
  double s2 = sx * sx + sy * sy, m2 = mx * mx + my * my, e2 = ex * ex + ey * ey;
  // Circumcentre of the three points. Example: start (1,0), middle (0,1), end (-1,0) give d = 4,
  // centre (0,0) and r = 1.
  double cx = (s2 * (my - ey) + m2 * (ey - sy) + e2 * (sy - my)) / d;
  double cy = (s2 * (ex - mx) + m2 * (sx - ex) + e2 * (mx - sx)) / d;
  double r = std::hypot(sx - cx, sy - cy);
  // Maps an angle into [0, 2π).
  auto norm = [](double v) {
    v = std::fmod(v, 2 * kPi);
    return v < 0 ? v + 2 * kPi : v;
  };
  // Angles are taken relative to the start. When the middle comes before the end, the arc sweeps
  // counter-clockwise over [0, end]; otherwise it sweeps clockwise, covering 0 and [end, 2π).
  // Example: for the arc above, end is π, and a point at angle 3π/2 falls outside, so it measures
  // to the nearer end.
  double a0 = std::atan2(sy - cy, sx - cx);
  double mid = norm(std::atan2(my - cy, mx - cx) - a0);
  double end = norm(std::atan2(ey - cy, ex - cx) - a0);
  double at = norm(std::atan2(py - cy, px - cx) - a0);
  bool inside = mid <= end ? at <= end : (at == 0 || at >= end);
  // Inside the sweep the distance is to the circle itself; outside it, the distance is to the
  // nearer end.
  if (inside) return std::fabs(std::hypot(px - cx, py - cy) - r);
  return std::sqrt(std::min(Dist2(px, py, sx, sy), Dist2(px, py, ex, ey)));
}

// Whether the pick circle meets the element, and the piece it offers. Lines
// (2), texts by their base line (7), arrow lines (11) and arcs (3, 12) from
// the header; polylines (6) and leaders (10) walked to the first segment
// the circle meets. Groups, fills and other kinds offer nothing.
bool ElementSegment(DBCB* dbcb, int32_t element, double x, double y, double box, Segment* out) {
  // Seeks to the element, so the drawing's position moves to it.
  uint8_t h[kDbHeadSize];
  if (DB_SEEK(dbcb, element) || DB_HEAD(dbcb, h, nullptr)) return false;
  const double reach = std::fabs(box);
  auto doubles = [&](int at, int n, double* v) {
    for (int i = 0; i < n; ++i) v[i] = Load<double>(h, at + 8 * i);
  };
  double v[6];
  // The kind word is taken by its absolute value, so a negative kind is handled like the positive
  // one.
  const int kind = std::abs(static_cast<int>(Load<int16_t>(h, 0)));
  switch (kind) {
    case 2: case 7: case 11:
      // Header offsets of the first coordinate: 34 for lines, 18 for texts, 46 for arrow lines.
      // Arcs take six coordinates (start, middle, end) from offset 34 or 46.
      doubles(kind == 2 ? 34 : kind == 7 ? 18 : 46, 4, v);
      *out = {v[0], v[1], v[2], v[3], true};
      return SegmentDistance(x, y, *out) <= reach;
    case 3: case 12:
      doubles(kind == 3 ? 34 : 46, 6, v);
      return ArcDistance(x, y, v, out) <= reach;
    case 6:
    case 10: {
      int length = DB_DATALEN(dbcb);
      // The data must hold at least two points (32 bytes) and no more than 65535 bytes; any other
      // length offers nothing.
      if (length < 32 || length > 65535) return false;
      std::vector<double> points(length / 8);
      if (DB_READ_DATA(dbcb, points.data(), static_cast<int>(points.size() * 8))) return false;
      // Consecutive x,y pairs form the segments, and the first one within reach wins and stays in
      // *out.
      for (size_t i = 0; i + 3 < points.size(); i += 2) {
        *out = {points[i], points[i + 1], points[i + 2], points[i + 3], true};
        if (SegmentDistance(x, y, *out) <= reach) return true;
      }
      return false;
    }
    default:
      return false;
  }
}

// Intersects the two segments' lines, and near-parallel lines (|den| < 1e-12) give false. t and u
// are positions along a and b, allowed 0.00001 past either end. Example: (0,0)-(2,0) and
// (1,-1)-(1,1) give den = 4 and t = u = 0.5, so the crossing is at (1,0).
bool Crossing(const Segment& a, const Segment& b, double* x, double* y) {
  double d1x = a.x2 - a.x1, d1y = a.y2 - a.y1, d2x = b.x2 - b.x1, d2y = b.y2 - b.y1;
  double den = d1x * d2y - d1y * d2x;
  if (std::fabs(den) < 1e-12) return false;
  double t = ((b.x1 - a.x1) * d2y - (b.y1 - a.y1) * d2x) / den;
  double u = ((b.x1 - a.x1) * d1y - (b.y1 - a.y1) * d1x) / den;
  if (t < -0.00001 || t > 1.00001 || u < -0.00001 || u > 1.00001) return false;
  *x = a.x1 + t * d1x;
  *y = a.y1 + t * d1y;
  return true;
}

// On a tie the first end is chosen.
void NearEnd(const Segment& s, double x, double y, double* out_x, double* out_y) {
  bool first = Dist2(x, y, s.x1, s.y1) <= Dist2(x, y, s.x2, s.y2);
  *out_x = first ? s.x1 : s.x2;
  *out_y = first ? s.y1 : s.y2;
}

// A negative header-word read gives -1. Otherwise coordinate kind 2 uses system 6, and every other
// kind uses system 1.
int Convert(DBCB* dbcb, int coord_kind, double* x, double* y, bool to_real) {
  if (DB_GET_HEADWORD512(dbcb) < 0) return -1;
  int16_t system = coord_kind == 2 ? 6 : 1;
  return to_real ? DB_DRAFT_TO_REAL(dbcb, system, x, y) : DB_REAL_TO_DRAFT(dbcb, system, x, y);
}

}  // namespace

// Snaps to the crossing of the first two straight pieces the pick meets; failing that, it snaps to
// the nearer end of the first piece. The point stays as given when nothing is met, and 0 is
// returned in every case.
int VekDb_PickSnapPoint(DBCB* dbcb, double x, double y, double box, double* out_x, double* out_y,
                        int32_t* first, int32_t* second) {
  *out_x = x;
  *out_y = y;
  *first = *second = -1;
  // Collect the hits first: reading an element repositions the drawing.
  std::vector<int32_t> hits;
  // At most 100000 hits are collected.
  for (int32_t n = DB_SEARCH_AREA(dbcb, x, y, box); n >= 0 && hits.size() < 100000;
       n = DB_SEARCH_NEXT(dbcb)) {
    hits.push_back(n);
  }
  Segment segments[2];
  int found = 0;
  for (int32_t n : hits) {
    Segment s;
    if (!ElementSegment(dbcb, n, x, y, box, &s)) continue;  // groups, fills, others, misses
    segments[found] = s;
    (found == 0 ? *first : *second) = n;
    if (++found == 2) break;
  }
  if (found == 0) return 0;
  // Crossing writes the output point only when it succeeds, so a failed crossing leaves it for
  // NearEnd.
  if (found == 2 && segments[0].straight && segments[1].straight &&
      Crossing(segments[0], segments[1], out_x, out_y)) {
    return 0;
  }
  NearEnd(segments[0], x, y, out_x, out_y);
  return 0;
}

int VekDb_DraftToRealPoint(DBCB* dbcb, int coord_kind, double* x, double* y) {
  return Convert(dbcb, coord_kind, x, y, true);
}
int VekDb_RealToDraftPoint(DBCB* dbcb, int coord_kind, double* x, double* y) {
  return Convert(dbcb, coord_kind, x, y, false);
}

int VekDb_PickNearEnd(DBCB* dbcb, int32_t element, double x, double y, double aperture, double* out_x,
                      double* out_y) {
  // The search that found the element applied the aperture already.
  (void)aperture;
  if (out_x) *out_x = x;
  if (out_y) *out_y = y;
  uint8_t h[kDbHeadSize];
  // A null drawing or a failed read returns 0 with the output point left at the pick.
  if (!dbcb || DB_SEEK(dbcb, element) || DB_HEAD(dbcb, h, nullptr)) return 0;
  Segment ends{};
  const int kind = std::abs(static_cast<int>(Load<int16_t>(h, 0)));
  switch (kind) {
    case 2:
      // Lines take both ends from header offset 34, and texts from offset 18.
      ends = {Load<double>(h, 34), Load<double>(h, 42), Load<double>(h, 50), Load<double>(h, 58)};
      break;
    case 7:
    case 8:
      ends = {Load<double>(h, 18), Load<double>(h, 26), Load<double>(h, 34), Load<double>(h, 42)};
      break;
    case 6:
    case 10: {
      const int length = DB_DATALEN(dbcb);
      if (length < 32 || length > 65535) return 0;
      std::vector<double> points(length / 8);
      if (DB_READ_DATA(dbcb, points.data(), static_cast<int>(points.size() * 8))) return 0;
      // Index of the last complete x,y pair: five doubles (40 bytes) give 5 / 2 * 2 - 2 = 2, so an
      // odd trailing double is ignored.
      const size_t last = points.size() / 2 * 2 - 2;
      ends = {points[0], points[1], points[last], points[last + 1]};
      break;
    }
    default:
      return 0;
  }
  double nx = x, ny = y;
  NearEnd(ends, x, y, &nx, &ny);
  if (out_x) *out_x = nx;
  if (out_y) *out_y = ny;
  return 1;
}

int32_t VekDb_PickSnapEnd(DBCB* dbcb, double x, double y, double aperture, double* out_x, double* out_y,
                          int32_t* element) {
  if (out_x) *out_x = x;
  if (out_y) *out_y = y;
  int32_t found = dbcb ? DB_SEARCH_AREA(dbcb, x, y, aperture) : -1;
  // Only the first search hit is used. A result of 0 counts as no hit, so element 0 is never
  // snapped to.
  if (found <= 0) found = -1;
  else VekDb_PickNearEnd(dbcb, found, x, y, aperture, out_x, out_y);
  if (element) *element = found;
  return found;
}
