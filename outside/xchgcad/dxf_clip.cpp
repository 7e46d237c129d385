/*
 * Clips drawing primitives to an axis-aligned rectangle. Dxf_ClipPrims takes the primitives from
 * index `from` on and clips each one according to its kind. It then replaces that tail with the
 * results, so earlier primitives are untouched and order is kept. Lines and infinite lines go
 * through the parametric segment clipper. Polylines, leaders and curves that cross the border
 * become point lists split into runs that stay inside. Fills are flattened into polygons and cut
 * with Sutherland-Hodgman, which leaves their edges as straight segments. Any other kind is kept
 * or dropped by its anchor point.
 */
#include "outside/xchgcad/dxf_clip.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Flattening tolerance handed to Dxf_SampleCurve and Dxf_ArcPolyline, in drawing units.
constexpr double kTol = 0.01;

// Points on the border count as inside.
bool Inside(const DxfRect& r, DxfP2 p) { return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1; }

// Runs of a polyline inside the rectangle.
std::vector<std::vector<DxfP2>> ClipPolyline(const DxfRect& r, const std::vector<DxfP2>& pts) {
  std::vector<std::vector<DxfP2>> runs;
  std::vector<DxfP2> run;
  // Each segment is clipped on its own, and a run goes on only while the next clipped segment
  // starts exactly where the last one ended. With the box 0..10 and points (0,0), (20,0), (20,5),
  // the first segment becomes (0,0)-(10,0), the second lies outside, and one run results.
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    DxfP2 a, b;
    if (!Dxf_ClipSegment(r, pts[i], pts[i + 1], &a, &b)) {
      if (run.size() >= 2) runs.push_back(run);
      run.clear();
      continue;
    }
    // Exact equality: a segment that re-enters somewhere else starts a new run.
    if (!run.empty() && (run.back().x != a.x || run.back().y != a.y)) {
      if (run.size() >= 2) runs.push_back(run);
      run.clear();
    }
    if (run.empty()) run.push_back(a);
    run.push_back(b);
  }
  if (run.size() >= 2) runs.push_back(run);
  return runs;
}

// Sutherland-Hodgman against each edge of the rectangle.
std::vector<DxfP2> ClipPolygon(const DxfRect& r, std::vector<DxfP2> poly) {
  // Each pass keeps the part of the polygon on the inner side of one edge; an empty result ends
  // the passes early.
  for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
    auto in = [&](DxfP2 p) {
      switch (edge) {
        case 0: return p.x >= r.x0;
        case 1: return p.x <= r.x1;
        case 2: return p.y >= r.y0;
        default: return p.y <= r.y1;
      }
    };
    auto cut = [&](DxfP2 a, DxfP2 b) {
      // Called only when a and b lie on opposite sides of the edge, so the divisor is never zero.
      double t = edge == 0 ? (r.x0 - a.x) / (b.x - a.x)
                 : edge == 1 ? (r.x1 - a.x) / (b.x - a.x)
                 : edge == 2 ? (r.y0 - a.y) / (b.y - a.y)
                             : (r.y1 - a.y) / (b.y - a.y);
      return DxfP2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    };
    std::vector<DxfP2> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      // The modulo closes the polygon from its last point back to its first.
      DxfP2 a = poly[i], b = poly[(i + 1) % poly.size()];
      // Entering: the crossing point, then b. Staying inside: b alone. Leaving: the crossing point
      // alone. Staying outside: nothing.
      if (in(b)) {
        if (!in(a)) out.push_back(cut(a, b));
        out.push_back(b);
      } else if (in(a)) {
        out.push_back(cut(a, b));
      }
    }
    poly = std::move(out);
  }
  return poly;
}

std::vector<DxfP2> SegmentPolygon(const std::vector<DxfSeg>& segs) {
  std::vector<DxfP2> pts;
  for (const DxfSeg& s : segs) {
    std::vector<DxfP2> piece;
    // Kind 4 is a full circle, with centre v[0],v[1] and radius v[2]; kind 3 is an arc through
    // three points; any other kind is the straight edge from v[0],v[1] to v[2],v[3].
    if (s.kind == 4) {
      auto f = [&](double t) { return DxfP2{s.v[0] + s.v[2] * std::cos(2 * std::numbers::pi * t), s.v[1] + s.v[2] * std::sin(2 * std::numbers::pi * t)}; };
      piece = Dxf_SampleCurve(f, 0, 1, kTol);
    } else if (s.kind == 3) {
      piece = Dxf_ArcPolyline({s.v[0], s.v[1]}, {s.v[2], s.v[3]}, {s.v[4], s.v[5]}, kTol);
    } else {
      piece = {{s.v[0], s.v[1]}, {s.v[2], s.v[3]}};
    }
    // Each piece starts where the last one ended, so that shared point is dropped once.
    if (!pts.empty() && !piece.empty()) piece.erase(piece.begin());
    pts.insert(pts.end(), piece.begin(), piece.end());
  }
  // A polygon closes implicitly, so a repeated closing point is removed.
  if (pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y) pts.pop_back();
  return pts;
}

