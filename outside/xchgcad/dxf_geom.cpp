/*
 * Plane and affine geometry for turning DXF curves into drawable data: 3x4 matrices for
 * translation, scaling, Z rotation and the object coordinate system, angle wrapping and sweeps,
 * bulge and ellipse arcs, cubic Bézier spans from ellipses and non-rational B-splines, node lists
 * holding tangent angles and handle lengths, adaptive sampling and Douglas–Peucker simplification.
 * Dxf_BsplinePolyline evaluates rational or high-degree B-splines by de Boor and samples each knot
 * span with Dxf_SampleCurve. No function keeps state between calls.
 */
#include "outside/xchgcad/dxf_geom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {


DxfP2 Sub(DxfP2 a, DxfP2 b) { return {a.x - b.x, a.y - b.y}; }
DxfP2 Add(DxfP2 a, DxfP2 b) { return {a.x + b.x, a.y + b.y}; }
DxfP2 Mul(DxfP2 a, double k) { return {a.x * k, a.y * k}; }
double Len(DxfP2 a) { return std::hypot(a.x, a.y); }

DxfV3 Cross(DxfV3 a, DxfV3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
DxfV3 Unit(DxfV3 a) {
  double l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  // A zero or NaN length yields +Z, so a degenerate extrusion acts as the default normal.
  if (!(l > 0)) return {0, 0, 1};
  return {a.x / l, a.y / l, a.z / l};
}

// Distance of p from the segment a-b.
double SegmentDistance(DxfP2 p, DxfP2 a, DxfP2 b) {
  // Projects p onto a-b with t clamped to [0, 1]: p (1, 1), a (0, 0), b (2, 0) gives t 0.5, foot
  // (1, 0), distance 1. A zero-length segment measures from a.
  DxfP2 ab = Sub(b, a), ap = Sub(p, a);
  double l2 = ab.x * ab.x + ab.y * ab.y;
  double t = l2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / l2, 0.0, 1.0) : 0.0;
  return Len(Sub(p, Add(a, Mul(ab, t))));
}

double AngleDiff(double a, double b) {
  // Smallest difference around the circle, in [0, pi]: 0.1 and 2pi - 0.1 differ by 0.2.
  double d = std::fmod(std::fabs(a - b), 2 * std::numbers::pi);
  return d > std::numbers::pi ? 2 * std::numbers::pi - d : d;
}

}  // namespace

bool Dxf_AngleUsable(double radians) { return std::fabs(radians) <= 2 * std::numbers::pi * 1e6; }

double Dxf_WrapAngle(double radians) {
  double r = std::fmod(radians, 2 * std::numbers::pi);
  if (r < 0) r += 2 * std::numbers::pi;
  return r < 2 * std::numbers::pi ? r : 0;  // -1e-17 + 2pi rounds to 2pi
}

double Dxf_SweepCcw(double a0, double a1) {
  // Counter-clockwise sweep in (0, 2pi]: equal angles give a full 2pi; a0 350°, a1 10° gives
  // -340°, which fmod keeps and the last step lifts to 20°.
  double s = a1 - a0;
  if (s > 0 && s <= 2 * std::numbers::pi) return s;
  s = std::fmod(s, 2 * std::numbers::pi);
  return s > 0 ? s : s + 2 * std::numbers::pi;
}

DxfMatrix Dxf_Multiply(const DxfMatrix& a, const DxfMatrix& b) {
  // Product a·b, so the result applies b first; with an implicit last row 0 0 0 1, its translation
  // is a's translation plus a's linear part times b's.
  DxfMatrix r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      double s = j == 3 ? a.m[i][3] : 0;
      for (int k = 0; k < 3; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  }
  return r;
}

DxfMatrix Dxf_Translation(DxfV3 v) {
  DxfMatrix m;
  m.m[0][3] = v.x, m.m[1][3] = v.y, m.m[2][3] = v.z;
  return m;
}

DxfMatrix Dxf_Scaling(double sx, double sy, double sz) {
  DxfMatrix m;
  m.m[0][0] = sx, m.m[1][1] = sy, m.m[2][2] = sz;
  return m;
}

DxfMatrix Dxf_RotationZ(double r) {
  DxfMatrix m;
  m.m[0][0] = std::cos(r), m.m[0][1] = -std::sin(r);
  m.m[1][0] = std::sin(r), m.m[1][1] = std::cos(r);
  return m;
}

