// Lines, figures and paths: the front turns each call into device figures,
// which land in the open path or go to the backend.
#include <algorithm>
#include <cmath>

#include "platform/gdi/call_note.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/line_steps.h"
#include "platform/kernel/errors.h"
#include "platform/gdi/meta_hook.h"
#include "platform/gdi/wide_pen.h"

namespace gdi {
Region PolygonRegion(const std::vector<std::vector<PointD>>& polys, int mode, const RECT* bound);
std::vector<PointD> EllipsePoints(double cx, double cy, double rx, double ry);
int SetClip(DcObject& dc, const Region* rgn, int mode);

namespace {

// A DC's selected pen reduced to what the backend needs. null means nothing is stroked. cosmetic
// picks cp (single-pixel stepping) over gp (wide outline). width is in device pixels.
struct PenInfo {
  bool null = true;
  bool cosmetic = true;
  CosmeticPen cp;
  GeometricPen gp;
  double width = 0;
  bool insideFrame = false;
};

// The dash pattern of a geometric pen in device pixels: the predefined
// styles in units of the pen's width, a user style in logical units.
std::vector<double> GeometricDashes(const PenObject& p, double width, double scale) {
  // Widths below a pixel still give one-pixel units. A PS_DASH pen 4 pixels wide gives {12, 4}.
  double w = std::max(width, 1.0);
  switch (p.style & PS_STYLE_MASK) {
    case PS_DASH: return {3 * w, w};
    case PS_DOT: return {w, w};
    case PS_DASHDOT: return {3 * w, w, w, w};
    case PS_DASHDOTDOT: return {3 * w, w, w, w, w, w};
    case PS_USERSTYLE: {
      std::vector<double> d;
      // User style entries are logical lengths, scaled into device pixels by the transform's
      // linear scale.
      for (DWORD v : p.userStyle) d.push_back(v * scale);
      return d;
    }
    default: return {};
  }
}

PenInfo ResolvePen(const DcObject& dc) {
  PenInfo pi;
  auto p = FindAs<PenObject>(dc.st.pen, OBJ_PEN);
  if (!p || (p->style & PS_STYLE_MASK) == PS_NULL) return pi;
  pi.null = false;
  // CLR_INVALID as the pen colour takes the DC pen colour instead.
  pi.cp.color = p->color == CLR_INVALID ? dc.st.dcPen : p->color;
  pi.cp.opaqueGaps = dc.st.bkMode == OPAQUE;
  pi.cp.gapColor = dc.st.bk;
  Matrix m = DcToDevice(dc);
  // The device scale is the square root of the transform's area factor. A logical width of 3 under
  // a 2x mapping becomes 6 pixels.
  double scale = std::sqrt(std::fabs(m.Det()));
  pi.width = p->width * scale;
  // Only pens of ExtCreatePen's geometric type dash when wide; CreatePen's
  // dashed styles wider than a pixel draw solid, as on NT.
  bool geometricType = p->extended && (p->style & PS_TYPE_MASK) == PS_GEOMETRIC;
  // A width of 0, or one that rounds to at most one pixel, is stroked as a cosmetic pen.
  pi.cosmetic = p->width == 0 || std::llround(pi.width) <= 1;
  // Inside-frame is kept only where the figure's box stays a box on the
  // device; under rotation or shear GDI draws the pen as PS_SOLID.
  pi.insideFrame = !pi.cosmetic && (p->style & PS_STYLE_MASK) == PS_INSIDEFRAME && m.m12 == 0 && m.m21 == 0;
  pi.gp.color = pi.cp.color;
  pi.gp.width = pi.width;
  pi.gp.miterLimit = dc.st.miter;
  if (p->extended) {
    pi.gp.cap = p->style & PS_ENDCAP_MASK;
    pi.gp.join = p->style & PS_JOIN_MASK;
  }
  if (geometricType) {
    std::vector<double> d = GeometricDashes(*p, pi.width, scale);
    if (!pi.cosmetic) {
      pi.gp.dashes = std::move(d);
    } else {
      // A geometric pen a pixel wide steps its own pattern, pixel by pixel.
      for (double v : d) pi.cp.dashes.push_back(static_cast<int>(std::clamp(std::llround(v), 1LL, 1024LL)));
    }
    return pi;
  }
  if (pi.cosmetic) {
    switch (p->style & PS_STYLE_MASK) {
      // Cosmetic styled pens use fixed pixel patterns, whatever the mapping.
      case PS_DASH: pi.cp.dashes = {18, 6}; break;
      case PS_DOT: pi.cp.dashes = {3, 3}; break;
      case PS_DASHDOT: pi.cp.dashes = {9, 6, 3, 6}; break;
      case PS_DASHDOTDOT: pi.cp.dashes = {9, 3, 3, 3, 3, 3}; break;
      case PS_ALTERNATE: pi.cp.dashes = {1, 1}; break;
      case PS_USERSTYLE:
        for (DWORD d : p->userStyle) pi.cp.dashes.push_back(static_cast<int>(std::min<DWORD>(d, 1024)));
        // An odd user list is doubled so that on and off alternate: {2,3,4} becomes {2,3,4,2,3,4}.
        if (pi.cp.dashes.size() % 2) {
          // An odd list repeats once more so on and off alternate.
          auto copy = pi.cp.dashes;
          pi.cp.dashes.insert(pi.cp.dashes.end(), copy.begin(), copy.end());
        }
        break;
      default: break;
    }
  }
  return pi;
}

}  // namespace

void Backend::StrokeCosmeticLines(const std::vector<std::vector<PointD>>& lines, const CosmeticPen& pen, int rop2,
                                  const Region& clip) {
  // Each line starts its dash pattern from phase 0, so patterns do not carry over from one figure
  // to the next.
  for (const std::vector<PointD>& pts : lines) {
    int64_t phase = 0;
    StrokeCosmetic(pts, pen, rop2, clip, phase);
  }
}

void StrokeFigures(DcObject& dc, const std::vector<Figure>& figs) {
  if (!dc.backend) return;
  PenInfo pen = ResolvePen(dc);
  if (pen.null) return;
  Region clip = EffectiveClip(dc);
  if (pen.cosmetic) {
    std::vector<std::vector<PointD>> lines;
    for (const Figure& f : figs) {
      lines.push_back(f.pts);
      // A closed figure gets its first point appended, so the cosmetic stroke returns to the
      // start.
      if (f.closed && f.pts.size() > 1) lines.back().push_back(f.pts.front());
    }
    dc.backend->StrokeCosmeticLines(lines, pen.cp, dc.st.rop2, clip);
    return;
  }
  std::vector<WideLine> lines;
  // Wide lines keep the closed flag so the backend joins the last segment to the first.
  for (const Figure& f : figs) lines.push_back(WideLine{f.pts, f.closed});
  dc.backend->StrokeWide(lines, pen.gp, dc.st.rop2, clip);
}

void FillFigures(DcObject& dc, const std::vector<Figure>& figs, int fillMode) {
  if (!dc.backend) return;
  Paint paint = BrushPaint(dc, dc.st.brush);
  if (paint.kind == Paint::Kind::Null) return;
  std::vector<std::vector<PointD>> polys;
  // Figure points are pixel positions. PixelCentrePolygon converts them into the polygon the
  // backend fills.
  for (const Figure& f : figs) polys.push_back(PixelCentrePolygon(f.pts));
  dc.backend->FillPolygons(polys, fillMode, paint, dc.st.rop2, EffectiveClip(dc));
}

void DrawFigures(DcObject& dc, const std::vector<Figure>& figs, bool fill, int fillMode) {
  // While a path is open, figures are only recorded; nothing reaches the backend.
  if (dc.pathOpen) {
    for (const Figure& f : figs) dc.path.push_back(f);
    return;
  }
  // Filling comes first so the outline is painted over the interior.
  if (fill) FillFigures(dc, figs, fillMode);
  StrokeFigures(dc, figs);
}

bool CosmeticLines::Begin(HDC hdc) {
  backend_ = nullptr;
  auto dc = FindDc(hdc);
  // The fast path takes only memory DCs with a selected bitmap, no open path, and a backend that
  // does not ask for calls.
  if (!dc || dc->kind != DcKind::Memory || !dc->backend || dc->pathOpen || !dc->bitmapObj) return false;
  if (dc->backend->WantsCalls()) return false;
  const Matrix m = DcToDevice(*dc);
  // Only the identity transform with a zero origin qualifies, so the caller's integers are already
  // surface pixels.
  if (m.m11 != 1 || m.m12 != 0 || m.m21 != 0 || m.m22 != 1 || m.dx != 0 || m.dy != 0 || dc->origin.x != 0 ||
      dc->origin.y != 0)
    return false;
  PenInfo pen = ResolvePen(*dc);
  if (pen.null || !pen.cosmetic) return false;
  pen_ = pen.cp;
  rop2_ = dc->st.rop2;
  clip_ = EffectiveClip(*dc);
  backend_ = dc->backend.get();
  solid24_ = nullptr;
  const Surface* surface = backend_->Pixels();
  // Direct pixel writing needs a 24-bit surface, a solid pen, R2_COPYPEN and a single-rectangle
  // clip. Otherwise Begin still succeeds and lines go through the backend.
  if (surface && surface->bpp == 24 && pen_.dashes.empty() && rop2_ == R2_COPYPEN &&
      clip_.Kind() == SIMPLEREGION) {
    box_ = ClipBoxOn(clip_, *surface);
    stored_ = ColorToStored(*surface, pen_.color);
    solid24_ = surface;
  }
  return true;
}

void CosmeticLines::Line(int x1, int y1, int x2, int y2) {
  if (!backend_) return;
  // Ends this near take no cut before stepping (the backend cuts beyond 2^28).
  constexpr int kNear = 1 << 28;
  const auto near = [](int v) { return v >= -kNear && v <= kNear; };
  // With direct writing, an empty clip box draws nothing. Ends outside the near range fall back to
  // the backend.
  if (solid24_ && near(x1) && near(y1) && near(x2) && near(y2)) {
    if (box_.left < box_.right && box_.top < box_.bottom)
      LinePixels(x1, y1, x2, y2, box_, Solid24Pixels(*solid24_, stored_));
    return;
  }
  int64_t phase = 0;  // MoveToEx starts the dash pattern afresh
  thread_local std::vector<PointD> ends(2);  // kept: no allocation a line
  ends[0] = PointD{double(x1), double(y1)};
  ends[1] = PointD{double(x2), double(y2)};
  backend_->StrokeCosmetic(ends, pen_, rop2_, clip_, phase);
}

}  // namespace gdi

