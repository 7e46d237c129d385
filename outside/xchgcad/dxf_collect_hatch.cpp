// HATCH into filled areas: boundary loops read as they come (counts only
// warned about), nested by containment, even depths outlines and odd depths
// their holes; the pattern kept for the writer to match against the suite's.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "outside/xchgcad/dxf_collect_internal.h"

namespace {

// Evaluates to 1309: the most segments one filled area's outline may have before the segments
// lambda in Hatch simplifies it.
constexpr size_t kMaxOutlineSegments = (65535 - 60) / 50;
// The same limit for each hole; a hole over it is simplified by the same loop as an outline.
constexpr size_t kMaxHoleSegments = 32767;

// A loop piece in the hatch's own plane: a line, or an arc (centre,
// radius, start angle, signed sweep), or a sampled curve.
struct Piece {
  // Sample treats any kind other than 2 as an arc built from c, r, a0 and sweep. Ellipse and
  // spline edges arrive already sampled, as chains of kind-2 pieces made by HatchReader::Polyline.
  int kind = 2;  // 2 line, 3 arc
  DxfP2 a, b;
  DxfP2 c;
  double r = 0, a0 = 0, sweep = 0;
};

// Pieces come from the reader. Hatch fills polygon, area, depth and parent afterwards; parent
// stays -1 for a loop that no other loop encloses.
struct Loop {
  std::vector<Piece> pieces;
  std::vector<DxfP2> polygon;  // for containment
  double area = 0;
  int depth = 0;
  int parent = -1;
};

// An even-odd ray test: each edge that straddles p.y and crosses to the right of p flips the
// result. j starts at the last vertex so that the closing edge is tested too; callers pass only
// polygons of three or more points.
bool Inside(DxfP2 p, const std::vector<DxfP2>& poly) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  }
  return in;
}

// Shoelace formula, made positive so that winding does not matter. For the square
// (0,0),(1,0),(1,1),(0,1) the terms sum to 2, giving area 1.
double Area(const std::vector<DxfP2>& poly) {
  double a = 0;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) a += poly[j].x * poly[i].y - poly[i].x * poly[j].y;
  return std::fabs(a) / 2;
}

// Walks the entity's tags once with the cursor t_; Read fills the public fields, which Hatch then
// reads.
class HatchReader {
 public:
  HatchReader(const DxfDocument& doc, const DxfEntity& e, double tol) : doc_(doc), t_(doc.Begin(e)), end_(doc.End(e)), tol_(tol) {}

  // A code of 1000 or more ends the walk like the entity's end, so every loop below also stops at
  // extended data.
  const DxfTag* Peek() const { return t_ < end_ && t_->code < 1000 ? t_ : nullptr; }
  bool At(int code) const { return Peek() && Peek()->code == code; }
  const DxfTag* Take() { return Peek() ? t_++ : nullptr; }

  std::vector<Loop> loops;
  int64_t declared = -1;
  int style = 0;
  bool solid = false, gradient = false;
  uint32_t gradient_rgb = 0;
  bool has_gradient_rgb = false;
  std::vector<std::pair<double, DxfP2>> lines;  // pattern lines: angle (degrees) and offset
  std::string name;
  bool count_mismatch = false;
  bool absurd_angle = false;  // an edge angle of more than a million turns: the hatch is refused

  void Read() {
    // Head: up to the loop count.
    while (Peek() && !At(91)) {
      const DxfTag* t = Take();
      if (t->code == 2) name = std::string(doc_.Text(*t));
      else if (t->code == 70) solid = t->integer == 1;
    }
    // Without a 91 tag, count is null and Read returns with declared -1 and no loops, so Hatch
    // emits nothing.
    const DxfTag* count = Take();
    if (!count) return;
    declared = count->integer;
    while (At(92)) ReadLoop();
    if (declared != static_cast<int64_t>(loops.size())) count_mismatch = true;
    // Tail: style, pattern, gradient.
    while (Peek()) {
      const DxfTag* t = Take();
      switch (t->code) {
        case 75: style = static_cast<int>(t->integer); break;
        // Each 53 opens a pattern line with a zero offset; 45 and 46 fill in the latest line, and
        // any that come before the first 53 are dropped.
        case 53: lines.push_back({t->number, {}}); break;
        case 45: if (!lines.empty()) lines.back().second.x = t->number; break;
        case 46: if (!lines.empty()) lines.back().second.y = t->number; break;
        case 450: gradient = t->integer != 0; break;
        case 421:
          // Only the first 421 after a nonzero 450 is kept, masked to its low 24 bits; a 421 seen
          // before the 450 is ignored.
          if (gradient && !has_gradient_rgb) gradient_rgb = static_cast<uint32_t>(t->integer & 0xFFFFFF), has_gradient_rgb = true;
          break;
        default: break;
      }
    }
  }