DxfMatrix Dxf_OcsMatrix(DxfV3 extrusion) {
  // Arbitrary axis rule: a normal within 1/64 of the Z axis in both x and y takes its X axis from
  // world Y × N, any other from world Z × N. The columns are the OCS axes in world terms, so
  // Dxf_Apply maps OCS points to world points.
  DxfV3 n = Unit(extrusion);
  DxfMatrix m;
  if (n.x == 0 && n.y == 0 && n.z == 1) return m;
  DxfV3 ax = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) ? Cross({0, 1, 0}, n) : Cross({0, 0, 1}, n);
  ax = Unit(ax);
  DxfV3 ay = Unit(Cross(n, ax));
  m.m[0][0] = ax.x, m.m[0][1] = ay.x, m.m[0][2] = n.x;
  m.m[1][0] = ax.y, m.m[1][1] = ay.y, m.m[1][2] = n.y;
  m.m[2][0] = ax.z, m.m[2][1] = ay.z, m.m[2][2] = n.z;
  return m;
}

DxfV3 Dxf_Apply(const DxfMatrix& m, DxfV3 p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

DxfV3 Dxf_ApplyVector(const DxfMatrix& m, DxfV3 v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

// Determinant of the XY part; negative means the transform mirrors within the plane.
double Dxf_Determinant2(const DxfMatrix& m) { return m.m[0][0] * m.m[1][1] - m.m[0][1] * m.m[1][0]; }

DxfArc Dxf_ArcOf(DxfP2 c, double r, double a0, double sweep) {
  DxfArc arc;
  arc.centre = c;
  arc.radius = r;
  arc.a0 = a0;
  arc.sweep = sweep;
  auto at = [&](double a) { return DxfP2{c.x + r * std::cos(a), c.y + r * std::sin(a)}; };
  arc.start = at(a0);
  arc.mid = at(a0 + sweep / 2);
  arc.end = at(a0 + sweep);
  return arc;
}

bool Dxf_BulgeArc(DxfP2 p1, DxfP2 p2, double bulge, DxfArc* arc) {
  // Bulge is tan(sweep / 4), positive counter-clockwise. p1 (0, 0), p2 (2, 0), bulge 1: sweep pi,
  // r 1, h 0, centre (1, 0), a0 pi, so the arc passes (1, -1). A zero chord or a near-zero or
  // non-finite bulge gives false.
  double chord = Len(Sub(p2, p1));
  if (!(chord > 1e-12) || !(std::fabs(bulge) > 1e-12) || !std::isfinite(bulge)) return false;
  double sweep = 4 * std::atan(bulge);
  double r = chord / (2 * std::sin(std::fabs(sweep) / 2));
  // Centre: from the chord's middle along its normal, on the bulge's side.
  DxfP2 mid = Mul(Add(p1, p2), 0.5);
  DxfP2 u = Mul(Sub(p2, p1), 1 / chord);
  DxfP2 nrm{-u.y, u.x};
  // Beyond a half turn (|bulge| > 1) the cosine is negative and the centre crosses to the other
  // side of the chord.
  double h = r * std::cos(sweep / 2);  // signed by sweep's half cosine
  double side = bulge > 0 ? 1 : -1;
  DxfP2 c = Add(mid, Mul(nrm, side * h));
  double a0 = std::atan2(p1.y - c.y, p1.x - c.x);
  *arc = Dxf_ArcOf(c, r, a0, sweep);
  // The exact input points replace the computed ends so rounding leaves no gap to neighbouring
  // segments.
  arc->start = p1;
  arc->end = p2;
  return true;
}

DxfP2 Dxf_BezierAt(const DxfBezier& b, double t) {
  double u = 1 - t;
  double k0 = u * u * u, k1 = 3 * u * u * t, k2 = 3 * u * t * t, k3 = t * t * t;
  return {k0 * b[0].x + k1 * b[1].x + k2 * b[2].x + k3 * b[3].x, k0 * b[0].y + k1 * b[1].y + k2 * b[2].y + k3 * b[3].y};
}

// Spans chained end to start stay in one list; a gap over 1e-9 or a tangent turn over 0.1 degree
// starts another. A span's start node holds three times each of its handle lengths, and each list
// holds at most max_nodes nodes.
std::vector<DxfNodes> Dxf_BezierNodes(const std::vector<DxfBezier>& spans, size_t max_nodes) {
  std::vector<DxfNodes> lists;
  DxfNodes cur;
  double prev_end_angle = 0;
  DxfP2 prev_end{};
  if (max_nodes < 2) max_nodes = 2;
  auto close = [&]() {
    if (cur.size() >= 2) lists.push_back(cur);
    cur.clear();
  };
  for (const DxfBezier& b : spans) {
    DxfP2 t0 = Sub(b[1], b[0]), t1 = Sub(b[3], b[2]);
    DxfP2 chord = Sub(b[3], b[0]);
    // A collapsed handle takes its direction from the next control point, then from the chord.
    if (Len(t0) < 1e-12) t0 = Len(Sub(b[2], b[0])) > 1e-12 ? Sub(b[2], b[0]) : chord;
    if (Len(t1) < 1e-12) t1 = Len(Sub(b[3], b[1])) > 1e-12 ? Sub(b[3], b[1]) : chord;
    if (Len(t0) < 1e-12 || Len(t1) < 1e-12) continue;  // a span that is one point
    double a0 = std::atan2(t0.y, t0.x), a1 = std::atan2(t1.y, t1.x);
    const bool joined = !cur.empty() && Len(Sub(prev_end, b[0])) < 1e-9;
    if (!cur.empty() && (!joined || AngleDiff(prev_end_angle, a0) > 0.1 * std::numbers::pi / 180)) {
      // A kink or a gap: the list ends at the previous end.
      close();
    }
    // A full list closes and the next restarts from its last node with zero lengths, so both share
    // that point; with max_nodes 2 each span forms its own list.
    if (cur.size() >= max_nodes) {
      DxfNode joint = cur.back();
      close();
      joint.out = joint.in = 0;
      cur.push_back(joint);
    }
    if (cur.empty()) cur.push_back({b[0].x, b[0].y, a0, 0, 0});
    cur.back().angle = a0;
    cur.back().out = static_cast<float>(3 * Len(Sub(b[1], b[0])));
    cur.back().in = static_cast<float>(3 * Len(Sub(b[3], b[2])));
    cur.push_back({b[3].x, b[3].y, a1, 0, 0});
    prev_end = b[3];
    prev_end_angle = a1;
  }
  close();
  return lists;
}

std::vector<DxfBezier> Dxf_EllipseSpans(DxfP2 c, DxfP2 a, DxfP2 b, double t0, double t1) {
  std::vector<DxfBezier> spans;
  double sweep = t1 - t0;
  if (!(sweep > 0) || !std::isfinite(sweep)) return spans;
  double size = std::max(Len(a), Len(b));
  // At least one span per eighth turn, so a full turn starts at 8. A 10000-unit axis estimates
  // 0.042 there, so n doubles to 16, estimating about 6.6e-4.
  int n = std::max(1, static_cast<int>(std::ceil(sweep / (std::numbers::pi / 4) - 1e-9)));
  // The cubic's error grows as the sixth power of the span: 2.7e-4 of the
  // radius for a quarter turn. Keep it under 0.005 drawing units.
  while (n < 4096 && size * 2.7e-4 * std::pow((sweep / n) / (std::numbers::pi / 2), 6) > 0.005) n *= 2;
  auto at = [&](double t) { return Add(c, Add(Mul(a, std::cos(t)), Mul(b, std::sin(t)))); };
  auto d = [&](double t) { return Add(Mul(a, -std::sin(t)), Mul(b, std::cos(t))); };
  double step = sweep / n;
  // The factor 4/3 tan(step / 4) along the derivative makes each cubic match the ellipse's ends
  // and tangents.
  double k = 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < n; ++i) {
    double s = t0 + step * i, e = (i + 1 == n) ? t1 : s + step;
    DxfP2 p0 = at(s), p3 = at(e);
    spans.push_back({p0, Add(p0, Mul(d(s), k)), Sub(p3, Mul(d(e), k)), p3});
  }
  return spans;
}

namespace {

// Validates knots for `n` points of degree p: n + p + 1 values, non-decreasing, finite.
bool ValidKnots(int p, const std::vector<double>& U, size_t n) {
  // Needs at least p + 1 points and a non-empty domain U[p] < U[n].
  if (p < 1 || n < static_cast<size_t>(p) + 1 || U.size() != n + p + 1) return false;
  for (size_t i = 0; i < U.size(); ++i) {
    if (!std::isfinite(U[i])) return false;
    if (i > 0 && U[i] < U[i - 1]) return false;
  }
  return U[n] > U[p];
}

// de Boor in span k (U[k] <= u <= U[k+1]) on homogeneous points (x, y, w).
std::array<double, 3> DeBoor(int p, const std::vector<double>& U, const std::vector<std::array<double, 3>>& P, int k,
                             double u) {
  // Degrees up to 3 use the fixed array, higher ones the vector. Within a level j runs downwards
  // so D(j - 1) still holds the previous level; a zero-width knot interval weighs 0. k must lie in
  // [p, n - 1].
  std::array<std::array<double, 3>, 4> d;
  std::vector<std::array<double, 3>> dv;
  if (p > 3) dv.resize(p + 1);
  auto D = [&](int j) -> std::array<double, 3>& { return p > 3 ? dv[j] : d[j]; };
  for (int j = 0; j <= p; ++j) D(j) = P[j + k - p];
  for (int r = 1; r <= p; ++r) {
    for (int j = p; j >= r; --j) {
      int i = j + k - p;
      double den = U[i + p - r + 1] - U[i];
      double a = den != 0 ? (u - U[i]) / den : 0;
      for (int c = 0; c < 3; ++c) D(j)[c] = (1 - a) * D(j - 1)[c] + a * D(j)[c];
    }
  }
  return D(p);
}

}  // namespace

bool Dxf_BsplineSpans(int p, const std::vector<double>& U, const std::vector<DxfP2>& ctrl,
                      std::vector<DxfBezier>* spans) {
  spans->clear();
  const size_t n = ctrl.size();
  // Each non-empty knot span becomes one cubic from its end points and end derivatives, which
  // reproduces a polynomial piece of degree up to 3 exactly.
  if (p < 1 || p > 3 || !ValidKnots(p, U, n)) return false;
  std::vector<std::array<double, 3>> P(n);
  for (size_t i = 0; i < n; ++i) P[i] = {ctrl[i].x, ctrl[i].y, 1};
  // Derivative control points: degree p-1 on U[1 .. end-1].
  std::vector<double> dU(U.begin() + 1, U.end() - 1);
  std::vector<std::array<double, 3>> dP(n - 1);
  for (size_t i = 0; i + 1 < n; ++i) {
    double den = U[i + p + 1] - U[i + 1];
    double f = den != 0 ? p / den : 0;
    dP[i] = {(P[i + 1][0] - P[i][0]) * f, (P[i + 1][1] - P[i][1]) * f, 1};
  }
  for (int k = p; k < static_cast<int>(n); ++k) {
    double a = U[k], b = U[k + 1];
    if (!(b > a)) continue;
    auto p0 = DeBoor(p, U, P, k, a), p3 = DeBoor(p, U, P, k, b);
    auto d0 = DeBoor(p - 1, dU, dP, k - 1, a), d3 = DeBoor(p - 1, dU, dP, k - 1, b);
    double h = (b - a) / 3;
    DxfP2 q0{p0[0], p0[1]}, q3{p3[0], p3[1]};
    spans->push_back({q0, DxfP2{q0.x + d0[0] * h, q0.y + d0[1] * h}, DxfP2{q3.x - d3[0] * h, q3.y - d3[1] * h}, q3});
  }
  return !spans->empty();
}

bool Dxf_BsplinePolyline(int p, const std::vector<double>& U, const std::vector<DxfP2>& ctrl,
                         const std::vector<double>& weights, double tol, std::vector<DxfP2>* out) {
  out->clear();
  const size_t n = ctrl.size();
  // A weight is used only when there is one per point and it is positive, otherwise 1; de Boor
  // runs on (x w, y w, w) and the result is divided by w.
  if (p < 1 || p > 25 || !ValidKnots(p, U, n)) return false;
  std::vector<std::array<double, 3>> P(n);
  for (size_t i = 0; i < n; ++i) {
    double w = weights.size() == n && weights[i] > 0 ? weights[i] : 1;
    P[i] = {ctrl[i].x * w, ctrl[i].y * w, w};
  }
  for (int k = p; k < static_cast<int>(n); ++k) {
    double a = U[k], b = U[k + 1];
    if (!(b > a)) continue;
    auto f = [&](double u) {
      auto h = DeBoor(p, U, P, k, u);
      return DxfP2{h[0] / h[2], h[1] / h[2]};
    };
    std::vector<DxfP2> piece = Dxf_SampleCurve(f, a, b, tol);
    // A later piece's first point repeats the previous end, so it is dropped.
    if (!out->empty() && !piece.empty()) piece.erase(piece.begin());
    out->insert(out->end(), piece.begin(), piece.end());
  }
  return out->size() >= 2;
}

DxfNodes Dxf_FitNodes(const std::vector<DxfP2>& pts, DxfP2 t_start, DxfP2 t_end) {
  DxfNodes nodes;
  std::vector<DxfP2> p;
  for (const DxfP2& q : pts)
    if (p.empty() || Len(Sub(q, p.back())) > 1e-12) p.push_back(q);
  if (p.size() < 2) return nodes;
  const size_t n = p.size();
  std::vector<double> d(n - 1);
  for (size_t i = 0; i + 1 < n; ++i) d[i] = Len(Sub(p[i + 1], p[i]));
  std::vector<DxfP2> dir(n);
  for (size_t i = 1; i + 1 < n; ++i) {
    DxfP2 a = Mul(Sub(p[i], p[i - 1]), 1 / d[i - 1]), b = Mul(Sub(p[i + 1], p[i]), 1 / d[i]);
    // Interior tangents blend the incoming and outgoing directions, each weighted by the other
    // segment's length: lengths 1 in and 3 out weigh the incoming direction 0.75. A reversal
    // cancelling to zero falls back to the outgoing direction.
    dir[i] = Add(Mul(a, d[i] / (d[i - 1] + d[i])), Mul(b, d[i - 1] / (d[i - 1] + d[i])));
    if (Len(dir[i]) < 1e-12) dir[i] = b;
  }
  dir[0] = Len(t_start) > 1e-12 ? t_start : Sub(p[1], p[0]);
  dir[n - 1] = Len(t_end) > 1e-12 ? t_end : Sub(p[n - 1], p[n - 2]);
  for (size_t i = 0; i < n; ++i) {
    DxfNode node{p[i].x, p[i].y, std::atan2(dir[i].y, dir[i].x), 0, 0};
    // Node i holds segment i's chord length as both handle lengths; the last node keeps zeros.
    if (i + 1 < n) node.out = node.in = static_cast<float>(d[i]);
    nodes.push_back(node);
  }
  return nodes;
}

std::vector<DxfP2> Dxf_SampleCurve(const std::function<DxfP2(double)>& f, double t0, double t1, double tol) {
  std::vector<DxfP2> out;
  out.push_back(f(t0));
  // Eight starting pieces, each halved while its middle and quarters stray
  // from the chord; never deeper than 2^12 pieces a start piece.
  std::function<void(double, DxfP2, double, DxfP2, int)> piece = [&](double a, DxfP2 pa, double b, DxfP2 pb, int depth) {
    double m = (a + b) / 2;
    DxfP2 pm = f(m);
    bool flat = SegmentDistance(pm, pa, pb) <= tol && SegmentDistance(f((a + m) / 2), pa, pb) <= tol &&
                SegmentDistance(f((m + b) / 2), pa, pb) <= tol;
    // The left half recurses first, so points come in parameter order; each piece adds only its
    // end, so f(t0) appears once, and at most 8 × 4096 segments result.
    if (flat || depth >= 12) {
      out.push_back(pb);
      return;
    }
    piece(a, pa, m, pm, depth + 1);
    piece(m, pm, b, pb, depth + 1);
  };
  const int start = 8;
  DxfP2 prev = out[0];
  for (int i = 0; i < start; ++i) {
    double a = t0 + (t1 - t0) * i / start, b = i + 1 == start ? t1 : t0 + (t1 - t0) * (i + 1) / start;
    DxfP2 pb = f(b);
    piece(a, prev, b, pb, 0);
    prev = pb;
  }
  return out;
}

std::vector<DxfP2> Dxf_Simplify(const std::vector<DxfP2>& pts, double tol) {
  if (pts.size() < 3) return pts;
  // Douglas–Peucker with an explicit stack: the ends stay, and a stretch's farthest interior point
  // stays when it lies beyond tol from that stretch's chord. For (0, 0), (1, 0.1), (2, 0), tol
  // 0.05 keeps the middle point and tol 0.2 drops it.
  std::vector<char> keep(pts.size(), 0);
  keep.front() = keep.back() = 1;
  std::vector<std::pair<size_t, size_t>> stack{{0, pts.size() - 1}};
  while (!stack.empty()) {
    auto [a, b] = stack.back();
    stack.pop_back();
    double worst = -1;
    size_t at = a;
    for (size_t i = a + 1; i < b; ++i) {
      double dist = SegmentDistance(pts[i], pts[a], pts[b]);
      if (dist > worst) worst = dist, at = i;
    }
    if (worst > tol) {
      keep[at] = 1;
      stack.push_back({a, at});
      stack.push_back({at, b});
    }
  }
  std::vector<DxfP2> out;
  for (size_t i = 0; i < pts.size(); ++i)
    if (keep[i]) out.push_back(pts[i]);
  return out;
}