using namespace gdi;

namespace {

// True when the transform neither turns nor shears, so logical boxes stay boxes on the device.
bool AxisAligned(const DcObject& dc) {
  Matrix m = DcToDevice(dc);
  return m.m12 == 0 && m.m21 == 0;
}

// Device box of a logical rectangle, normalised, right/bottom exclusive.
struct DBox { double l, t, r, b; };
// Corners are rounded with floor(v + 0.5) and sorted. Ends at 7.4 and 2.5 give 3 and 7, and
// mirrored mappings still give l < r.
DBox DeviceBox(const DcObject& dc, int l, int t, int r, int b) {
  PointD a = ToDevice(dc, l, t), c = ToDevice(dc, r, b);
  DBox d{std::floor(std::min(a.x, c.x) + 0.5), std::floor(std::min(a.y, c.y) + 0.5),
         std::floor(std::max(a.x, c.x) + 0.5), std::floor(std::max(a.y, c.y) + 0.5)};
  return d;
}

// A geometric PS_INSIDEFRAME pen draws its whole width inside the figure's
// box: the outline moves in by half the width (boxes too small keep a line).
DBox FrameBox(const DcObject& dc, int l, int t, int r, int b) {
  // A box 0..20 with a 5-pixel pen moves in by 2 to 2..18. A box 0..3 with a 9-pixel pen is held
  // at its centre column, 1..2.
  DBox d = DeviceBox(dc, l, t, r, b);
  PenInfo pen = ResolvePen(dc);
  if (pen.null || !pen.insideFrame) return d;
  double in = std::floor(pen.width / 2);
  double cx = std::floor((d.l + d.r) / 2), cy = std::floor((d.t + d.b) / 2);
  d.l = std::min(d.l + in, cx);
  d.t = std::min(d.t + in, cy);
  d.r = std::max(d.r - in, cx + 1);
  d.b = std::max(d.b - in, cy + 1);
  return d;
}

void Flatten(PointD p0, PointD p1, PointD p2, PointD p3, std::vector<PointD>& out, int depth) {
  double d1 = std::fabs((p1.x - p3.x) * (p0.y - p3.y) - (p1.y - p3.y) * (p0.x - p3.x));
  double d2 = std::fabs((p2.x - p3.x) * (p0.y - p3.y) - (p2.y - p3.y) * (p0.x - p3.x));
  double len2 = (p3.x - p0.x) * (p3.x - p0.x) + (p3.y - p0.y) * (p3.y - p0.y);
  double tol = 0.25;
  // The curve is flat when both control points lie within 0.25 pixel of the chord. A zero-length
  // chord measures the control points' distance from p0 instead.
  bool flat = len2 > 0 ? (d1 + d2) * (d1 + d2) <= tol * tol * len2
                       : std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p0.x, p2.y - p0.y) <= tol;
  // Only end points are emitted, so the caller must already hold the start. Depth 24 bounds the
  // recursion.
  if (flat || depth > 24) {
    out.push_back(p3);
    return;
  }
  auto mid = [](PointD a, PointD b) { return PointD{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  PointD a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3), ab = mid(a, b), bc = mid(b, c), m = mid(ab, bc);
  Flatten(p0, a, ab, m, out, depth + 1);
  Flatten(m, bc, c, p3, out, depth + 1);
}

// Points of an elliptic arc in device space from angle a0 sweeping by sw
// (radians, counter-clockwise as seen with y up).
// stepRadius, when given, is the radius in device pixels (for points made
// in logical units).
void ArcPoints(double cx, double cy, double rx, double ry, double a0, double sw, std::vector<PointD>& out,
               double stepRadius = -1) {
  double r = stepRadius >= 0 ? stepRadius : std::max(std::fabs(rx), std::fabs(ry));
  // The step keeps each chord within 0.25 pixel of the arc, from r(1 - cos(step/2)) = 0.25. For r
  // = 100 the step is about 0.141 radians, so a full circle takes 45 segments.
  double step = r > 0.25 ? 2 * std::acos(std::max(-1.0, 1 - 0.25 / r)) : M_PI / 4;
  // n segments give n + 1 points, both ends included. The count is capped at 2^20.
  int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sw) / step)), 1, 1 << 20);
  for (int i = 0; i <= n; ++i) {
    double a = a0 + sw * i / n;
    // y is subtracted so that angles grow counter-clockwise on a y-down device.
    out.push_back(PointD{cx + rx * std::cos(a), cy - ry * std::sin(a)});
  }
}