 private:
  // A missing group yields 0 and consumes nothing, so the groups after it are still read in order.
  double Num(int code) { return At(code) ? Take()->number : 0; }

  void ReadLoop() {
    Loop loop;
    const int flags = static_cast<int>(Take()->integer);
    // Bit 2 of the loop flags selects the vertex-and-bulge form; any other loop is read as typed
    // edges.
    if (flags & 2) {
      // A polyline loop: vertices with their bulges.
      while (Peek() && (At(72) || At(73) || At(93))) Take();
      struct V {
        DxfP2 p;
        double bulge = 0;
      };
      std::vector<V> v;
      // A 10 opens a vertex; a 20 or 42 that comes before any 10 is dropped.
      while (Peek() && (At(10) || At(20) || At(42))) {
        const DxfTag* t = Take();
        if (t->code == 10) v.push_back({{t->number, 0}, 0});
        else if (!v.empty() && t->code == 20) v.back().p.y = t->number;
        else if (!v.empty()) v.back().bulge = t->number;
      }
      // The modulo closes the loop from the last vertex back to the first. Consecutive identical
      // vertices are skipped, so a repeated closing vertex adds no piece: vertices A,B,C,A give
      // three pieces.
      for (size_t i = 0; i < v.size(); ++i) {
        const V& a = v[i];
        const V& b = v[(i + 1) % v.size()];
        if (a.p.x == b.p.x && a.p.y == b.p.y) continue;
        DxfArc arc;
        Piece pc;
        // A piece becomes an arc only when Dxf_BulgeArc yields one; otherwise it stays a straight
        // line between the same two points.
        if (Dxf_BulgeArc(a.p, b.p, a.bulge, &arc)) {
          pc.kind = 3, pc.c = arc.centre, pc.r = arc.radius, pc.a0 = arc.a0, pc.sweep = arc.sweep;
          pc.a = a.p, pc.b = b.p;
        } else {
          pc.a = a.p, pc.b = b.p;
        }
        loop.pieces.push_back(pc);
      }
    } else {
      if (At(93)) Take();
      while (At(72)) ReadEdge(&loop);
    }
    // Source boundary objects.
    if (At(97)) {
      // The count and the handles after it are consumed so that the next 92, or the tail, is
      // reached.
      Take();
      while (At(330)) Take();
    }
    loops.push_back(std::move(loop));
  }

