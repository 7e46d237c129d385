// Picking a snap point and converting points to and from survey coordinates.
#include <cmath>
#include <cstring>
#include <vector>

#include "toolframe/pdbdb.h"

namespace {

struct Segment {
  double x1, y1, x2, y2;
};

template <typename T>
T At(const uint8_t* bytes, int offset) {
  T v;
  std::memcpy(&v, bytes + offset, sizeof v);
  return v;
}

double Dist2(double ax, double ay, double bx, double by) {
  return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// The segment of an element nearest the pick point, for the element types
// that have end points: lines and texts from the header, polylines and
// leaders by the first and last point of their point lists.
bool ElementSegment(DBCB* dbcb, int32_t element, Segment* out, int16_t* type) {
  uint8_t h[kDbHeadSize];
  if (DB_SEEK(dbcb, element) || DB_HEAD(dbcb, h, nullptr)) return false;
  *type = At<int16_t>(h, 0);
  switch (*type) {
    case 2:
      *out = {At<double>(h, 34), At<double>(h, 42), At<double>(h, 50), At<double>(h, 58)};
      return true;
    case 7:
      *out = {At<double>(h, 18), At<double>(h, 26), At<double>(h, 34), At<double>(h, 42)};
      return true;
    case 6:
    case 10: {
      int length = DB_DATALEN(dbcb);
      if (length < 32 || length > 65535) return false;
      std::vector<double> points(length / 8);
      if (DB_READ_DATA(dbcb, points.data(), static_cast<int>(points.size() * 8))) return false;
      size_t n = points.size() / 2;
      if (n < 2) return false;
      *out = {points[0], points[1], points[2 * n - 2], points[2 * n - 1]};
      return true;
    }
    default:
      return false;
  }
}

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

void NearEnd(const Segment& s, double x, double y, double* out_x, double* out_y) {
  bool first = Dist2(x, y, s.x1, s.y1) <= Dist2(x, y, s.x2, s.y2);
  *out_x = first ? s.x1 : s.x2;
  *out_y = first ? s.y1 : s.y2;
}

int Convert(DBCB* dbcb, int coord_kind, double* x, double* y, bool to_real) {
  if (DB_GET_HEADWORD512(dbcb) < 0) return -1;
  int16_t system = coord_kind == 2 ? 6 : 1;
  return to_real ? DB_DRAFT_TO_REAL(dbcb, system, x, y) : DB_REAL_TO_DRAFT(dbcb, system, x, y);
}

}  // namespace

int VekDb_PickSnapPoint(DBCB* dbcb, double x, double y, double box, double* out_x, double* out_y,
                        int32_t* first, int32_t* second) {
  *out_x = x;
  *out_y = y;
  *first = *second = -1;
  // Collect the hits first: reading an element repositions the drawing.
  std::vector<int32_t> hits;
  for (int32_t n = DB_SEARCH_AREA(dbcb, x, y, box); n >= 0 && hits.size() < 100000;
       n = DB_SEARCH_NEXT(dbcb)) {
    hits.push_back(n);
  }
  Segment segments[2];
  int found = 0;
  for (int32_t n : hits) {
    Segment s;
    int16_t type = 0;
    if (!ElementSegment(dbcb, n, &s, &type)) continue;  // groups, fills, others
    segments[found] = s;
    (found == 0 ? *first : *second) = n;
    if (++found == 2) break;
  }
  if (found == 0) return 0;
  if (found == 2 && Crossing(segments[0], segments[1], out_x, out_y)) return 0;
  NearEnd(segments[0], x, y, out_x, out_y);
  return 0;
}

int VekDb_DraftToRealPoint(DBCB* dbcb, int coord_kind, double* x, double* y) {
  return Convert(dbcb, coord_kind, x, y, true);
}
int VekDb_RealToDraftPoint(DBCB* dbcb, int coord_kind, double* x, double* y) {
  return Convert(dbcb, coord_kind, x, y, false);
}
