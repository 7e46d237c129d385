/*
 * Draws points, lines, arcs, circles and rectangles on a device context from floating-point
 * coordinates, and swaps the selected pen for one differing in colour, style or width. Coordinates
 * are rounded to device integers; arc angles are counter-clockwise with device y pointing down.
 * Arcs go to GDI AngleArc when the radius is moderate and the arc not too short for it, otherwise
 * they become polylines built only for the parts inside the clip box. Several functions take a
 * null first point as the DC's current position.
 */
#include "drawlib/gdi_draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/gdi.h"

namespace {
constexpr double kTwoPi = 2 * M_PI;

LONG Round(double v) {
  double r = std::round(v);  // half away from zero
  // Clamped so far-off points saturate at the LONG range instead of overflowing the cast.
  return static_cast<LONG>(std::clamp(r, -2147483648.0, 2147483647.0));
}
POINT Round(const MathPt& p) { return POINT{Round(p.x), Round(p.y)}; }

// Angle of p about c, counter-clockwise as seen with y downwards.
double AngleOf(const MathPt& c, const MathPt& p) { return std::atan2(-(p.y - c.y), p.x - c.x); }

bool CurrentPosition(HDC dc, MathPt* out) {
  POINT p{};
  if (!GetCurrentPositionEx(dc, &p)) return false;
  *out = MathPt{static_cast<double>(p.x), static_cast<double>(p.y)};
  return true;
}

// The previously selected pen is deleted once the new one is selected, so callers must not keep
// using it; 0 on failure with the old pen still selected.
HPEN ReplacePen(HDC dc, const LOGPEN& lp) {
  HPEN pen = CreatePenIndirect(&lp);
  if (!pen) return 0;
  HGDIOBJ old = SelectObject(dc, pen);
  if (!old) {
    DeleteObject(pen);
    return 0;
  }
  DeleteObject(old);
  return pen;
}

// The angular pieces of [0, sweep] (measured from a0) where the circle lies
// inside the box.
std::vector<std::pair<double, double>> VisiblePieces(const MathPt& c, double r, double a0, double sweep,
                                                     double l, double t, double rt, double b) {
  // Cuts are angles from a0 where the circle crosses a box edge, plus the ends 0 and sweep.
  std::vector<double> cuts{0, sweep};
  auto add = [&](double angle) {
    double q = std::fmod(angle - a0, kTwoPi);
    if (q < 0) q += kTwoPi;
    if (q > 0 && q < sweep) cuts.push_back(q);
  };
  for (double x : {l, rt}) {
    // A vertical edge at x meets the circle where cos = (x - c.x) / r, at plus and minus acos.
    double v = (x - c.x) / r;
    if (v >= -1 && v <= 1) {
      add(std::acos(v));
      add(-std::acos(v));
    }
  }
  for (double y : {t, b}) {
    // A horizontal edge meets it where sin = (c.y - y) / r, y being down, at asin and pi - asin.
    double v = (c.y - y) / r;
    if (v >= -1 && v <= 1) {
      add(std::asin(v));
      add(M_PI - std::asin(v));
    }
  }
  std::sort(cuts.begin(), cuts.end());
  std::vector<std::pair<double, double>> pieces;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    double q0 = cuts[i], q1 = cuts[i + 1];
    // A span between neighbouring cuts lies wholly inside or outside the box, so its midpoint
    // decides; adjacent inside spans are merged.
    double m = a0 + (q0 + q1) / 2;
    double x = c.x + r * std::cos(m), y = c.y - r * std::sin(m);
    if (x < l || x > rt || y < t || y > b) continue;
    if (!pieces.empty() && pieces.back().second >= q0)
      pieces.back().second = q1;
    else
      pieces.emplace_back(q0, q1);
  }
  return pieces;
}
}  // namespace

int Gdi_IsYAxisUp(HDC dc) {
  int mode = GetMapMode(dc);
  // MM_LOMETRIC..MM_TWIPS have y up; isotropic and anisotropic modes have y up when window and
  // viewport extents differ in sign.
  if (mode >= MM_LOMETRIC && mode <= MM_TWIPS) return 1;
  if (mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC) {
    SIZE w{}, v{};
    GetWindowExtEx(dc, &w);
    GetViewportExtEx(dc, &v);
    return (w.cy < 0) != (v.cy < 0) ? 1 : 0;
  }
  return 0;
}