// The arc of Arc/Chord/Pie under a turning or shearing transform, where
// the box is no box on the device: made in logical units, as Ellipse's is,
// and carried through the transform. The sweep runs as the arc direction
// says in logical space, so no mirror test is needed.
bool SlantedArcFigure(const DcObject& dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye,
                      std::vector<PointD>& pts, double& cx, double& cy) {
  double lcx = (l + static_cast<double>(r)) / 2, lcy = (t + static_cast<double>(b)) / 2;
  double rx = std::fabs(static_cast<double>(r) - l) / 2, ry = std::fabs(static_cast<double>(b) - t) / 2;
  // Fails only when both radii are zero. Radii clamped to 1e-9 keep the angle division finite for
  // flat boxes.
  if (rx == 0 && ry == 0) return false;
  double as = std::atan2(-(ys - lcy) / std::max(ry, 1e-9), (xs - lcx) / std::max(rx, 1e-9));
  double ae = std::atan2(-(ye - lcy) / std::max(ry, 1e-9), (xe - lcx) / std::max(rx, 1e-9));
  bool ccw = dc.st.arcDir == AD_COUNTERCLOCKWISE;
  double sw = ccw ? ae - as : as - ae;
  while (sw <= 1e-12) sw += 2 * M_PI;
  while (sw > 2 * M_PI) sw -= 2 * M_PI;
  double scale = std::sqrt(std::fabs(DcToDevice(dc).Det()));
  size_t first = pts.size();
  // The step uses the larger radius in device pixels, because the points are made in logical
  // units.
  ArcPoints(lcx, lcy, rx, ry, as, ccw ? sw : -sw, pts, std::max(rx, ry) * scale);
  for (size_t i = first; i < pts.size(); ++i) pts[i] = ToDevice(dc, pts[i].x, pts[i].y);
  PointD c = ToDevice(dc, lcx, lcy);
  cx = c.x;
  cy = c.y;
  return true;
}

// The figures of Arc/Chord/Pie: the arc, and where it starts and ends.
// Chords and pies (closed) take an inside-frame pen's box.
bool ArcFigure(const DcObject& dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye,
               std::vector<PointD>& pts, double& cx, double& cy, bool closed = false) {
  if (!AxisAligned(dc)) return SlantedArcFigure(dc, l, t, r, b, xs, ys, xe, ye, pts, cx, cy);
  DBox d = closed ? FrameBox(dc, l, t, r, b) : DeviceBox(dc, l, t, r, b);
  // A box less than one pixel wide or high gives no arc.
  if (d.r - d.l < 1 || d.b - d.t < 1) return false;
  // Centre and radii come from the inclusive pixel box: a box 0..11 gives cx = 5 and rx = 5.
  cx = (d.l + d.r - 1) / 2;
  cy = (d.t + d.b - 1) / 2;
  double rx = (d.r - 1 - d.l) / 2, ry = (d.b - 1 - d.t) / 2;
  PointD s = ToDevice(dc, xs, ys), e = ToDevice(dc, xe, ye);
  double as = std::atan2(-(s.y - cy) / std::max(ry, 1e-9), (s.x - cx) / std::max(rx, 1e-9));
  double ae = std::atan2(-(e.y - cy) / std::max(ry, 1e-9), (e.x - cx) / std::max(rx, 1e-9));
  bool ccw = dc.st.arcDir == AD_COUNTERCLOCKWISE;
  // A mirrored mapping, such as y pointing up, reverses the device direction.
  if (DcToDevice(dc).Det() < 0) ccw = !ccw;  // counter-clockwise as seen in logical space
  double sw = ccw ? ae - as : as - ae;
  while (sw <= 1e-12) sw += 2 * M_PI;
  while (sw > 2 * M_PI) sw -= 2 * M_PI;
  ArcPoints(cx, cy, rx, ry, as, ccw ? sw : -sw, pts);
  return true;
}