  void Polyline(Loop* loop, const std::vector<DxfP2>& pts) {
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      Piece pc;
      pc.a = pts[i], pc.b = pts[i + 1];
      loop->pieces.push_back(pc);
    }
  }

  void ReadEdge(Loop* loop) {
    const int type = static_cast<int>(Take()->integer);
    if (type == 1) {
      DxfP2 a{Num(10), Num(20)}, b{Num(11), Num(21)};
      Piece pc;
      pc.a = a, pc.b = b;
      loop->pieces.push_back(pc);
    } else if (type == 2) {
      DxfP2 c{Num(10), Num(20)};
      double r = Num(40), s = Num(50), e = Num(51);
      // An edge without a 73 is counterclockwise.
      bool ccw = At(73) ? Take()->integer != 0 : true;
      double a0 = s * std::numbers::pi / 180, a1 = e * std::numbers::pi / 180;
      // Returning leaves this edge out of the loop, but absurd_angle makes Hatch refuse the whole
      // hatch.
      if (!Dxf_AngleUsable(a0) || !Dxf_AngleUsable(a1)) {
        absurd_angle = true;
        return;
      }
      if (!ccw) a0 = -a0, a1 = -a1;
      // Clockwise edges hold negated angles: their sweep runs the other way.
      double sweep = ccw ? Dxf_SweepCcw(a0, a1) : -Dxf_SweepCcw(a1, a0);
      // A span of a full turn or more, for example 0 to 360 degrees, is forced to a whole circle
      // in the edge's own direction.
      if (std::fabs(e - s) >= 360) sweep = ccw ? 2 * std::numbers::pi : -2 * std::numbers::pi;
      Piece pc;
      pc.kind = 3, pc.c = c, pc.r = r, pc.a0 = a0, pc.sweep = sweep;
      // Endpoints are stored so that segments can project a three-point arc without recomputing
      // them.
      pc.a = {c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
      pc.b = {c.x + r * std::cos(a0 + sweep), c.y + r * std::sin(a0 + sweep)};
      // An arc with zero or negative radius adds no piece.
      if (r > 0) loop->pieces.push_back(pc);
    } else if (type == 3) {
      DxfP2 c{Num(10), Num(20)}, major{Num(11), Num(21)};
      double ratio = Num(40), s = Num(50) * std::numbers::pi / 180, e = Num(51) * std::numbers::pi / 180;
      bool ccw = At(73) ? Take()->integer != 0 : true;
      // The minor axis is the major axis turned a quarter counterclockwise and scaled by ratio:
      // major (2,0) with ratio 0.5 gives (0,1).
      DxfP2 minor{-major.y * ratio, major.x * ratio};
      if (!Dxf_AngleUsable(s) || !Dxf_AngleUsable(e)) {
        absurd_angle = true;
        return;
      }
      if (!ccw) s = -s, e = -e;
      double sweep = ccw ? Dxf_SweepCcw(s, e) : -Dxf_SweepCcw(e, s);
      // Maps t in [0,1] onto the parametric angle along the sweep; the sampled points are chained
      // as line pieces.
      auto f = [&](double t) {
        double a = s + sweep * t;
        return DxfP2{c.x + major.x * std::cos(a) + minor.x * std::sin(a), c.y + major.y * std::cos(a) + minor.y * std::sin(a)};
      };
      Polyline(loop, Dxf_SampleCurve(f, 0, 1, tol_));
    } else if (type == 4) {
      int degree = 3;
      std::vector<double> knots, weights;
      std::vector<DxfP2> ctrl, fit;
      // Spline groups run until the next edge (72) or the next loop (92).
      while (Peek() && !At(72) && !At(92)) {
        if (At(97)) {
          // The fit-point count of a spline edge, or the loop's source count after its edges.
          const DxfTag* next = t_ + 1 < end_ ? t_ + 1 : nullptr;
          // A 97 followed by anything else ends the edge here and is left for ReadLoop.
          if (!next || !(next->code == 11 || next->code == 12 || next->code == 13 || next->code == 97)) break;
        }
        const DxfTag* t = Take();
        switch (t->code) {
          case 94: degree = static_cast<int>(t->integer); break;
          case 40: knots.push_back(t->number); break;
          case 42: weights.push_back(t->number); break;
          case 10: ctrl.push_back({t->number, 0}); break;
          case 20: if (!ctrl.empty()) ctrl.back().y = t->number; break;
          case 11: fit.push_back({t->number, 0}); break;
          case 21: if (!fit.empty()) fit.back().y = t->number; break;
          default: break;
        }
      }
      std::vector<DxfP2> pts;
      // Control points are preferred. Fit points are used only when there are no control points or
      // the B-spline conversion fails; fewer than two fit points add nothing.
      if (!ctrl.empty() && Dxf_BsplinePolyline(degree, knots, ctrl, weights, tol_, &pts)) {
        Polyline(loop, pts);
      } else if (fit.size() >= 2) {
        DxfNodes nodes = Dxf_FitNodes(fit, {}, {});
        std::vector<DxfBezier> spans;
        for (size_t i = 0; i + 1 < nodes.size(); ++i) {
          const DxfNode& a = nodes[i];
          const DxfNode& b = nodes[i + 1];
          DxfP2 p0{a.x, a.y}, p3{b.x, b.y};
          spans.push_back({p0, DxfP2{p0.x + std::cos(a.angle) * a.out / 3, p0.y + std::sin(a.angle) * a.out / 3},
                           DxfP2{p3.x - std::cos(b.angle) * a.in / 3, p3.y - std::sin(b.angle) * a.in / 3}, p3});
        }
        // Each sampled span drops its first point, which repeats the end of the span before it.
        std::vector<DxfP2> all{fit[0]};
        for (const DxfBezier& b : spans) {
          auto piece = Dxf_SampleCurve([&](double t) { return Dxf_BezierAt(b, t); }, 0, 1, tol_);
          all.insert(all.end(), piece.begin() + 1, piece.end());
        }
        Polyline(loop, all);
      }
    } else {
      // An unknown edge type: its groups up to the next edge are passed over.
      while (Peek() && !At(72) && !At(92) && !At(97)) Take();
    }
  }

  const DxfDocument& doc_;
  const DxfTag* t_;
  const DxfTag* end_;
  double tol_;
};