HPEN Gdi_GetCurrentPen(HDC dc) { return GetCurrentObject(dc, OBJ_PEN); }

int Gdi_GetLogPen(HDC dc, LOGPEN* pen) {
  if (!pen) return -9362;
  HPEN cur = Gdi_GetCurrentPen(dc);
  if (!cur || GetObjectA(cur, sizeof *pen, pen) != static_cast<int>(sizeof *pen)) return -9363;
  return 0;
}

HPEN Gdi_SetPenColor(HDC dc, int red, int green, int blue) {
  LOGPEN lp{};
  if (Gdi_GetLogPen(dc, &lp) != 0) return 0;
  COLORREF color = RGB(red, green, blue);
  // An unchanged colour returns the current pen without replacing it; style and width below do the
  // same.
  if (lp.lopnColor == color) return Gdi_GetCurrentPen(dc);
  lp.lopnColor = color;
  return ReplacePen(dc, lp);
}

HPEN Gdi_SetPenStyle(HDC dc, int style) {
  LOGPEN lp{};
  if (Gdi_GetLogPen(dc, &lp) != 0) return 0;
  if (lp.lopnStyle == static_cast<UINT>(style)) return Gdi_GetCurrentPen(dc);
  lp.lopnStyle = static_cast<UINT>(style);
  return ReplacePen(dc, lp);
}

HPEN Gdi_SetPenWidth(HDC dc, int width) {
  LOGPEN lp{};
  if (Gdi_GetLogPen(dc, &lp) != 0) return 0;
  if (lp.lopnWidth.x == width) return Gdi_GetCurrentPen(dc);
  lp.lopnWidth = POINT{width, 0};
  return ReplacePen(dc, lp);
}

int Gdi_SelectWhitePen(HDC dc) {
  HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_PEN));
  if (!old) return -1;
  DeleteObject(old);
  return 0;
}

int Gdi_SelectNullBrush(HDC dc) {
  HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
  if (!old) return -1;
  DeleteObject(old);
  return 0;
}

int Gdi_SetTextColor(HDC dc, int red, int green, int blue) {
  return SetTextColor(dc, RGB(red, green, blue)) == CLR_INVALID ? -9315 : 0;
}

int Gdi_DrawPoint(HDC dc, const MathPt* point) {
  MathPt p{};
  if (point)
    p = *point;
  else if (!CurrentPosition(dc, &p))
    return -9384;
  POINT d = Round(p);
  // LineTo leaves out its end pixel, so this one-pixel line sets exactly one pixel.
  if (!MoveToEx(dc, d.x, d.y, nullptr) || !LineTo(dc, d.x + 1, d.y)) return -9303;
  return 0;
}

int Gdi_DrawLine(HDC dc, const MathPt* start, const MathPt* end) {
  // A null start draws from the current position; a null end only moves.
  if (start) {
    POINT s = Round(*start);
    if (!MoveToEx(dc, s.x, s.y, nullptr)) return -9304;
  }
  if (end) {
    POINT e = Round(*end);
    if (!LineTo(dc, e.x, e.y)) return -9304;
  }
  return 0;
}

int Gdi_DrawAngleArc(HDC dc, const MathPt* centre, double radius, double start_degrees, double sweep_degrees) {
  // AngleArc also draws a line from the current position to the arc's start.
  if (!centre || radius < 0) return -9305;
  POINT c = Round(*centre);
  return AngleArc(dc, c.x, c.y, static_cast<DWORD>(Round(radius)), static_cast<FLOAT>(start_degrees),
                  static_cast<FLOAT>(sweep_degrees))
             ? 0
             : -9305;
}