std::shared_ptr<DcObject> Dc(HDC hdc) { return FindDc(hdc); }

void LineSegment(DcObject& dc, PointD a, PointD b) {
  if (dc.pathOpen) {
    // A segment continues the last figure only if that figure is open and ends exactly at a;
    // otherwise it starts a new figure.
    if (dc.path.empty() || dc.path.back().closed || dc.path.back().pts.empty() ||
        dc.path.back().pts.back().x != a.x || dc.path.back().pts.back().y != a.y)
      dc.path.push_back(Figure{{a}, false});
    dc.path.back().pts.push_back(b);
    return;
  }
  if (!dc.backend) return;
  PenInfo pen = ResolvePen(dc);
  if (pen.null) return;
  if (pen.cosmetic) {
    // dc.dashPhase is passed on, so successive LineTo calls continue one dash pattern until
    // MoveToEx resets it.
    dc.backend->StrokeCosmetic({a, b}, pen.cp, dc.st.rop2, EffectiveClip(dc), dc.dashPhase);
  } else {
    // A wide pen strokes each segment as its own figure, with no join to the previous one.
    StrokeFigures(dc, {Figure{{a, b}, false}});
  }
}

BOOL PolyLineTo(DcObject& dc, const std::vector<PointD>& pts) {
  // Drawing starts from the current position, so the first segment runs from it to pts[0].
  PointD cur = ToDevice(dc, dc.st.pos.x, dc.st.pos.y);
  if (!dc.pathOpen && dc.backend) {
    // A wide pen strokes the points as one line: joins, one dash pattern.
    PenInfo pen = ResolvePen(dc);
    // A null pen draws nothing but still reports success.
    if (pen.null) return TRUE;
    if (!pen.cosmetic) {
      Figure f{{cur}, false};
      f.pts.insert(f.pts.end(), pts.begin(), pts.end());
      StrokeFigures(dc, {f});
      return TRUE;
    }
  }
  for (const PointD& p : pts) {
    LineSegment(dc, cur, p);
    cur = p;
  }
  return TRUE;
}

}  // namespace

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
  GDI_META(hdc, Pair(gdi::emr::MOVETOEX, x, y));
  auto dc = Dc(hdc);
  if (!dc) return FALSE;
  // The position is kept in logical doubles and rounded only when read back.
  if (old) *old = POINT{static_cast<LONG>(std::lround(dc->st.pos.x)), static_cast<LONG>(std::lround(dc->st.pos.y))};
  dc->st.pos = PointD{double(x), double(y)};
  dc->dashPhase = 0;
  // Inside a path each move starts a new figure. One that gets no second point is dropped by
  // EndPath.
  if (dc->pathOpen) dc->path.push_back(Figure{{ToDevice(*dc, x, y)}, false});
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* out) {
  auto dc = Dc(hdc);
  if (!dc || !out) return FALSE;
  *out = POINT{static_cast<LONG>(std::lround(dc->st.pos.x)), static_cast<LONG>(std::lround(dc->st.pos.y))};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  GDI_META(hdc, Pair(gdi::emr::LINETO, x, y));
  auto dc = Dc(hdc);
  if (!dc) return FALSE;
  CallScope note(*dc, "lineto", {ToDevice(*dc, dc->st.pos.x, dc->st.pos.y), ToDevice(*dc, x, y)});
  // The current position moves only after the segment is drawn from the old one.
  LineSegment(*dc, ToDevice(*dc, dc->st.pos.x, dc->st.pos.y), ToDevice(*dc, x, y));
  dc->st.pos = PointD{double(x), double(y)};
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
  GDI_META(hdc, Points(gdi::emr::POLYLINE, pts, static_cast<size_t>(count)));
  auto dc = Dc(hdc);
  if (!dc || !pts || count < 2) return FALSE;
  Figure f;
  for (int i = 0; i < count; ++i) f.pts.push_back(ToDevice(*dc, pts[i].x, pts[i].y));
  CallScope note(*dc, "polyline", f.pts);
  DrawFigures(*dc, {f}, false, ALTERNATE);
  return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD count) {
  GDI_META(hdc, Points(gdi::emr::POLYLINETO, pts, count));
  auto dc = Dc(hdc);
  if (!dc || !pts) return FALSE;
  std::vector<PointD> d;
  // Points are mapped before the call. With count 0 nothing is drawn and the position stays.
  for (DWORD i = 0; i < count; ++i) d.push_back(ToDevice(*dc, pts[i].x, pts[i].y));
  std::vector<PointD> all;
  if (CallScope::Wanting(*dc)) {
    all.push_back(ToDevice(*dc, dc->st.pos.x, dc->st.pos.y));
    all.insert(all.end(), d.begin(), d.end());
  }
  CallScope note(*dc, "polylineto", all);
  PolyLineTo(*dc, d);
  if (count) dc->st.pos = PointD{double(pts[count - 1].x), double(pts[count - 1].y)};
  return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD polys) {
  GDI_META(hdc, PolyPoly(gdi::emr::POLYPOLYLINE, pts, counts, polys));
  if (!pts || !counts) return FALSE;
  size_t k = 0;
  for (DWORD i = 0; i < polys; ++i) {
    // Counts must fit an int. A bad count stops the loop, but polylines already drawn stay drawn.
    if (counts[i] < 2 || counts[i] > 0x7FFFFFFF) return FALSE;
    if (!Polyline(hdc, pts + k, static_cast<int>(counts[i]))) return FALSE;
    k += counts[i];
  }
  return TRUE;
}

BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polys) {
  GDI_META(hdc, PolyPolyInt(gdi::emr::POLYPOLYGON, pts, counts, static_cast<size_t>(polys)));
  auto dc = Dc(hdc);
  if (!dc || !pts || !counts || polys <= 0) return FALSE;
  std::vector<Figure> figs;
  size_t k = 0;
  for (int i = 0; i < polys; ++i) {
    if (counts[i] < 2) return FALSE;
    Figure f;
    f.closed = true;
    for (int j = 0; j < counts[i]; ++j, ++k) f.pts.push_back(ToDevice(*dc, pts[k].x, pts[k].y));
    figs.push_back(std::move(f));
  }
  std::vector<PointD> all;
  if (CallScope::Wanting(*dc))
    for (const Figure& f : figs) all.insert(all.end(), f.pts.begin(), f.pts.end());
  CallScope note(*dc, polys == 1 ? "polygon" : "polypolygon", all);
  // All polygons go in one fill call, so the fill mode applies across them. Two overlapping
  // polygons under ALTERNATE leave their overlap unfilled.
  DrawFigures(*dc, figs, true, dc->st.polyFill);
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int count) {
  GDI_META(hdc, Points(gdi::emr::POLYGON, pts, static_cast<size_t>(count)));
  if (count < 2) return FALSE;
  // The single count is passed as a one-entry counts array.
  return PolyPolygon(hdc, pts, &count, 1);
}

