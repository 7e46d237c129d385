// Point marks (kind 9), symbols (kind 19) and line symbols (lines of a
// negative line kind), from the mark strokes and the symbol tables.
#include <algorithm>
#include <cmath>
#include <vector>

#include "drawlib/render/drawers_internal.h"

namespace {

// Both pointers are set only by Render_SetSymbolTables. While null, SymbolStrokes fails, so
// symbols fall back to circles and Render_LineSymbol returns false.
SymbTable* g_symbols = nullptr;
SymbTable* g_line_symbols = nullptr;

// The strokes of a symbol: its two header values and its strokes, or false.
bool SymbolStrokes(SymbTable* table, int number, double* first, double* second,
                   std::vector<SymbStroke>* out) {
  if (!table || !table->open) return false;
  // The count from Symb_Find bounds the reads. If Symb_NextStroke stops early, fewer strokes are
  // kept, yet true is still returned.
  int count = Symb_Find(table, number, 0, first, second);
  if (count <= 0) return false;
  SymbStroke stroke{};
  for (int i = 0; i < count && Symb_NextStroke(table, &stroke); ++i) out->push_back(stroke);
  return true;
}

// A symbol stroke placed: (x, y) -> origin + r R(angle) (x, y).
struct Placement {
  MathPt origin;
  double c, s, r;
  MathPt Map(double x, double y) const {
    return {origin.x + r * (x * c - y * s), origin.y + r * (x * s + y * c)};
  }
};

// The symbol's header offset (dx, dy) becomes the symbol's own origin, and mirror flips x about
// it. For a circle, only the centre is mapped; the radius x2 is scaled by r alone, and y2, x3 and
// y3 stay zero.
PlaneStroke Place(const SymbStroke& in, const Placement& at, double dx, double dy, int mirror) {
  double sign = mirror ? -1 : 1;
  auto map = [&](float x, float y) { return at.Map(sign * (x - dx), y - dy); };
  PlaneStroke out{};
  out.kind = in.kind;
  MathPt a = map(in.x1, in.y1), b = map(in.x2, in.y2), c = map(in.x3, in.y3);
  if (in.kind == kStrokeCircle) {
    out.x1 = a.x, out.y1 = a.y, out.x2 = in.x2 * at.r;
  } else {
    out.x1 = a.x, out.y1 = a.y, out.x2 = b.x, out.y2 = b.y, out.x3 = c.x, out.y3 = c.y;
  }
  return out;
}

// This is the signed distance of p along the unit vector u from start: 0 at start and the line's
// length at its end.
double Along(MathPt p, MathPt start, MathPt u) { return (p.x - start.x) * u.x + (p.y - start.y) * u.y; }

// The point where the segment a-b meets the band's border at parameter t.
MathPt CutAt(MathPt a, MathPt b, double ta, double tb, double t) {
  // Linear interpolation between a and b. For example, ta -2, tb 6 and t 0 give k 0.25.
  // MonDraw_LSymClipLine calls it only when one end is inside, so ta and tb differ.
  double k = (t - ta) / (tb - ta);
  return {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k};
}

// An arc stroke of the circle (c, r) from angle a0 counter-clockwise to a1.
PlaneStroke ArcOf(MathPt c, double r, double a0, double a1) {
  // The middle point sits at the mean angle, so a1 > a0 gives the counter-clockwise arc from a0 to
  // a1.
  const double am = (a0 + a1) / 2;
  return {kStrokeArc, c.x + r * std::cos(a0), c.y + r * std::sin(a0), c.x + r * std::cos(am),
          c.y + r * std::sin(am), c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
}

}  // namespace

int MonDraw_LSymClipCircle(const PlaneStroke* circle, const MathPt* start, const MathPt* end, PlaneStroke out[2]) {
  if (!circle || !start || !end || !out || circle->kind != kStrokeCircle) return 0;
  const double length = std::hypot(end->x - start->x, end->y - start->y);
  const double r = std::fabs(circle->x2);
  // A zero-length line or a non-finite radius yields no piece.
  if (!(length > 0) || !std::isfinite(r)) return 0;
  const MathPt u{(end->x - start->x) / length, (end->y - start->y) / length};
  const MathPt c{circle->x1, circle->y1};
  const double tc = Along(c, *start, u);
  // tc is the centre's position along the line. A circle wholly beyond one end gives 0 pieces, and
  // one wholly within the band is returned unchanged.
  if (tc + r < 0 || tc - r > length) return 0;
  if (tc - r >= 0 && tc + r <= length) {
    out[0] = *circle;
    return 1;
  }
  // Angles from the line's direction: the point at angle a lies at
  // tc + r cos(a) along the line, so the band keeps cos(a) within
  // [-tc / r, (length - tc) / r].
  const double dir = std::atan2(u.y, u.x);
  // Clamping keeps acos defined when an end lies beyond the circle. For example, with length 10,
  // tc 1 and r 2: low is -0.5, so inner is 120°; high clamps to 1, so outer is 0.
  const double low = std::clamp(-tc / r, -1.0, 1.0), high = std::clamp((length - tc) / r, -1.0, 1.0);
  const double inner = std::acos(low);   // beyond it the start cuts
  const double outer = std::acos(high);  // within it the end cuts
  // When both ends cut, the kept angles satisfy outer ≤ |a| ≤ inner. That gives one arc on each
  // side of the line's direction, and none when outer is not below inner.
  if (tc - r < 0 && tc + r > length) {
    // Wider than the line: a piece on each side of it.
    if (!(outer < inner)) return 0;
    out[0] = ArcOf(c, r, dir + outer, dir + inner);
    out[1] = ArcOf(c, r, dir - inner, dir - outer);
    return 2;
  }
  if (tc - r < 0) {
    if (!(inner > 0)) return 0;
    // Continuing the example, the arc runs from dir − 120° to dir + 120°: the 240° of the circle
    // on the end side of the start.
    out[0] = ArcOf(c, r, dir - inner, dir + inner);
  } else {
    if (!(outer < M_PI)) return 0;
    // Only the end cuts: the arc runs from outer round to 2π − outer, which is the part behind the
    // end.
    out[0] = ArcOf(c, r, dir + outer, dir + 2 * M_PI - outer);
  }
  return 1;
}

void Render_SetSymbolTables(SymbTable* symbols, SymbTable* line_symbols) {
  g_symbols = symbols;
  g_line_symbols = line_symbols;
}

void Render_Mark(const ElementView& view, const RecordFields& rec, PrimitiveSink& sink) {
  MathPt p = rec.Pt(8);
  int kind = 0;
  double size = 0;
  if (view.attr && view.attr->kind == kRenderAttrMark) kind = view.attr->value, size = view.attr->size;
  // The size is 0 without a mark attribute. A size below mark_circle_below, or a NaN size, draws a
  // plain circle of that size instead of the mark's strokes.
  if (!(size >= sink.detail().mark_circle_below)) {
    sink.circle(p, size);
    return;
  }
  // Mark_NextStroke yields the strokes of the mark that Mark_Begin has just set up, so the two
  // calls must stay in this order.
  Mark_Begin(kind, size, p.x, p.y);
  MarkStroke m{};
  while (Mark_NextStroke(&m)) {
    PlaneStroke s{m.kind, m.x1, m.y1, m.x2, m.y2, m.x3, m.y3};
    Render_Stroke(sink, s, StrokeRole::kSymbol);
  }
}

void Render_Symbol(const ElementView& view, const RecordFields& rec, PrimitiveSink& sink) {
  // The record holds the symbol number at offset 8, the point at 10 and the angle at 26. The size
  // comes only from a text attribute.
  int number = rec.I16(8);
  MathPt p = rec.Pt(10);
  double angle = rec.F64(26);
  double r = view.attr && view.attr->kind == kRenderAttrText ? view.attr->size : 0;
  double ox = 0, oy = 0;
  std::vector<SymbStroke> strokes;
  // A symbol that is too small, a non-finite angle or a symbol missing from the table all give a
  // circle of half the size instead.
  if (!(r >= sink.detail().mark_circle_below) || !std::isfinite(angle) ||
      !SymbolStrokes(g_symbols, number, &ox, &oy, &strokes)) {
    sink.circle(p, r / 2);
    return;
  }
  Placement at{p, std::cos(angle), std::sin(angle), r};
  for (const SymbStroke& s : strokes)
    Render_Stroke(sink, Place(s, at, ox, oy, sink.detail().mirror), StrokeRole::kSymbol);
}

bool Render_LineSymbol(int number, MathPt start, MathPt end, PrimitiveSink& sink) {
  double repeat = 0, band = 0;
  std::vector<SymbStroke> strokes;
  // The symbol's two header values are its repeat distance along the line and its band width.
  if (!SymbolStrokes(g_line_symbols, number, &repeat, &band, &strokes)) return false;
  if (!(band >= sink.detail().lsym_band_below)) return false;
  double length = std::hypot(end.x - start.x, end.y - start.y);
  // Repeats of 0.00001 or less, a non-finite length, or more than 100000 repeats along the line
  // are refused, which bounds the loops below.
  if (!(repeat > 0.00001) || !std::isfinite(length) || length / repeat > 100000) return false;
  double angle = std::atan2(end.y - start.y, end.x - start.x);
  const double c = std::cos(angle), s = std::sin(angle);
  // Each stroke is laid unscaled at distance `at` from start, turned to the line's direction, and
  // then clipped to the band across the line's ends.
  auto lay = [&](const SymbStroke& stroke, double at) {
    Placement place{{start.x + at * c, start.y + at * s}, c, s, 1.0};
    PlaneStroke placed = Place(stroke, place, 0, 0, 0);
    if (placed.kind == kStrokeCircle) {
      PlaneStroke pieces[2];
      const int count = MonDraw_LSymClipCircle(&placed, &start, &end, pieces);
      for (int i = 0; i < count; ++i) Render_Stroke(sink, pieces[i], StrokeRole::kSymbol);
    } else if (MonDraw_LSymClipLine(&placed, &start, &end)) {
      Render_Stroke(sink, placed, StrokeRole::kSymbol);
    }
  };
  // Both orders lay the same strokes and differ only in sequence. For example, length 25 and
  // repeat 10 give positions 0, 10 and 20, and a stroke reaching past 25 is cut at the end.
  if (sink.detail().lsym_by_stroke) {
    for (const SymbStroke& stroke : strokes)
      for (double at = 0; at < length; at += repeat) lay(stroke, at);
  } else {
    for (double at = 0; at < length; at += repeat)
      for (const SymbStroke& stroke : strokes) lay(stroke, at);
  }
  return true;
}

int MonDraw_LSymClipLine(PlaneStroke* stroke, const MathPt* start, const MathPt* end) {
  if (!stroke || !start || !end) return 0;
  double length = std::hypot(end->x - start->x, end->y - start->y);
  if (!(length > 0)) return 0;
  MathPt u{(end->x - start->x) / length, (end->y - start->y) / length};
  auto t = [&](double x, double y) { return Along({x, y}, *start, u); };
  switch (stroke->kind) {
    case kStrokePoint: {
      double tp = t(stroke->x1, stroke->y1);
      // A point is kept as it is when it lies within the band, and dropped otherwise.
      return tp >= 0 && tp <= length;
    }
    case kStrokeCircle: {
      PlaneStroke pieces[2];
      const int count = MonDraw_LSymClipCircle(stroke, start, end, pieces);
      // Only the first arc is kept, even when the circle yields two.
      if (count > 0) *stroke = pieces[0];
      return count > 0 ? 1 : 0;
    }
    case kStrokeLine: {
      MathPt a{stroke->x1, stroke->y1}, b{stroke->x2, stroke->y2};
      double ta = t(a.x, a.y), tb = t(b.x, b.y);
      // A line is dropped when both ends lie beyond the same end of the band. Otherwise, each end
      // outside the band is moved to the crossing.
      if ((ta < 0 && tb < 0) || (ta > length && tb > length)) return 0;
      MathPt na = a, nb = b;
      if (ta < 0) na = CutAt(a, b, ta, tb, 0);
      if (ta > length) na = CutAt(a, b, ta, tb, length);
      if (tb < 0) nb = CutAt(a, b, ta, tb, 0);
      if (tb > length) nb = CutAt(a, b, ta, tb, length);
      stroke->x1 = na.x, stroke->y1 = na.y, stroke->x2 = nb.x, stroke->y2 = nb.y;
      return 1;
    }
    case kStrokeArc: {
      MathPt a{stroke->x1, stroke->y1}, m{stroke->x2, stroke->y2}, b{stroke->x3, stroke->y3};
      double ta = t(a.x, a.y), tb = t(b.x, b.y);
      if ((ta < 0 && tb < 0) || (ta > length && tb > length)) return 0;
      // An arc whose ends both lie in the band is kept unchanged.
      if (ta >= 0 && ta <= length && tb >= 0 && tb <= length) return 1;
      // Walk the arc by angle and keep the part inside the band.
      double cx, cy, r;
      {
        // The centre is the circumcentre of the arc's three points. A near-zero d means the points
        // are collinear, and the arc is dropped.
        double d = 2 * (a.x * (m.y - b.y) + m.x * (b.y - a.y) + b.x * (a.y - m.y));
        if (std::fabs(d) < 1e-12) return 0;
        double a2 = a.x * a.x + a.y * a.y, m2 = m.x * m.x + m.y * m.y, b2 = b.x * b.x + b.y * b.y;
        cx = (a2 * (m.y - b.y) + m2 * (b.y - a.y) + b2 * (a.y - m.y)) / d;
        cy = (a2 * (b.x - m.x) + m2 * (a.x - b.x) + b2 * (m.x - a.x)) / d;
        r = std::hypot(a.x - cx, a.y - cy);
      }
      double a0 = std::atan2(a.y - cy, a.x - cx), am = std::atan2(m.y - cy, m.x - cx),
             a1 = std::atan2(b.y - cy, b.x - cx);
      auto ccw_sweep = [](double from, double to) {
        double s = to - from;
        while (s < 0) s += 2 * M_PI;
        while (s >= 2 * M_PI) s -= 2 * M_PI;
        return s;
      };
      // The arc runs counter-clockwise when its middle point lies within the counter-clockwise
      // sweep from a0 to a1; otherwise it runs clockwise. `sweep` is then that arc's angular
      // extent.
      double dir = ccw_sweep(a0, am) <= ccw_sweep(a0, a1) ? 1 : -1;
      double sweep = dir > 0 ? ccw_sweep(a0, a1) : ccw_sweep(a1, a0);
      auto inside = [&](double f) {
        double ang = a0 + dir * sweep * f;
        double tp = t(cx + r * std::cos(ang), cy + r * std::sin(ang));
        return tp >= -1e-9 && tp <= length + 1e-9;
      };
      // Where the arc enters and leaves the band, found on a sampling and
      // then narrowed to the crossing.
      const int kSamples = 64;
      const double step = 1.0 / kSamples;
      double first = -1, last = -1;
      // The 65 samples at fractions 0, 1/64, …, 1 give the first and last fractions that lie
      // inside the band.
      for (int k = 0; k <= kSamples; ++k) {
        if (inside(k * step)) {
          if (first < 0) first = k * step;
          last = k * step;
        }
      }
      if (first < 0) return 0;
      // Fifty halvings of the bracket between an outside sample and an inside one locate the
      // crossing. The inside side is returned.
      auto narrow = [&](double out, double in) {
        for (int i = 0; i < 50; ++i) {
          double mid = (out + in) / 2;
          (inside(mid) ? in : out) = mid;
        }
        return in;
      };
      if (first > 0) first = narrow(first - step, first);
      if (last < 1) last = narrow(last + step, last);
      // A single inside sample leaves no arc.
      if (last <= first) return 0;
      // The clipped arc's middle is recomputed at the mean of its new end angles.
      double s0 = a0 + dir * sweep * first, s1 = a0 + dir * sweep * last, sm = (s0 + s1) / 2;
      stroke->x1 = cx + r * std::cos(s0), stroke->y1 = cy + r * std::sin(s0);
      stroke->x2 = cx + r * std::cos(sm), stroke->y2 = cy + r * std::sin(sm);
      stroke->x3 = cx + r * std::cos(s1), stroke->y3 = cy + r * std::sin(s1);
      return 1;
    }
  }
  // Stroke kinds other than point, circle, line and arc are dropped.
  return 0;
}
