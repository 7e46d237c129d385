// Element bounding boxes, kind by kind, from the records' fixed places.
#include "outside/dbserve/dbsv_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "maker/drawdb/records.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Grow {
  DbsvBox box;
  bool any = false;
  void point(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    if (!any) {
      box = {x, y, x, y};
      any = true;
      return;
    }
    box.x1 = std::min(box.x1, x);
    box.y1 = std::min(box.y1, y);
    box.x2 = std::max(box.x2, x);
    box.y2 = std::max(box.y2, y);
  }
  void circle(double cx, double cy, double r) {
    r = std::fabs(r);
    point(cx - r, cy - r);
    point(cx + r, cy + r);
  }
  // The arc through three points: its ends, and each axis extreme of the
  // circle that the sweep from start through middle to end passes.
  void arc(double sx, double sy, double mx, double my, double ex, double ey) {
    point(sx, sy);
    point(mx, my);
    point(ex, ey);
    double d = 2 * (sx * (my - ey) + mx * (ey - sy) + ex * (sy - my));
    if (!std::isfinite(d) || std::fabs(d) < 1e-12) return;  // collinear: the points are the box
    double s2 = sx * sx + sy * sy, m2 = mx * mx + my * my, e2 = ex * ex + ey * ey;
    double cx = (s2 * (my - ey) + m2 * (ey - sy) + e2 * (sy - my)) / d;
    double cy = (s2 * (ex - mx) + m2 * (sx - ex) + e2 * (mx - sx)) / d;
    double r = std::hypot(sx - cx, sy - cy);
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r)) return;
    auto norm = [](double a) {
      a = std::fmod(a, 2 * kPi);
      return a < 0 ? a + 2 * kPi : a;
    };
    double a0 = std::atan2(sy - cy, sx - cx);
    double sweepMid = norm(std::atan2(my - cy, mx - cx) - a0);
    double sweepEnd = norm(std::atan2(ey - cy, ex - cx) - a0);
    bool ccw = sweepMid <= sweepEnd;  // the middle lies on the counter-clockwise way
    for (int q = 0; q < 4; ++q) {
      double t = q * kPi / 2;
      double off = ccw ? norm(t - a0) : norm(a0 - t);
      double span = ccw ? sweepEnd : 2 * kPi - sweepEnd;
      if (off <= span) point(cx + r * std::cos(t), cy + r * std::sin(t));
    }
  }
};

// Points of `step` bytes from `at` to the record's end.
void pointList(Grow& g, const DrawDbBytes& r, size_t at, size_t step) {
  for (; at + 16 <= r.size(); at += step) {
    double x = 0, y = 0;
    DrawDb_RecF64(r, at, &x);
    DrawDb_RecF64(r, at + 8, &y);
    g.point(x, y);
  }
}

bool doubles(const DrawDbBytes& r, size_t at, size_t n, double* out) {
  for (size_t i = 0; i < n; ++i)
    if (!DrawDb_RecF64(r, at + 8 * i, &out[i])) return false;
  return true;
}

void addElement(const DrawDbDrawing& d, int32_t n, Grow& g, int depth);

// A filled area's boundary: its own segments, or the groups it names.
void fillBoundary(const DrawDbDrawing& d, const DrawDbBytes& r, Grow& g, int depth) {
  int16_t mode = 0;
  if (!DrawDb_RecI16(r, 10, &mode)) return;
  if (mode == 4) {
    for (size_t at = 60; at + 50 <= r.size(); at += 50) {
      int16_t kind = 0;
      double v[6];
      DrawDb_RecI16(r, at, &kind);
      doubles(r, at + 2, 6, v);
      if (kind == 2) {
        g.point(v[0], v[1]);
        g.point(v[2], v[3]);
      } else if (kind == 3) {
        g.arc(v[0], v[1], v[2], v[3], v[4], v[5]);
      } else if (kind == 4) {
        g.circle(v[0], v[1], v[2]);
      }
    }
  } else if (mode == -4 && depth < 2) {
    // The outline group holds the whole area; the holes lie inside it.
    int32_t group = 0;
    if (DrawDb_RecI32(r, 60, &group)) addElement(d, group, g, depth + 1);
  }
}

void addElement(const DrawDbDrawing& d, int32_t n, Grow& g, int depth) {
  if (n < 1 || n > DrawDb_ElementCount(d)) return;
  const DrawDbBytes* rp = DrawDb_Record(d, n);
  if (!rp) return;
  const DrawDbBytes& r = *rp;
  int16_t kw = 0;
  if (!DrawDb_RecI16(r, 0, &kw)) return;
  double v[6];
  switch (std::abs(static_cast<int>(kw))) {
    case 1: case 9:  // point, mark
      if (doubles(r, 8, 2, v)) g.point(v[0], v[1]);
      break;
    case 2:  // line
      if (doubles(r, 8, 4, v)) {
        g.point(v[0], v[1]);
        g.point(v[2], v[3]);
      }
      break;
    case 3:
      if (doubles(r, 8, 6, v)) g.arc(v[0], v[1], v[2], v[3], v[4], v[5]);
      break;
    case 4:
      if (doubles(r, 8, 3, v)) g.circle(v[0], v[1], v[2]);
      break;
    case 5:
      if (doubles(r, 10, 3, v)) g.circle(v[0], v[1], v[2]);
      break;
    case 6: case 10:  // face polyline, leader
      pointList(g, r, 10, 16);
      break;
    case 7:  // text: its base line's corners
      if (doubles(r, 8, 4, v)) {
        g.point(v[0], v[1]);
        g.point(v[2], v[3]);
      }
      break;
    case 8:  // circled text: its centre
      if (doubles(r, 8, 2, v)) g.point(v[0], v[1]);
      break;
    case 11:
      if (doubles(r, 10, 4, v)) {
        g.point(v[0], v[1]);
        g.point(v[2], v[3]);
      }
      break;
    case 12:
      if (doubles(r, 10, 6, v)) g.arc(v[0], v[1], v[2], v[3], v[4], v[5]);
      break;
    case 13:  // a group's box is its members' (only as a fill's outline)
      if (depth > 0 && depth < 4)
        for (size_t at = 60; at + 4 <= r.size(); at += 4) {
          int32_t m = 0;
          DrawDb_RecI32(r, at, &m);
          if (m != n) addElement(d, m, g, depth + 1);
        }
      break;
    case 15:  // spline: the points behind its fixed part
      pointList(g, r, 28, 16);
      break;
    case 16:
      fillBoundary(d, r, g, depth);
      break;
    case 17:  // spline nodes
      pointList(g, r, 8, 32);
      break;
    case 18:  // clothoid: start and end points
      if (doubles(r, 16, 2, v)) g.point(v[0], v[1]);
      if (doubles(r, 48, 2, v)) g.point(v[0], v[1]);
      break;
    case 19:  // symbol: its place
      if (doubles(r, 10, 2, v)) g.point(v[0], v[1]);
      break;
    default:
      break;
  }
}

}  // namespace

bool Dbsv_ElementBox(const DrawDbDrawing& d, int32_t n, DbsvBox* box) {
  Grow g;
  addElement(d, n, g, 0);
  if (!g.any) return false;
  *box = g.box;
  return true;
}