namespace {
std::vector<PointD> BezierPoints(const DcObject& dc, PointD start, const POINT* pts, DWORD count) {
  std::vector<PointD> out;
  PointD p0 = start;
  // Each curve takes three points and starts where the previous one ended. A remainder of fewer
  // than three points is ignored.
  for (DWORD i = 0; i + 2 < count; i += 3) {
    PointD p1 = ToDevice(dc, pts[i].x, pts[i].y), p2 = ToDevice(dc, pts[i + 1].x, pts[i + 1].y),
           p3 = ToDevice(dc, pts[i + 2].x, pts[i + 2].y);
    Flatten(p0, p1, p2, p3, out, 0);
    p0 = p3;
  }
  return out;
}
}  // namespace

BOOL PolyBezier(HDC hdc, const POINT* pts, DWORD count) {
  GDI_META(hdc, Points(gdi::emr::POLYBEZIER, pts, count));
  auto dc = Dc(hdc);
  // PolyBezier needs 1 + 3n points.
  if (!dc || !pts || count < 1 || (count - 1) % 3) return FALSE;
  Figure f;
  f.pts.push_back(ToDevice(*dc, pts[0].x, pts[0].y));
  std::vector<PointD> ctl;
  if (CallScope::Wanting(*dc))
    for (DWORD i = 0; i < count; ++i) ctl.push_back(ToDevice(*dc, pts[i].x, pts[i].y));
  CallScope note(*dc, "polybezier", ctl);
  auto rest = BezierPoints(*dc, f.pts[0], pts + 1, count - 1);
  f.pts.insert(f.pts.end(), rest.begin(), rest.end());
  DrawFigures(*dc, {f}, false, ALTERNATE);
  return TRUE;
}

BOOL PolyBezierTo(HDC hdc, const POINT* pts, DWORD count) {
  GDI_META(hdc, Points(gdi::emr::POLYBEZIERTO, pts, count));
  auto dc = Dc(hdc);
  // PolyBezierTo needs 3n points. Zero points draws nothing and leaves the position.
  if (!dc || !pts || count % 3) return FALSE;
  std::vector<PointD> ctl;
  if (CallScope::Wanting(*dc)) {
    ctl.push_back(ToDevice(*dc, dc->st.pos.x, dc->st.pos.y));
    for (DWORD i = 0; i < count; ++i) ctl.push_back(ToDevice(*dc, pts[i].x, pts[i].y));
  }
  CallScope note(*dc, "polybezierto", ctl);
  auto d = BezierPoints(*dc, ToDevice(*dc, dc->st.pos.x, dc->st.pos.y), pts, count);
  PolyLineTo(*dc, d);
  if (count) dc->st.pos = PointD{double(pts[count - 1].x), double(pts[count - 1].y)};
  return TRUE;
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  GDI_META(hdc, Box(gdi::emr::RECTANGLE, l, t, r, b));
  auto dc = Dc(hdc);
  if (!dc) return FALSE;
  CallScope note(*dc, "rectangle", {ToDevice(*dc, l, t), ToDevice(*dc, r, b)});
  if (!AxisAligned(*dc)) {
    // Under rotation or shear the four corners are mapped one by one and drawn as a closed
    // polygon.
    Figure f{{ToDevice(*dc, l, t), ToDevice(*dc, r, t), ToDevice(*dc, r, b), ToDevice(*dc, l, b)}, true};
    DrawFigures(*dc, {f}, true, ALTERNATE);
    return TRUE;
  }
  DBox d = FrameBox(*dc, l, t, r, b);
  // An empty box draws nothing but still returns TRUE.
  if (d.r - d.l < 1 || d.b - d.t < 1) return TRUE;
  // Right and bottom are exclusive, so the outline runs on pixels d.r - 1 and d.b - 1.
  Figure f{{PointD{d.l, d.t}, PointD{d.r - 1, d.t}, PointD{d.r - 1, d.b - 1}, PointD{d.l, d.b - 1}}, true};
  if (dc->pathOpen) {
    dc->path.push_back(f);
    return TRUE;
  }
  PenInfo pen = ResolvePen(*dc);
  if (!pen.null && pen.cosmetic) {
    // The interior inside the one-pixel outline, so each pixel is painted once.
    Figure in{{PointD{d.l + 1, d.t + 1}, PointD{d.r - 1, d.t + 1}, PointD{d.r - 1, d.b - 1}, PointD{d.l + 1, d.b - 1}}, true};
    // For XOR-like rop2 values, a pixel painted twice by fill and outline would cancel out; the
    // inset interior avoids that.
    FillFigures(*dc, {in}, ALTERNATE);
  } else {
    FillFigures(*dc, {f}, ALTERNATE);
  }
  StrokeFigures(*dc, {f});
  return TRUE;
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h) {
  GDI_META(hdc, RoundRect(l, t, r, b, w, h));
  auto dc = Dc(hdc);
  if (!dc) return FALSE;
  CallScope note(*dc, "roundrect", {ToDevice(*dc, l, t), ToDevice(*dc, r, b)},
                 {std::fabs(w * DcToDevice(*dc).m11), std::fabs(h * DcToDevice(*dc).m22)});
  Matrix m = DcToDevice(*dc);
  Figure f;
  f.closed = true;
  // Traces the quadrants counter-clockwise from the top-right corner: top-right, top-left,
  // bottom-left, bottom-right. The closed figure joins them with straight sides.
  auto corners = [&](double x0, double y0, double x1, double y1, double rx, double ry, double stepR) {
    ArcPoints(x1 - rx, y0 + ry, rx, ry, 0, M_PI / 2, f.pts, stepR);
    ArcPoints(x0 + rx, y0 + ry, rx, ry, M_PI / 2, M_PI / 2, f.pts, stepR);
    ArcPoints(x0 + rx, y1 - ry, rx, ry, M_PI, M_PI / 2, f.pts, stepR);
    ArcPoints(x1 - rx, y1 - ry, rx, ry, 3 * M_PI / 2, M_PI / 2, f.pts, stepR);
  };
  if (!AxisAligned(*dc)) {
    // Made in logical units and carried through the transform.
    double x0 = std::min(l, r), x1 = std::max(l, r), y0 = std::min(t, b), y1 = std::max(t, b);
    // Corner radii are half the given ellipse size, capped at half the box.
    double rx = std::min(std::fabs(w) / 2.0, (x1 - x0) / 2), ry = std::min(std::fabs(h) / 2.0, (y1 - y0) / 2);
    double scale = std::sqrt(std::fabs(m.Det()));
    corners(x0, y0, x1, y1, rx, ry, std::max(rx, ry) * scale);
    for (PointD& p : f.pts) p = ToDevice(*dc, p.x, p.y);
    DrawFigures(*dc, {f}, true, ALTERNATE);
    return TRUE;
  }
  DBox full = DeviceBox(*dc, l, t, r, b);
  DBox d = FrameBox(*dc, l, t, r, b);
  if (d.r - d.l < 1 || d.b - d.t < 1) return TRUE;
  // An inside-frame pen's line runs inside the corners by as much as the box.
  double rx = std::min(std::max(std::fabs(w * m.m11) / 2 - (d.l - full.l), 0.0), (d.r - 1 - d.l) / 2);
  double ry = std::min(std::max(std::fabs(h * m.m22) / 2 - (d.t - full.t), 0.0), (d.b - 1 - d.t) / 2);
  corners(d.l, d.t, d.r - 1, d.b - 1, rx, ry, -1);
  DrawFigures(*dc, {f}, true, ALTERNATE);
  return TRUE;
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  GDI_META(hdc, Box(gdi::emr::ELLIPSE, l, t, r, b));
  auto dc = Dc(hdc);
  if (!dc) return FALSE;
  CallScope note(*dc, "ellipse", {ToDevice(*dc, l, t), ToDevice(*dc, r, b)});
  Figure f;
  f.closed = true;
  if (!AxisAligned(*dc)) {
    auto lp = EllipsePoints((l + static_cast<double>(r)) / 2, (t + static_cast<double>(b)) / 2,
                            (static_cast<double>(r) - l) / 2, (static_cast<double>(b) - t) / 2);
    for (PointD p : lp) f.pts.push_back(ToDevice(*dc, p.x, p.y));
  } else {
    DBox d = FrameBox(*dc, l, t, r, b);
    if (d.r - d.l < 1 || d.b - d.t < 1) return TRUE;
    // The ellipse fits the inclusive pixel box, as ArcFigure's does.
    f.pts = EllipsePoints((d.l + d.r - 1) / 2, (d.t + d.b - 1) / 2, (d.r - 1 - d.l) / 2, (d.b - 1 - d.t) / 2);
  }
  DrawFigures(*dc, {f}, true, ALTERNATE);
  return TRUE;
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  GDI_META(hdc, ArcLike(gdi::emr::ARC, l, t, r, b, xs, ys, xe, ye));
  auto dc = Dc(hdc);
  if (!dc) return FALSE;
  CallScope note(*dc, "arc", {ToDevice(*dc, l, t), ToDevice(*dc, r, b), ToDevice(*dc, xs, ys), ToDevice(*dc, xe, ye)});
  Figure f;
  double cx, cy;
  // A degenerate box draws nothing but returns TRUE.
  if (!ArcFigure(*dc, l, t, r, b, xs, ys, xe, ye, f.pts, cx, cy)) return TRUE;
  DrawFigures(*dc, {f}, false, ALTERNATE);
  return TRUE;
}