int Gdi_DrawArc(HDC dc, const MathPt* centre, const MathPt* start, const MathPt* end, int ccw, int use_position,
                double step) {
  if (!dc || !centre || !start || !end) return -9305;
  const MathPt& c = *centre;
  // A clockwise arc is the counter-clockwise one from end to start, reversed.
  const MathPt& a = ccw ? *start : *end;
  const MathPt& b = ccw ? *end : *start;
  double r = std::hypot(a.x - c.x, a.y - c.y);
  // A radius near 0 draws the start point only.
  if (!(r > 0.00001)) {
    if (!use_position) Gdi_DrawLine(dc, start, nullptr);
    return Gdi_DrawPoint(dc, start);
  }
  // da is the angle of one chord: step 5 on radius 100 gives 0.05 rad; a step of 0.00001 or less
  // uses 1.
  double da = (step > 0.00001 ? step : 1.0) / r;
  if (!(da > 0)) return -9306;
  double a0 = AngleOf(c, a);
  double sweep = AngleOf(c, b) - a0;
  // sweep lies in [0, 2 pi); equal start and end angles give 0.
  if (sweep < 0) sweep += kTwoPi;
  double length = sweep * r;

  // AngleArc is used when the radius is at most 15000 and the arc is longer than r / 50, i.e. a
  // sweep above 0.02 rad. A clockwise arc starts at the start point's angle with a negative sweep.
  if (r <= 15000 && length > 0.00001 && r / length < 50) {
    if (!use_position) Gdi_DrawLine(dc, start, nullptr);
    double deg = 180 / M_PI;
    return ccw ? Gdi_DrawAngleArc(dc, centre, r, a0 * deg, sweep * deg)
               : Gdi_DrawAngleArc(dc, centre, r, AngleOf(c, *start) * deg, -sweep * deg);
  }

  // Only the pieces inside the clip box (grown by the pen) become points,
  // so a huge circle at high zoom stays a short list within int32.
  double l = -1e9, t = -1e9, rt = 1e9, bt = 1e9;
  RECT box{};
  // The clip box is grown by the pen width plus 2 so a wide pen's edge is still drawn; without a
  // box the limits are plus or minus 1e9.
  if (GetClipBox(dc, &box) != ERROR) {
    LOGPEN lp{};
    double grow = 2 + (Gdi_GetLogPen(dc, &lp) == 0 ? std::abs(lp.lopnWidth.x) : 0);
    l = box.left - grow, t = box.top - grow, rt = box.right + grow, bt = box.bottom + grow;
  }
  const std::vector<std::pair<double, double>> visible = VisiblePieces(c, r, a0, sweep, l, t, rt, bt);
  // Past a million chords in sight (an arc far larger than the page, seen
  // through a pen about as wide) the chords lengthen to keep to that count:
  // they then stray from the arc by far less than a pixel.
  constexpr double kMostChords = 1 << 20;
  double shown = 0;
  for (auto [q0, q1] : visible) shown += q1 - q0;
  // Example: 4 rad in sight at da = 1e-6 would be 4e6 chords, so da becomes 4 / 2^20.
  if (shown / da > kMostChords) da = shown / kMostChords;

  double nd = std::floor(sweep / da);
  if (nd > 4e15) return -9628;
  int64_t n = static_cast<int64_t>(nd);
  auto pointAt = [&](int64_t k) {
    // The ends are the given points themselves, so the polyline meets them exactly.
    if (k <= 0) return a;
    if (k > n) return b;
    double ang = a0 + static_cast<double>(k) * da;
    return MathPt{c.x + r * std::cos(ang), c.y - r * std::sin(ang)};
  };
  std::vector<std::vector<POINT>> pieces;
  bool fromStart = false;
  try {
    for (auto [q0, q1] : visible) {
      int64_t k0 = std::min<int64_t>(static_cast<int64_t>(std::floor(q0 / da)), n);
      // floor and ceil take one chord point beyond each edge of a piece, so lines reach past the
      // box; a piece reaching the sweep's end finishes at b.
      int64_t k1 = std::min<int64_t>(static_cast<int64_t>(std::ceil(q1 / da)), n + 1);
      if (q1 >= sweep) k1 = n + 1;
      std::vector<POINT> pts;
      pts.reserve(static_cast<size_t>(k1 - k0 + 1));
      for (int64_t k = k0; k <= k1; ++k) pts.push_back(Round(pointAt(k)));
      pieces.push_back(std::move(pts));
    }
  } catch (const std::bad_alloc&) {
    return -9628;
  }
  if (!ccw) {
    // Points were built counter-clockwise from a; reversing makes a clockwise arc run from start
    // to end.
    std::reverse(pieces.begin(), pieces.end());
    for (auto& p : pieces) std::reverse(p.begin(), p.end());
  }
  // Where the arc starts (in drawing order) and whether the first piece
  // begins there.
  POINT first = Round(*start);
  if (!pieces.empty()) {
    const POINT& p = pieces.front().front();
    // When the first piece begins at the rounded start it continues from the current position by
    // PolylineTo.
    fromStart = p.x == first.x && p.y == first.y;
  }
  if (!use_position) MoveToEx(dc, first.x, first.y, nullptr);
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::vector<POINT>& p = pieces[i];
    if (i == 0 && fromStart) {
      if (p.size() > 1) PolylineTo(dc, p.data() + 1, static_cast<DWORD>(p.size() - 1));
      if (use_position && p.size() == 1) LineTo(dc, p[0].x, p[0].y);
      continue;
    }
    // With use_position the current position is first joined to the start; each other piece begins
    // with a move, so parts outside the box stay undrawn.
    if (i == 0 && use_position) LineTo(dc, first.x, first.y);
    MoveToEx(dc, p[0].x, p[0].y, nullptr);
    PolylineTo(dc, p.data() + 1, static_cast<DWORD>(p.size() - 1));
  }
  if (pieces.empty() && use_position) LineTo(dc, first.x, first.y);
  POINT last = Round(*end);
  // The current position is left at the end point, whatever was drawn.
  MoveToEx(dc, last.x, last.y, nullptr);
  return 0;
}