std::vector<DxfSeg> PolygonSegments(const std::vector<DxfP2>& poly) {
  std::vector<DxfSeg> segs;
  for (size_t i = 0; i < poly.size(); ++i) {
    DxfP2 a = poly[i], b = poly[(i + 1) % poly.size()];
    // Zero-length edges are skipped; every edge comes out as kind 2, a straight segment.
    if (a.x == b.x && a.y == b.y) continue;
    DxfSeg s;
    s.kind = 2, s.v[0] = a.x, s.v[1] = a.y, s.v[2] = b.x, s.v[3] = b.y;
    segs.push_back(s);
  }
  return segs;
}

// The polyline a curve primitive draws.
std::vector<DxfP2> CurvePoints(const DxfPrim& p) {
  if (p.kind == DxfPrimKind::kArc) return Dxf_ArcPolyline(p.pts[0], p.pts[1], p.pts[2], kTol);
  if (p.kind == DxfPrimKind::kCircle) {
    const DxfP2 c = p.pts[0];
    return Dxf_SampleCurve([&](double t) { return DxfP2{c.x + p.r * std::cos(2 * std::numbers::pi * t), c.y + p.r * std::sin(2 * std::numbers::pi * t)}; },
                           0, 1, kTol);
  }
  std::vector<DxfP2> pts;
  const DxfNodes& n = p.M().nodes;
  for (size_t i = 0; i + 1 < n.size(); ++i) {
    const DxfNode& a = n[i];
    const DxfNode& b = n[i + 1];
    // A cubic Bezier between neighbouring nodes. Its inner control points lie along each node's
    // angle at a third of the stored handle lengths.
    DxfBezier z{DxfP2{a.x, a.y}, DxfP2{a.x + std::cos(a.angle) * a.out / 3, a.y + std::sin(a.angle) * a.out / 3},
                DxfP2{b.x - std::cos(b.angle) * a.in / 3, b.y - std::sin(b.angle) * a.in / 3}, DxfP2{b.x, b.y}};
    std::vector<DxfP2> piece = Dxf_SampleCurve([&](double t) { return Dxf_BezierAt(z, t); }, 0, 1, kTol);
    if (!pts.empty()) piece.erase(piece.begin());
    pts.insert(pts.end(), piece.begin(), piece.end());
  }
  return pts;
}

}  // namespace

bool Dxf_ClipSegment(const DxfRect& r, DxfP2 a, DxfP2 b, DxfP2* ca, DxfP2* cb, double t_min, double t_max) {
  // Narrows the parameter interval t one axis at a time; the segment survives only while t0 <= t1.
  double t0 = t_min, t1 = t_max;
  const double d[2] = {b.x - a.x, b.y - a.y}, p[2] = {a.x, a.y}, lo[2] = {r.x0, r.y0}, hi[2] = {r.x1, r.y1};
  for (int k = 0; k < 2; ++k) {
    // A segment parallel to this axis is kept only when it lies within the rectangle's span on
    // that axis.
    if (std::fabs(d[k]) < 1e-300) {
      if (p[k] < lo[k] || p[k] > hi[k]) return false;
      continue;
    }
    // With the box 0..10, a=(-5,5), b=(15,5) and t bounds 0 and 1: ta=0.25 and tb=0.75, so the
    // segment is cut to (0,5)-(10,5).
    double ta = (lo[k] - p[k]) / d[k], tb = (hi[k] - p[k]) / d[k];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta), t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  *ca = {a.x + d[0] * t0, a.y + d[1] * t0};
  *cb = {a.x + d[0] * t1, a.y + d[1] * t1};
  return true;
}

std::vector<DxfP2> Dxf_ArcPolyline(DxfP2 s, DxfP2 m, DxfP2 e, double tol) {
  // Zero means the three points are collinear, and the arc falls back to the straight chord s-e.
  double d = 2 * (s.x * (m.y - e.y) + m.x * (e.y - s.y) + e.x * (s.y - m.y));
  if (std::fabs(d) < 1e-12) return {s, e};
  double ss = s.x * s.x + s.y * s.y, mm = m.x * m.x + m.y * m.y, ee = e.x * e.x + e.y * e.y;
  // The circumcentre of s, m and e.
  DxfP2 c{(ss * (m.y - e.y) + mm * (e.y - s.y) + ee * (s.y - m.y)) / d,
          (ss * (e.x - m.x) + mm * (s.x - e.x) + ee * (m.x - s.x)) / d};
  double r = std::hypot(s.x - c.x, s.y - c.y);
  double a0 = std::atan2(s.y - c.y, s.x - c.x), am = std::atan2(m.y - c.y, m.x - c.x), a1 = std::atan2(e.y - c.y, e.x - c.x);
  double sweep = Dxf_WrapAngle(a1 - a0);
  if (Dxf_WrapAngle(am - a0) > sweep) sweep -= 2 * std::numbers::pi;  // the middle says it turns clockwise
  return Dxf_SampleCurve([&](double t) { return DxfP2{c.x + r * std::cos(a0 + sweep * t), c.y + r * std::sin(a0 + sweep * t)}; },
                         0, 1, tol);
}