BOOL ArcTo(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  GDI_META(hdc, ArcLike(gdi::emr::ARCTO, l, t, r, b, xs, ys, xe, ye));
  auto dc = Dc(hdc);
  if (!dc) return FALSE;
  CallScope note(*dc, "arcto", {ToDevice(*dc, l, t), ToDevice(*dc, r, b), ToDevice(*dc, xs, ys), ToDevice(*dc, xe, ye)});
  std::vector<PointD> pts;
  double cx, cy;
  if (!ArcFigure(*dc, l, t, r, b, xs, ys, xe, ye, pts, cx, cy)) return TRUE;
  // PolyLineTo also draws a line from the current position to the arc's start.
  PolyLineTo(*dc, pts);
  Matrix inv;
  // The arc's end becomes the new logical position, rounded. The origin is removed before the
  // inverse mapping, as GetPath does. A singular transform leaves the position unchanged.
  if (DcToDevice(*dc).Invert(inv)) {
    PointD e{pts.back().x - dc->origin.x, pts.back().y - dc->origin.y};
    dc->st.pos = inv.Apply(e.x, e.y);
    dc->st.pos = PointD{std::round(dc->st.pos.x), std::round(dc->st.pos.y)};
  }
  return TRUE;
}

namespace {

// A chord closes the arc with its chord; a pie closes it through the centre.
BOOL ClosedArc(HDC hdc, const char* name, bool through_centre, int l, int t, int r, int b, int xs, int ys,
               int xe, int ye) {
  auto dc = Dc(hdc);
  if (!dc) return FALSE;
  CallScope note(*dc, name, {ToDevice(*dc, l, t), ToDevice(*dc, r, b), ToDevice(*dc, xs, ys), ToDevice(*dc, xe, ye)});
  Figure f;
  f.closed = true;
  double cx, cy;
  if (!ArcFigure(*dc, l, t, r, b, xs, ys, xe, ye, f.pts, cx, cy, true)) return TRUE;
  // A pie's extra centre point, with closing, gives the two radii. A chord closes straight from
  // end to start.
  if (through_centre) f.pts.push_back(PointD{cx, cy});
  DrawFigures(*dc, {f}, true, ALTERNATE);
  return TRUE;
}

}  // namespace

BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  GDI_META(hdc, ArcLike(gdi::emr::CHORD, l, t, r, b, xs, ys, xe, ye));
  return ClosedArc(hdc, "chord", false, l, t, r, b, xs, ys, xe, ye);
}

BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  GDI_META(hdc, ArcLike(gdi::emr::PIE, l, t, r, b, xs, ys, xe, ye));
  return ClosedArc(hdc, "pie", true, l, t, r, b, xs, ys, xe, ye);
}

BOOL AngleArc(HDC hdc, int x, int y, DWORD radius, FLOAT start, FLOAT sweep) {
  GDI_META(hdc, AngleArc(x, y, radius, start, sweep));
  auto dc = Dc(hdc);
  // Radii above 0x7FFFFFFF fail. Angles are in degrees, and a negative sweep runs clockwise.
  if (!dc || radius > 0x7FFFFFFF) return FALSE;
  double r = radius, a0 = start * M_PI / 180, sw = sweep * M_PI / 180;
  Matrix m = DcToDevice(*dc);
  double scale = std::sqrt(std::fabs(m.Det()));
  CallScope note(*dc, "anglearc", {ToDevice(*dc, x, y), ToDevice(*dc, dc->st.pos.x, dc->st.pos.y)},
                 {r * scale, start, sweep});
  // The step follows ArcPoints' 0.25-pixel rule, using the radius in device pixels.
  double step = r * scale > 0.25 ? 2 * std::acos(std::max(-1.0, 1 - 0.25 / (r * scale))) : M_PI / 4;
  int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sw) / step)), 1, 1 << 20);
  std::vector<PointD> pts;
  PointD last{};
  for (int i = 0; i <= n; ++i) {
    double a = a0 + sw * i / n;
    last = PointD{x + r * std::cos(a), y - r * std::sin(a)};
    pts.push_back(ToDevice(*dc, last.x, last.y));
  }
  PolyLineTo(*dc, pts);
  // The position is left at the arc's end in logical units, unrounded.
  dc->st.pos = last;
  return TRUE;
}

namespace {
bool FillDeviceRegion(DcObject& dc, const Region& r, const Paint& p, int rop2) {
  if (!dc.backend) return true;
  // The region is cut to the effective clip. A DC without a backend counts as success.
  dc.backend->FillRegion(Region::Combine(r, EffectiveClip(dc), RGN_AND), p, rop2);
  return true;
}
Region RectRegion(const DcObject& dc, const RECT& rc) {
  DBox d = DeviceBox(dc, rc.left, rc.top, rc.right, rc.bottom);
  // The device box is clamped to ±4e18 so the conversion to int64 stays in range.
  auto c = [](double v) { return static_cast<int64_t>(std::clamp(v, -4e18, 4e18)); };
  return Region::FromRect(c(d.l), c(d.t), c(d.r), c(d.b));
}
}  // namespace

int FillRect(HDC hdc, const RECT* rc, HBRUSH brush) {
  GDI_META(hdc, FillRect(rc, brush));
  auto dc = Dc(hdc);
  if (!dc || !rc) return 0;
  if (!FindAs<BrushObject>(brush, OBJ_BRUSH)) return 0;
  // The brush must be a live brush object. The fill always uses R2_COPYPEN, whatever the DC's
  // rop2.
  return FillDeviceRegion(*dc, RectRegion(*dc, *rc), BrushPaint(*dc, brush), R2_COPYPEN);
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush) {
  GDI_META(hdc, FrameRect(rc, brush));
  auto dc = Dc(hdc);
  if (!dc || !rc || !FindAs<BrushObject>(brush, OBJ_BRUSH)) return 0;
  Region outer = RectRegion(*dc, *rc);
  RECT b = outer.Box();
  // The inner box is inset by one pixel on each side, leaving a one-pixel frame. A box 2 pixels or
  // less across has an empty inner box, so it is filled whole.
  Region inner = Region::FromRect(int64_t{b.left} + 1, int64_t{b.top} + 1, int64_t{b.right} - 1, int64_t{b.bottom} - 1);
  return FillDeviceRegion(*dc, Region::Combine(outer, inner, RGN_DIFF), BrushPaint(*dc, brush), R2_COPYPEN);
}

BOOL InvertRect(HDC hdc, const RECT* rc) {
  GDI_META(hdc, InvertRect(rc));
  auto dc = Dc(hdc);
  if (!dc || !rc) return FALSE;
  Paint p;
  p.kind = Paint::Kind::Solid;
  // R2_NOT inverts the destination, so the paint's colour plays no part.
  return FillDeviceRegion(*dc, RectRegion(*dc, *rc), p, R2_NOT);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  GDI_META(hdc, SetPixel(x, y, color));
  auto dc = Dc(hdc);
  if (!dc || !dc->backend) return CLR_INVALID;
  PointD p = ToDevice(*dc, x, y);
  // Positions are rounded and clamped into int; anything left of or above the surface becomes -1,
  // outside any clip.
  int px = static_cast<int>(std::clamp(std::floor(p.x + 0.5), -1.0, 2147483647.0));
  int py = static_cast<int>(std::clamp(std::floor(p.y + 0.5), -1.0, 2147483647.0));
  if (!EffectiveClip(*dc).Contains(px, py)) return CLR_INVALID;
  return dc->backend->SetPixel(px, py, color);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC hdc, int x, int y) {
  auto dc = Dc(hdc);
  if (!dc || !dc->backend) return CLR_INVALID;
  PointD p = ToDevice(*dc, x, y);
  int px = static_cast<int>(std::clamp(std::floor(p.x + 0.5), -1.0, 2147483647.0));
  int py = static_cast<int>(std::clamp(std::floor(p.y + 0.5), -1.0, 2147483647.0));
  if (!EffectiveClip(*dc).Contains(px, py)) return CLR_INVALID;
  return dc->backend->GetPixel(px, py);
}

// Paths.
BOOL BeginPath(HDC hdc) {
  GDI_META(hdc, Bare(gdi::emr::BEGINPATH));
  auto dc = Dc(hdc);
  if (!dc) return FALSE;
  // A new path discards any earlier one. It is seeded with a figure at the current position so a
  // first LineTo continues from it.
  dc->path.clear();
  dc->pathOpen = true;
  dc->pathDone = false;
  dc->path.push_back(Figure{{ToDevice(*dc, dc->st.pos.x, dc->st.pos.y)}, false});
  return TRUE;
}

