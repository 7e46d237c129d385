// Splines (kind 17) and clothoids (kind 18), stepped into polylines at the
// sink's resolution.
#include <algorithm>
#include <cmath>
#include <vector>

#include "drawlib/geometry/curves.h"
#include "drawlib/render/drawers_internal.h"

namespace {

constexpr double kCurveTol = 0.00001;
// A curve is never cut into more pieces than this, however far it is zoomed:
// the points would outnumber any device's pixels.
constexpr double kMaxSteps = 200000;

double Cubic(const double c[4], double t) { return ((c[3] * t + c[2]) * t + c[1]) * t + c[0]; }

}  // namespace

void Render_Spline(const RecordFields& rec, PrimitiveSink& sink) {
  const int nodes = (rec.length() - 8) / 32;
  const double piece = sink.detail().spline_piece;
  std::vector<MathPt> pts;
  for (int i = 0; i + 1 < nodes; ++i) {
    int a = 8 + 32 * i, b = a + 32;
    double cx[4], cy[4];
    // The segment's tangent lengths are both kept with its first node.
    Math_CubicCoefXY(rec.F64(a), rec.F64(a + 8), rec.F64(a + 16), rec.F64(b), rec.F64(b + 8),
                     rec.F64(b + 16), rec.F32(a + 24), rec.F32(a + 28), cx, cy);
    // The segment's extent from a coarse sampling, so a loop whose ends meet
    // still gets its steps.
    double minx = cx[0], maxx = cx[0], miny = cy[0], maxy = cy[0];
    for (int k = 1; k <= 16; ++k) {
      double t = k / 16.0, x = Cubic(cx, t), y = Cubic(cy, t);
      minx = std::min(minx, x), maxx = std::max(maxx, x);
      miny = std::min(miny, y), maxy = std::max(maxy, y);
    }
    double steps = std::max(maxx - minx, maxy - miny) / piece;
    if (!std::isfinite(steps)) continue;
    int n = int(std::clamp(steps, 1.0, kMaxSteps));
    if (pts.empty()) pts.push_back({cx[0], cy[0]});
    for (int k = 1; k <= n; ++k) {
      double t = double(k) / n;
      pts.push_back({Cubic(cx, t), Cubic(cy, t)});
    }
  }
  if (pts.size() >= 2) sink.polyline(pts.data(), int(pts.size()), StrokeRole::kCurve);
}

// Fields: A, start x, y, radius, offset, end x, y, radius, offset.
void Render_Clothoid(const RecordFields& rec, PrimitiveSink& sink) {
  double a = rec.F64(8);
  MathPt p1 = rec.Pt(16), p2 = rec.Pt(48);
  double r1 = rec.F64(32), e1 = rec.F64(40), r2 = rec.F64(64), e2 = rec.F64(72);
  const MathPt chord_line[2] = {p1, p2};
  auto position = [a](double r) { return std::fabs(r) > kCurveTol ? a * a / std::fabs(r) : 0.0; };
  double l1 = position(r1), l2 = position(r2);
  int flags = 0;
  if (l2 < l1) {
    flags = kClothoidNegate;
    l1 = -l1;
    l2 = -l2;
  }
  if (r1 + r2 < 0) a = -a;
  double x1, y1, x2, y2, t;
  Math_Clothoid(a, flags, l1, &x1, &y1, &t);
  Math_Clothoid(a, flags, l2, &x2, &y2, &t);
  double local = std::hypot(x2 - x1, y2 - y1);
  double chord = std::hypot(p2.x - p1.x, p2.y - p1.y);
  // Equal positions have no local chord to fit: the line between the ends.
  if (!(local > kCurveTol) || !std::isfinite(local) || !std::isfinite(chord) || !(chord > kCurveTol)) {
    sink.polyline(chord_line, 2, StrokeRole::kCurve);
    return;
  }
  double f = chord / local;
  a *= f, l1 *= f, l2 *= f;
  Math_Clothoid(a, flags, l1, &x1, &y1, &t);
  Math_Clothoid(a, flags, l2, &x2, &y2, &t);
  double rot = std::atan2(p2.y - p1.y, p2.x - p1.x) - std::atan2(y2 - y1, x2 - x1);
  const double c = std::cos(rot), s = std::sin(rot);
  double span = l2 - l1;
  double steps = std::fabs(span) / sink.detail().clothoid_step;
  if (!std::isfinite(steps)) {
    sink.polyline(chord_line, 2, StrokeRole::kCurve);
    return;
  }
  const bool from_start = sink.detail().clothoid_from_start != 0;
  // From the start: whole steps that do not pass the end (a hair of
  // rounding is no step short).
  int n = from_start ? int(std::clamp(std::floor(steps + 1e-9), 0.0, kMaxSteps))
                     : int(std::clamp(std::ceil(steps), 1.0, kMaxSteps));
  const double step = std::copysign(sink.detail().clothoid_step, span);
  std::vector<MathPt> pts;
  pts.reserve(n + 1);
  for (int k = 0; k <= n; ++k) {
    double l = from_start ? l1 + step * k : l1 + span * k / n, x, y, angle;
    Math_Clothoid(a, flags, l, &x, &y, &angle);
    double dx = x - x1, dy = y - y1;
    MathPt p{p1.x + dx * c - dy * s, p1.y + dx * s + dy * c};
    // The offset lies to the left of the direction of travel.
    double e = !from_start ? e1 + (e2 - e1) * k / n : span != 0 ? e1 + (e2 - e1) * (l - l1) / span : e1;
    double dir = angle + rot;
    p.x -= e * std::sin(dir);
    p.y += e * std::cos(dir);
    pts.push_back(p);
  }
  sink.polyline(pts.data(), int(pts.size()), StrokeRole::kCurve);
}