void Dxf_ClipPrims(std::vector<DxfPrim>* prims, size_t from, const DxfRect& r) {
  std::vector<DxfPrim> out;
  // Each inside run becomes a primitive of its own. Only the first run, and only if it still
  // starts at the original first point, stays a leader and keeps the arrow size; the other runs
  // become plain polylines.
  auto poly = [&](const DxfPrim& p, const std::vector<DxfP2>& pts, bool leader) {
    bool first = true;
    for (std::vector<DxfP2>& run : ClipPolyline(r, pts)) {
      DxfPrim q;
      const bool keeps_arrow = leader && first && run.front().x == pts.front().x && run.front().y == pts.front().y;
      q.kind = keeps_arrow ? DxfPrimKind::kLeader : DxfPrimKind::kPoly;
      q.st = p.st;
      q.pts = std::move(run);
      if (keeps_arrow) q.M().size = p.M().size;
      out.push_back(std::move(q));
      first = false;
    }
  };
  for (size_t i = from; i < prims->size(); ++i) {
    DxfPrim& p = (*prims)[i];
    switch (p.kind) {
      case DxfPrimKind::kLine: {
        DxfP2 a, b;
        // Lines with other than two points are dropped.
        if (p.pts.size() == 2 && Dxf_ClipSegment(r, p.pts[0], p.pts[1], &a, &b)) {
          p.pts = {a, b};
          out.push_back(std::move(p));
        }
        break;
      }
      case DxfPrimKind::kXline: {
        // The second point lies one direction vector away. When closed, t starts at 0, so the line
        // runs one way only; otherwise it runs both ways. The clipped result is a plain line.
        DxfP2 a, b, far{p.pts[0].x + p.M().dir.x, p.pts[0].y + p.M().dir.y};
        if (Dxf_ClipSegment(r, p.pts[0], far, &a, &b, p.closed ? 0 : -1e300, 1e300)) {
          DxfPrim q;
          q.kind = DxfPrimKind::kLine;
          q.st = p.st;
          q.pts = {a, b};
          out.push_back(std::move(q));
        }
        break;
      }
      case DxfPrimKind::kPoly:
      case DxfPrimKind::kLeader: {
        // A primitive wholly inside is kept unchanged, leader kind included.
        bool all_in = true;
        for (const DxfP2& q : p.pts) all_in = all_in && Inside(r, q);
        if (all_in) out.push_back(std::move(p));
        else poly(p, p.pts, p.kind == DxfPrimKind::kLeader);
        break;
      }
      case DxfPrimKind::kArc:
      case DxfPrimKind::kCircle:
      case DxfPrimKind::kSpline: {
        std::vector<DxfP2> pts = CurvePoints(p);
        bool all_in = true;
        // Tested on the flattened points; a curve wholly inside stays a curve, and one that
        // crosses the border is replaced by polyline pieces.
        for (const DxfP2& q : pts) all_in = all_in && Inside(r, q);
        if (all_in) out.push_back(std::move(p));
        else poly(p, pts, false);
        break;
      }
      case DxfPrimKind::kFill: {
        std::vector<DxfP2> outline = ClipPolygon(r, SegmentPolygon(p.M().outline));
        // A fill whose outline is cut to fewer than three points is dropped, and holes cut that
        // far are dropped too.
        if (outline.size() < 3) break;
        std::vector<std::vector<DxfSeg>> holes;
        for (const auto& h : p.M().holes) {
          std::vector<DxfP2> hole = ClipPolygon(r, SegmentPolygon(h));
          if (hole.size() >= 3) holes.push_back(PolygonSegments(hole));
        }
        p.M().outline = PolygonSegments(outline);
        p.M().holes = std::move(holes);
        out.push_back(std::move(p));
        break;
      }
      default:  // texts, points and marks: by their anchor
        // Anything without points is dropped.
        if (!p.pts.empty() && Inside(r, p.pts[0])) out.push_back(std::move(p));
        break;
    }
  }
  // Cuts the processed tail off, then appends the clipped results in their original order.
  prims->resize(from);
  for (DxfPrim& q : out) prims->push_back(std::move(q));
}