BOOL EndPath(HDC hdc) {
  GDI_META(hdc, Bare(gdi::emr::ENDPATH));
  auto dc = Dc(hdc);
  if (!dc || !dc->pathOpen) return FALSE;
  dc->pathOpen = false;
  dc->pathDone = true;
  // Figures with fewer than two points, such as the seed or a lone MoveToEx, are dropped.
  dc->path.erase(std::remove_if(dc->path.begin(), dc->path.end(), [](const Figure& f) { return f.pts.size() < 2; }),
                 dc->path.end());
  return TRUE;
}

BOOL AbortPath(HDC hdc) {
  GDI_META(hdc, Bare(gdi::emr::ABORTPATH));
  auto dc = Dc(hdc);
  if (!dc) return FALSE;
  dc->path.clear();
  dc->pathOpen = dc->pathDone = false;
  return TRUE;
}

BOOL CloseFigure(HDC hdc) {
  GDI_META(hdc, Bare(gdi::emr::CLOSEFIGURE));
  auto dc = Dc(hdc);
  if (!dc || !dc->pathOpen || dc->path.empty()) return FALSE;
  // A closed figure makes the next segment start a new figure, because LineSegment never extends a
  // closed one.
  dc->path.back().closed = true;
  return TRUE;
}

BOOL FlattenPath(HDC hdc) {
  GDI_META(hdc, Bare(gdi::emr::FLATTENPATH));
  auto dc = Dc(hdc);
  // Curves and arcs are stored as polylines already, so there is nothing to flatten. It succeeds
  // only on a finished path.
  return dc && dc->pathDone;  // figures are kept flat already
}

namespace {
// The path is consumed: later path calls fail until another BeginPath and EndPath.
bool TakePath(DcObject& dc, std::vector<Figure>& out) {
  if (!dc.pathDone) return false;
  out = std::move(dc.path);
  dc.path.clear();
  dc.pathDone = false;
  return true;
}
}  // namespace

BOOL StrokePath(HDC hdc) {
  GDI_META(hdc, PathDraw(gdi::emr::STROKEPATH));
  auto dc = Dc(hdc);
  std::vector<Figure> figs;
  if (!dc || !TakePath(*dc, figs)) return FALSE;
  CallScope note(*dc, "strokepath", {});
  StrokeFigures(*dc, figs);
  return TRUE;
}

BOOL FillPath(HDC hdc) {
  GDI_META(hdc, PathDraw(gdi::emr::FILLPATH));
  auto dc = Dc(hdc);
  std::vector<Figure> figs;
  if (!dc || !TakePath(*dc, figs)) return FALSE;
  CallScope note(*dc, "fillpath", {});
  FillFigures(*dc, figs, dc->st.polyFill);
  return TRUE;
}

BOOL StrokeAndFillPath(HDC hdc) {
  GDI_META(hdc, PathDraw(gdi::emr::STROKEANDFILLPATH));
  auto dc = Dc(hdc);
  std::vector<Figure> figs;
  if (!dc || !TakePath(*dc, figs)) return FALSE;
  CallScope note(*dc, "strokeandfillpath", {});
  FillFigures(*dc, figs, dc->st.polyFill);
  // Every figure is closed for the stroke after the fill, so open figures get their closing edge
  // outlined.
  for (Figure& f : figs) f.closed = true;
  StrokeFigures(*dc, figs);
  return TRUE;
}

namespace {
bool PathRegion(DcObject& dc, Region& out) {
  std::vector<Figure> figs;
  if (!TakePath(dc, figs)) return false;
  std::vector<std::vector<PointD>> polys;
  for (Figure& f : figs) {
    // Points are moved from surface pixels into the DC's device coordinates before the region is
    // made.
    for (PointD& p : f.pts) { p.x -= dc.origin.x; p.y -= dc.origin.y; }
    polys.push_back(PixelCentrePolygon(f.pts));
  }
  // Cut to the surface (in the DC's device coordinates): nothing beyond it
  // can be drawn, and a path reaching far past the page is not scanned
  // row by row out there.
  RECT surface{};
  if (dc.backend)
    surface = RECT{-dc.origin.x, -dc.origin.y, dc.backend->Width() - dc.origin.x, dc.backend->Height() - dc.origin.y};
  out = PolygonRegion(polys, dc.st.polyFill, dc.backend ? &surface : nullptr);
  return true;
}
}  // namespace

HRGN PathToRegion(HDC hdc) {
  auto dc = Dc(hdc);
  Region r;
  if (!dc || !PathRegion(*dc, r)) return 0;
  // The region becomes a new object whose handle the caller receives. The path is consumed either
  // way.
  auto o = std::make_shared<RegionObject>();
  o->region = std::move(r);
  return AddObject(o);
}

BOOL SelectClipPath(HDC hdc, int mode) {
  GDI_META(hdc, Value(gdi::emr::SELECTCLIPPATH, static_cast<DWORD>(mode)));
  auto dc = Dc(hdc);
  Region r;
  // Modes outside RGN_AND..RGN_COPY fail before the path is taken, so it survives such a call.
  if (!dc || mode < RGN_AND || mode > RGN_COPY || !PathRegion(*dc, r)) return FALSE;
  return SetClip(*dc, &r, mode) != ERROR;
}

int GetPath(HDC hdc, POINT* pts, BYTE* types, int count) {
  auto dc = Dc(hdc);
  if (!dc || !dc->pathDone) return -1;
  int total = 0;
  for (const Figure& f : dc->path) total += static_cast<int>(f.pts.size());
  // A count of 0 asks only for the number of points. The path is not consumed here.
  if (count == 0) return total;
  if (count < total || !pts || !types) return -1;
  Matrix inv;
  if (!DcToDevice(*dc).Invert(inv)) return -1;
  int k = 0;
  for (const Figure& f : dc->path)
    for (size_t i = 0; i < f.pts.size(); ++i, ++k) {
      // Points are mapped back to logical units through the inverse transform. A closed
      // three-point figure gets the types MOVETO, LINETO, LINETO|CLOSEFIGURE.
      PointD p = inv.Apply(f.pts[i].x - dc->origin.x, f.pts[i].y - dc->origin.y);
      pts[k] = POINT{static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))};
      types[k] = i == 0 ? PT_MOVETO : PT_LINETO;
      if (f.closed && i + 1 == f.pts.size()) types[k] |= PT_CLOSEFIGURE;
    }
  return total;
}