// Both forms include the end point, which Hatch drops when it builds polygons because the next
// piece starts there.
std::vector<DxfP2> Sample(const Piece& p, double tol) {
  if (p.kind == 2) return {p.a, p.b};
  auto f = [&](double t) { return DxfP2{p.c.x + p.r * std::cos(p.a0 + p.sweep * t), p.c.y + p.r * std::sin(p.a0 + p.sweep * t)}; };
  return Dxf_SampleCurve(f, 0, 1, tol);
}

}  // namespace

void DxfCollector::Hatch(const DxfEntity& e, const DxfMatrix& ocs, const DxfStyle2& st) {
  // Uses the length of the transform's x column; the floor keeps tol finite for a degenerate
  // transform. With scale 2, tol is 0.005 in the hatch plane.
  const double scale = std::max(1e-12, std::hypot(ocs.m[0][0], ocs.m[1][0]));
  const double tol = 0.01 / scale;
  HatchReader r(doc_, e, tol);
  r.Read();
  if (r.absurd_angle) return Refuse("HATCH", "edge angle");
  if (r.count_mismatch)
    Warn("a HATCH's loop count disagrees with its loops; the loops present are used");
  std::vector<Loop>& loops = r.loops;
  for (Loop& l : loops) {
    for (const Piece& p : l.pieces) {
      // Arcs use the looser of tol and 0.1% of the radius (r=100 gives 0.1); lines have r 0 and
      // keep tol.
      std::vector<DxfP2> s = Sample(p, std::max(tol, p.r * 1e-3));
      l.polygon.insert(l.polygon.end(), s.begin(), s.end() - 1);
    }
    // Loops of fewer than three points get area 0, so they never enclose another loop.
    l.area = l.polygon.size() >= 3 ? Area(l.polygon) : 0;
  }
  // Nesting: a loop's depth is the number of loops around it.
  for (size_t i = 0; i < loops.size(); ++i) {
    if (loops[i].polygon.size() < 2) continue;
    DxfP2 probe = loops[i].polygon[0];
    double best = -1;
    for (size_t j = 0; j < loops.size(); ++j) {
      // Only strictly larger loops can contain this one, so two loops of equal area never nest.
      if (i == j || loops[j].polygon.size() < 3 || loops[j].area <= loops[i].area) continue;
      if (!Inside(probe, loops[j].polygon)) continue;
      ++loops[i].depth;
      // Parent is the smallest container. With nested squares of areas 100, 25 and 4, the
      // innermost one gets depth 2 and the 25 loop as its parent.
      if (best < 0 || loops[j].area < best) best = loops[j].area, loops[i].parent = static_cast<int>(j);
    }
  }
  // Style 1 keeps depths 0 and 1, style 2 keeps only depth 0, and any other style is unlimited.
  const int max_depth = r.style == 1 ? 1 : r.style == 2 ? 0 : 1 << 30;
  // True when the x and y columns have equal length and are perpendicular, so circles stay
  // circles. A scale of 2 by 1 fails this, and its arcs are sampled as lines instead.
  const bool similar = std::fabs(std::hypot(ocs.m[0][0], ocs.m[1][0]) - std::hypot(ocs.m[0][1], ocs.m[1][1])) <= 1e-9 * scale &&
                       std::fabs(ocs.m[0][0] * ocs.m[0][1] + ocs.m[1][0] * ocs.m[1][1]) <= 1e-9 * scale * scale;
  auto segments = [&](const Loop& l, size_t limit) {
    std::vector<DxfSeg> segs;
    for (const Piece& p : l.pieces) {
      if (p.kind == 3 && similar) {
        DxfSeg s;
        // A near-full sweep becomes a kind-4 circle with a scaled radius; a shorter one becomes a
        // kind-3 arc through its start, midpoint and end.
        if (std::fabs(p.sweep) >= 2 * std::numbers::pi - 1e-9) {
          DxfP2 c = Dxf_Project(ocs, {p.c.x, p.c.y, 0});
          s.kind = 4, s.v[0] = c.x, s.v[1] = c.y, s.v[2] = p.r * scale;
        } else {
          DxfP2 a = Dxf_Project(ocs, {p.a.x, p.a.y, 0});
          double mid = p.a0 + p.sweep / 2;
          DxfP2 m = Dxf_Project(ocs, {p.c.x + p.r * std::cos(mid), p.c.y + p.r * std::sin(mid), 0});
          DxfP2 b = Dxf_Project(ocs, {p.b.x, p.b.y, 0});
          s.kind = 3, s.v[0] = a.x, s.v[1] = a.y, s.v[2] = m.x, s.v[3] = m.y, s.v[4] = b.x, s.v[5] = b.y;
        }
        segs.push_back(s);
        continue;
      }
      std::vector<DxfP2> pts = Sample(p, tol);
      for (size_t i = 0; i + 1 < pts.size(); ++i) {
        DxfP2 a = Dxf_Project(ocs, {pts[i].x, pts[i].y, 0}), b = Dxf_Project(ocs, {pts[i + 1].x, pts[i + 1].y, 0});
        DxfSeg s;
        s.kind = 2, s.v[0] = a.x, s.v[1] = a.y, s.v[2] = b.x, s.v[3] = b.y;
        segs.push_back(s);
      }
    }
    if (segs.size() <= limit) return segs;
    // Too many for a record: the outline simplified until it fits.
    std::vector<DxfP2> poly;
    for (const DxfP2& p : l.polygon) poly.push_back(Dxf_Project(ocs, {p.x, p.y, 0}));
    // Closing the polygon makes the segment count size minus one.
    poly.push_back(poly.front());
    // The tolerance doubles from 0.01 until the outline fits the limit, or past 1e9, where
    // whatever remains is taken.
    for (double t = 0.01; ; t *= 2) {
      std::vector<DxfP2> s = Dxf_Simplify(poly, t);
      if (s.size() - 1 <= limit || t > 1e9) {
        segs.clear();
        for (size_t i = 0; i + 1 < s.size(); ++i) {
          DxfSeg g;
          g.kind = 2, g.v[0] = s[i].x, g.v[1] = s[i].y, g.v[2] = s[i + 1].x, g.v[3] = s[i + 1].y;
          segs.push_back(g);
        }
        return segs;
      }
    }
  };
  // Fill colour and pattern.
  uint32_t rgb = st.true_color ? st.color : Dxf_AciRgb(static_cast<int>(st.color));
  // A gradient's first colour replaces the entity colour.
  if (r.gradient && r.has_gradient_rgb) rgb = r.gradient_rgb;
  int pattern = -1;
  int hatch_kind = 0;
  double hatch_angle = 45, hatch_pitch = 0;
  // Solid and gradient fills keep pattern -1 and hatch kind 0.
  if (!r.solid && !r.gradient) {
    pattern = 0;
    if (r.lines.empty()) {
      Warn("hatch pattern \"" + Utf8(r.name) + "\" has no definition lines; drawn as the 45 degree hatch");
      hatch_kind = 2;
    } else {
      // One pattern line gives kind 2 and several give kind 3; angle and pitch come from the first
      // line.
      hatch_kind = r.lines.size() == 1 ? 2 : 3;
      hatch_angle = r.lines[0].first;
      double a = hatch_angle * std::numbers::pi / 180;
      DxfP2 off = r.lines[0].second;
      // Pitch is the offset's component normal to the line direction, scaled to output: angle 0,
      // offset (0,3) and scale 2 give 6.
      hatch_pitch = std::fabs(-std::sin(a) * off.x + std::cos(a) * off.y) * scale;
    }
  }
  for (size_t i = 0; i < loops.size(); ++i) {
    const Loop& l = loops[i];
    // Only even depths within max_depth become fills; odd depths appear only as holes of their
    // parent.
    if (l.pieces.empty() || l.depth % 2 != 0 || l.depth > max_depth) continue;
    DxfPrim p;
    p.kind = DxfPrimKind::kFill;
    p.st = st;
    p.M().outline = segments(l, kMaxOutlineSegments);
    if (p.M().outline.empty()) continue;
    // Only direct children at the next depth become holes. Depth 2 gets its own fill, which style
    // 1 drops.
    if (l.depth + 1 <= max_depth)
      for (size_t j = 0; j < loops.size(); ++j)
        if (loops[j].parent == static_cast<int>(i) && loops[j].depth == l.depth + 1 && !loops[j].pieces.empty())
          p.M().holes.push_back(segments(loops[j], kMaxHoleSegments));
    p.M().fill_rgb = rgb;
    p.M().pattern = pattern;
    p.M().mark = hatch_kind;
    p.M().angle = hatch_angle;
    p.M().size = hatch_pitch;
    // A refused push ends the whole hatch; no later loop is emitted.
    if (!Push(std::move(p))) return;
  }
}