int Gdi_DrawArc3P(HDC dc, const MathPt* start, const MathPt* middle, const MathPt* end) {
  if (!middle || !end) return -9305;
  MathPt s{};
  if (start)
    s = *start;
  else if (!CurrentPosition(dc, &s))
    return -9386;
  MathPt c{};
  int mathCcw = 0;
  if (!Math_CircleBy3Points(&s, middle, end, &c, &mathCcw)) {
    // Collinear: the straight way through the three.
    if (start) Gdi_DrawLine(dc, &s, nullptr);
    // Two segments through middle from the current position, which is s after the move above when
    // a start is given.
    Gdi_DrawLine(dc, nullptr, middle);
    return Gdi_DrawLine(dc, nullptr, end);
  }
  // Counter-clockwise with y up is clockwise with y down.
  return Gdi_DrawArc(dc, &c, &s, end, mathCcw ? 0 : 1, start ? 0 : 1, 5.0);
}

int Gdi_DrawCircleF(HDC dc, const MathPt* centre, double radius, double step) {
  MathPt c{};
  if (centre)
    c = *centre;
  else if (!CurrentPosition(dc, &c))
    return -9383;
  // A negative radius draws nothing and succeeds.
  if (radius < 0) return 0;
  MathPt left{c.x - radius, c.y}, right{c.x + radius, c.y};
  // Over the top from left to right, then under the bottom back.
  if (Gdi_DrawArc(dc, &c, &left, &right, 0, 0, step) != 0) return -9318;
  // use_position 1 continues from where the first half ended.
  if (Gdi_DrawArc(dc, &c, &right, &left, 0, 1, step) != 0) return -9319;
  POINT p = Round(c);
  MoveToEx(dc, p.x, p.y, nullptr);
  return 0;
}

int Gdi_DrawCircle(HDC dc, const MathPt* centre, double radius) { return Gdi_DrawCircleF(dc, centre, radius, 5.0); }

int Gdi_DrawRect(HDC dc, const MathPt* corner1, const MathPt* corner2) {
  if (!corner2) return -9305;
  MathPt a{};
  if (corner1)
    a = *corner1;
  else if (!CurrentPosition(dc, &a))
    return -9387;
  POINT p = Round(a), q = Round(*corner2);
  // Five points close the outline at the first corner; Polyline leaves the current position
  // unchanged.
  POINT pts[5] = {p, {q.x, p.y}, q, {p.x, q.y}, p};
  return Polyline(dc, pts, 5) ? 0 : -9387;
}

void Rect_Normalize(MathPt* p1, MathPt* p2) {
  if (!p1 || !p2) return;
  // Each axis is swapped on its own, so p1 ends with both minima and p2 with both maxima.
  if (p1->x > p2->x) std::swap(p1->x, p2->x);
  if (p1->y > p2->y) std::swap(p1->y, p2->y);
}
