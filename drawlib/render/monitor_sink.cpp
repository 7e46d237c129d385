/*
 * Turns the renderer's primitives, given in drawing units, into GDI drawing on a bitmap's device
 * context. Each point goes through ToDevice and is then rounded by RoundPt. Lines are clipped
 * before they reach the cosmetic line drawer or LineTo, and arcs are split where they cross the
 * widened border. beginElement sets the pen colour, style and dash for the element and keeps the
 * view, which fillBegin reads to build a face's brush. A fill runs from fillBegin through its
 * figures and holes to fillEnd, which cuts the holes out of the outline region and paints what is
 * left. The pen colour and style are cached, and PenChanged makes the line drawer begin again
 * before the next line.
 */
#include "drawlib/render/monitor_sink.h"

#include <algorithm>
#include <cmath>

#include "drawlib/gdi_draw.h"
#include "drawlib/geometry/curves.h"
#include "drawlib/paint.h"
#include "drawlib/render/text_truetype.h"

namespace {

// Besides meaning white, this value is the 24-bit mask that drops the top byte of any colour.
constexpr int32_t kWhite = 0xFFFFFF;
// Device coordinates beyond this are held at it: no bitmap comes near, and
// the integer rasteriser stays in range.
constexpr double kDeviceLimit = 1 << 28;

// Red sits in the low byte, so Rgb(255, 128, 0) is 0x0080FF.
int32_t Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
int Red(int32_t c) { return c & 0xFF; }
int Green(int32_t c) { return (c >> 8) & 0xFF; }
int Blue(int32_t c) { return (c >> 16) & 0xFF; }

POINT RoundPt(MathPt p) {
  // Halves away from zero, as Math_RoundHalfAway, without its library
  // calls: every point of a view passes here. Within the device limit the
  // fraction v - trunc(v) is exact, so the result is the same to the last
  // bit (a point that is not a number stays 0).
  auto one = [](double v) -> LONG {
    if (std::isnan(v)) return 0;
    v = std::clamp(v, -kDeviceLimit, kDeviceLimit);
    // Example: -2.5 gives i = -2 and a fraction of -0.5, so the result is -3; 2.49 gives i = 2 and
    // a fraction of 0.49, so the result stays 2.
    const LONG i = static_cast<LONG>(v);
    const double fraction = v - static_cast<double>(i);
    return i + static_cast<LONG>(fraction >= 0.5) - static_cast<LONG>(fraction <= -0.5);
  };
  return POINT{one(p.x), one(p.y)};
}

// Liang-Barsky against [lo, hi] on both axes: false when nothing is left.
bool ClipSegment(double* x1, double* y1, double* x2, double* y2, double xlo, double ylo,
                 double xhi, double yhi) {
  // t runs from 0 at the first end to 1 at the second. Edges with p < 0 are entered and raise t0;
  // edges with p > 0 are left and lower t1. Example: x from -5 to 5 against xlo = -1 gives r =
  // 0.4, so x1 becomes -1.
  double t0 = 0, t1 = 1, dx = *x2 - *x1, dy = *y2 - *y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {*x1 - xlo, xhi - *x1, *y1 - ylo, yhi - *y1};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to this edge is rejected outright when it lies outside it, and is
    // otherwise unaffected by the edge.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double r = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
  }
  if (t0 > t1) return false;
  // Both new ends are computed from the original start, so overwriting x2 first does not disturb
  // x1.
  double ox = *x1, oy = *y1;
  *x2 = ox + t1 * dx, *y2 = oy + t1 * dy;
  *x1 = ox + t0 * dx, *y1 = oy + t0 * dy;
  return true;
}

// Visual counter-clockwise angle of p about c in a y-down device.
double VisualAngle(MathPt c, MathPt p) { return std::atan2(-(p.y - c.y), p.x - c.x); }

// Brings the counter-clockwise angle into [0, 2π). For example, from 3π/2 to π/2 the raw
// difference is -π, which becomes π.
double Sweep(double from, double to) {
  double s = to - from;
  while (s < 0) s += 2 * M_PI;
  while (s >= 2 * M_PI) s -= 2 * M_PI;
  return s;
}


// Callback for Dash_SplitCentred with the sink as user data. The points arrive already in device
// units, so they go straight to DeviceLine.
void DrawDash(const MathPt* points, int count, void* user) {
  auto* sink = static_cast<MonitorSink*>(user);
  for (int i = 1; i < count; ++i) sink->DeviceLine(points[i - 1], points[i]);
}

}  // namespace

// Any index not listed here, -1 included, comes out white.
int32_t MonDraw_IndexColour(int k) {
  switch (k) {
    case 0: return Rgb(51, 153, 153);
    case 1: return Rgb(255, 255, 0);
    case 2: return Rgb(255, 0, 0);
    case 3: return Rgb(0, 255, 0);
    case 4: return Rgb(0, 128, 255);
    case 5: return Rgb(255, 128, 0);
    case 6: return Rgb(128, 255, 0);
    case 7: return Rgb(255, 128, 255);
    case 8: return Rgb(0, 255, 255);
    case 9: return Rgb(153, 0, 255);
    case -2: return Rgb(128, 128, 128);
    default: return kWhite;
  }
}

// The order is: the table entry, then the pen record's colour masked to 24 bits (override 0 only),
// then an index. Example: override 13 gives 13 % 10 = 3, which is green; with override 0 and no
// record colour, pen 12 gives index 2, which is red.
int32_t MonDraw_ElementColour(const ElementView& view, const int32_t* table_colour) {
  if (view.override_colour == 0) {
    if (table_colour) return *table_colour;
    if (view.attr && view.attr->pen_record.colour != -1) return view.attr->pen_record.colour & kWhite;
  }
  // A negative override is its own index: -1 white, -2 grey.
  int k = view.override_colour > 0 ? view.override_colour % 10
          : view.override_colour < 0 ? view.override_colour
          : (view.attr ? view.attr->pen : 0) % 10;
  return MonDraw_IndexColour(k);
}

MonitorSink::MonitorSink(HDC dc, double ox, double oy, double s, int width, int height)
    : dc_(dc), ox_(ox), oy_(oy), s_(s), h_(height), clip_w_(width), clip_h_(height) {
  // unit is one pixel in drawing units; a scale of zero or below takes 1, so nothing is divided by
  // it. At s = 0.5, a pixel is 2 units and mark_circle_below is 7.
  const double unit = s > 0 ? 1 / s : 1;
  detail_.pixel = unit;
  detail_.mark_circle_below = 3.5 * unit;
  detail_.arrow_line_only_at = 3 * unit;
  detail_.lsym_band_below = 3 * unit;
  detail_.text_frame_at = 6 * unit;
  detail_.spline_piece = 5 * unit;
  detail_.clothoid_step = 1.14 * unit;
}

MonitorSink::~MonitorSink() {
  // The null brush is selected first because GDI does not delete an object still selected into a
  // DC.
  if (brush_) {
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    DeleteObject(brush_);
  }
}

void MonitorSink::SetClip(int width, int height) {
  clip_w_ = width;
  clip_h_ = height;
}

void MonitorSink::SetBackground(int32_t colour, int invert_equal) {
  // The colour is masked so that InvertEqual compares plain RGB.
  background_ = colour & kWhite;
  invert_equal_ = invert_equal;
}

MathPt MonitorSink::ToDevice(MathPt p) const {
  // Y is flipped for the y-down bitmap. Example: ox = 100, oy = 50, s = 2, h = 480 maps (110, 60)
  // to (20, 459).
  return {(p.x - ox_) * s_, h_ - (p.y - oy_) * s_ - 1};
}

int32_t MonitorSink::InvertEqual(int32_t colour) const {
  // An element drawn exactly in the background colour gets its complement instead, so on a white
  // background it is drawn black.
  if (invert_equal_ && colour == background_)
    return Rgb(255 - Red(colour), 255 - Green(colour), 255 - Blue(colour));
  return colour;
}

void MonitorSink::SetStyle(int style) {
  // Pens are changed only when they differ: most elements share them.
  if (style == style_) return;
  Gdi_SetPenStyle(dc_, style);
  style_ = style;
  PenChanged();
}

void MonitorSink::SetUpPen(const ElementView& view) {
  // The dash is rebuilt for each element, so a solid element after a dashed one is not dashed.
  dash_.clear();
  const RenderAttr* a = view.attr;
  int style = PS_SOLID;
  if (a && a->kind == kRenderAttrLine) {
    static const int kStyles[] = {PS_SOLID, PS_DOT, PS_DASH, PS_DASHDOT, PS_DASHDOTDOT};
    if (a->line_kind >= 1 && a->line_kind <= 4) style = kStyles[a->line_kind];
    // Line kinds 5 and 6 keep the GDI style solid and are dashed by splitting in polyline, but
    // only for element kinds 2 and 6 that have a pattern. Kind 5 takes four pairs; kind 6 takes
    // count / 2 pairs, at most five. Both are scaled to pixels.
    if ((a->line_kind == 5 || a->line_kind == 6) && view.dash && (view.kind == 2 || view.kind == 6)) {
      int pairs = a->line_kind == 5 ? 4 : std::clamp(int(view.dash->count), 0, 10) / 2;
      for (int i = 0; i < pairs; ++i)
        dash_.push_back({view.dash->values[2 * i] * s_, view.dash->values[2 * i + 1] * s_});
    }
  }
  SetStyle(style);
  int cls = a ? a->kind : -1;
  // Attribute classes outside 1..5 with no override keep whatever pen colour the DC already has.
  if ((cls < 1 || cls > 5) && view.override_colour == 0) return;
  int32_t entry = 0;
  bool has_entry = view.override_colour == 0 && table_ && table_(view.number, &entry);
  int32_t colour = InvertEqual(MonDraw_ElementColour(view, has_entry ? &entry : nullptr));
  // The DC is left alone when it already holds this colour.
  if (colour == pen_colour_ && pen_set_) return;
  pen_colour_ = colour;
  pen_set_ = true;
  Gdi_SetPenColor(dc_, Red(pen_colour_), Green(pen_colour_), Blue(pen_colour_));
  PenChanged();
  // The text colour follows the pen so that strokes and text agree.
  Gdi_SetTextColor(dc_, Red(pen_colour_), Green(pen_colour_), Blue(pen_colour_));
}

void MonitorSink::beginElement(const ElementView& view) {
  view_ = &view;
  // The view pointer is kept until endElement, and fillBegin reads it. Kinds 16 and 20 leave the
  // pen as it is.
  if (view.kind != 16 && view.kind != 20) SetUpPen(view);
}

void MonitorSink::endElement() { view_ = nullptr; }

void MonitorSink::DeviceLine(MathPt a, MathPt b) { PixelLine(RoundPt(a), RoundPt(b)); }

void MonitorSink::PixelLine(POINT a, POINT b) {
  // Both ends beyond one side of the bitmap: nothing.
  if ((a.x < 0 && b.x < 0) || (a.y < 0 && b.y < 0) || (a.x > clip_w_ - 1 && b.x > clip_w_ - 1) ||
      (a.y > clip_h_ - 1 && b.y > clip_h_ - 1))
    return;
  // Most lines of a view lie inside the widened bitmap, where the clip
  // would give back the very same ends.
  const auto inside = [this](POINT p) { return p.x >= -1 && p.y >= -1 && p.x <= clip_w_ && p.y <= clip_h_; };
  if (!inside(a) || !inside(b)) {
    double x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
    if (!ClipSegment(&x1, &y1, &x2, &y2, -1, -1, clip_w_, clip_h_)) return;
    // The clipped ends lie within [-1, w] and [-1, h], and truncation brings them back to pixels.
    a = POINT{LONG(std::trunc(x1)), LONG(std::trunc(y1))};
    b = POINT{LONG(std::trunc(x2)), LONG(std::trunc(y2))};
  }
  // After any pen change the line drawer is begun again, lazily, at the first line that follows.
  if (!lines_ready_) {
    lines_.Begin(dc_);
    lines_ready_ = true;
  }
  if (lines_.Active()) {
    lines_.Line(a.x, a.y, b.x, b.y);
    return;
  }
  MoveToEx(dc_, a.x, a.y, nullptr);
  LineTo(dc_, b.x, b.y);
}

// The current point is kept unrounded in device units, so each lineTo rounds both of its ends
// afresh.
void MonitorSink::moveTo(MathPt p) { current_ = ToDevice(p); }

void MonitorSink::lineTo(MathPt p) {
  MathPt d = ToDevice(p);
  DeviceLine(current_, d);
  current_ = d;
}

void MonitorSink::point(MathPt p) {
  POINT d = RoundPt(ToDevice(p));
  // A point outside the bitmap is dropped rather than clipped.
  if (d.x < 0 || d.y < 0 || d.x > clip_w_ - 1 || d.y > clip_h_ - 1) return;
  MathPt dp{double(d.x), double(d.y)};
  Gdi_DrawPoint(dc_, &dp);
}

void MonitorSink::circle(MathPt centre, double radius) {
  POINT c = RoundPt(ToDevice(centre));
  double r = double(Math_RoundHalfAway(std::min(radius * s_, kDeviceLimit)));
  // This rejects a negative radius.
  if (!(r >= 0)) return;
  MathPt dc{double(c.x), double(c.y)};
  Gdi_DrawCircle(dc_, &dc, r);
}

void MonitorSink::arc3(MathPt start, MathPt middle, MathPt end) {
  MathPt a = ToDevice(start), m = ToDevice(middle), b = ToDevice(end);
  MathPt c{0, 0};
  double r = 0;
  // Collinear ends, or a radius that is infinite or past the limit, are drawn as the chord.
  if (!Math_Circle3PointsRadius(&a, &m, &b, &c, &r) || !std::isfinite(r) || r > kDeviceLimit) {
    DeviceLine(a, b);
    return;
  }
  // Counter-clockwise as seen: swap the ends of a clockwise arc.
  double a0 = VisualAngle(c, a), am = VisualAngle(c, m), a1 = VisualAngle(c, b);
  // If the middle comes after the end going counter-clockwise from the start, the arc runs
  // clockwise. Example: a0 = 0, am = -π/2 (sweep 3π/2), a1 = π (sweep π), so the ends are swapped.
  if (Sweep(a0, am) > Sweep(a0, a1)) {
    std::swap(a, b);
    std::swap(a0, a1);
  }
  double sweep = Sweep(a0, a1);
  // Crossings with the widened borders, as sweeps from the start.
  std::vector<double> cuts{0, sweep};
  const double xs[2] = {-1.0, double(clip_w_)}, ys[2] = {-1.0, double(clip_h_)};
  for (double x : xs) {
    double dx = x - c.x;
    if (std::fabs(dx) > r) continue;
    double dy = std::sqrt(r * r - dx * dx);
    for (double y : {c.y + dy, c.y - dy}) {
      double sw = Sweep(a0, VisualAngle(c, {x, y}));
      if (sw > 0 && sw < sweep) cuts.push_back(sw);
    }
  }
  for (double y : ys) {
    double dy = y - c.y;
    if (std::fabs(dy) > r) continue;
    double dx = std::sqrt(r * r - dy * dy);
    for (double x : {c.x + dx, c.x - dx}) {
      double sw = Sweep(a0, VisualAngle(c, {x, y}));
      if (sw > 0 && sw < sweep) cuts.push_back(sw);
    }
  }
  std::sort(cuts.begin(), cuts.end());
  auto at = [&](double sw) {
    double ang = a0 + sw;
    // The sine term is subtracted because device y grows downward.
    return MathPt{c.x + r * std::cos(ang), c.y - r * std::sin(ang)};
  };
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    if (cuts[i + 1] - cuts[i] <= 0) continue;
    MathPt mid = at((cuts[i] + cuts[i + 1]) / 2);
    if (mid.x < -1 || mid.y < -1 || mid.x > clip_w_ || mid.y > clip_h_) continue;
    MathPt p0 = at(cuts[i]), p1 = at(cuts[i + 1]);
    Gdi_DrawArc(dc_, &c, &p0, &p1, 1, 0, 5.0);
  }
}

void MonitorSink::polyline(const MathPt* points, int count, StrokeRole role) {
  if (count < 2) return;
  std::vector<MathPt>& dev = device_;
  dev.clear();
  for (int i = 0; i < count; ++i) dev.push_back(ToDevice(points[i]));
  // Only element lines with a dash are split; other roles, such as outlines, stay solid. device_
  // is reused so that no allocation is made per element.
  if (role == StrokeRole::kElementLine && !dash_.empty()) {
    Dash_SplitCentred(dev.data(), count, dash_.data(), int(dash_.size()), 1, DrawDash, this);
    return;
  }
  // Steps that round onto the same pixel are skipped; each point is
  // rounded once, for the skip and the line alike.
  POINT last = RoundPt(dev[0]);
  for (int i = 1; i < count; ++i) {
    POINT p = RoundPt(dev[i]);
    if (p.x == last.x && p.y == last.y) continue;
    PixelLine(last, p);
    last = p;
  }
}

void MonitorSink::SetUpBrush(const ElementView& view, const RenderAttr* face) {
  int32_t colour = kWhite;
  // Overrides -2 and -1 force grey or white. Any other value takes the face's paint colour, which
  // the pen record's colour replaces when it is set. The colour table is read only with override
  // 0.
  if (view.override_colour == -2) {
    colour = MonDraw_IndexColour(-2);
  } else if (view.override_colour == -1) {
    colour = kWhite;
  } else {
    uint8_t r = 255, g = 255, b = 255;
    if (face) VekDev_Read_HPCPAINT_RGB(face->value, &r, &g, &b);
    colour = Rgb(r, g, b);
    if (face && face->pen_record.colour != -1) colour = face->pen_record.colour & kWhite;
    int32_t entry = 0;
    if (view.override_colour == 0 && table_ && table_(view.number, &entry)) colour = entry & kWhite;
  }
  colour = InvertEqual(colour);
  int kind = 0, density = 100;
  double angle = 0, pitch = 0, width = 0;
  if (face) PPattern_Get(face->value2, &kind, &density, &angle, &pitch, &width);
  HBRUSH brush = 0;
  COLORREF ref = RGB(Red(colour), Green(colour), Blue(colour));
  // The hatch angle is quantised to sixteenths of a turn, steps of π/8. Example: π/2 gives 4,
  // which is vertical; π/4 gives 2, which falls to back-diagonal; -π/8 gives -1, then 15, which is
  // horizontal.
  int d = std::isfinite(angle) ? int(Math_RoundHalfAway(angle * 8 / M_PI) % 16) : 0;
  if (d < 0) d += 16;
  auto in = [d](std::initializer_list<int> set) { return std::find(set.begin(), set.end(), d) != set.end(); };
  if (kind == 2) {
    int hatch = in({0, 7, 8, 15}) ? HS_HORIZONTAL
                : in({3, 4, 11, 12}) ? HS_VERTICAL
                : in({5, 6, 13, 14}) ? HS_FDIAGONAL
                : HS_BDIAGONAL;
    brush = CreateHatchBrush(hatch, ref);
  } else if (kind == 3) {
    brush = CreateHatchBrush(in({0, 3, 4, 7, 8, 11, 12, 15}) ? HS_CROSS : HS_DIAGCROSS, ref);
  } else {
    // Kind 1 uses its own density; every other kind, 0 included, uses the pattern at 100.
    HBITMAP bits = Paint_DensityBrush(kind == 1 ? density : 100);
    if (bits) {
      brush = CreatePatternBrush(bits);
      DeleteObject(bits);
    }
  }
  // A density pattern's set bits take the paint colour.
  pen_set_ = false;
  SetTextColor(dc_, RGB(Red(background_), Green(background_), Blue(background_)));
  SetBkColor(dc_, ref);
  PenChanged();
  // A zero brush origin makes patterns tile from the device origin, so neighbouring fills line up.
  SetBrushOrgEx(dc_, 0, 0, nullptr);
  HGDIOBJ old = SelectObject(dc_, brush);
  // The previous brush is deleted only when it is the one this sink made.
  if (old && old == brush_) DeleteObject(old);
  brush_ = brush;
}

void MonitorSink::fillBegin(FillKind kind, const RenderAttr* face, const double*) {
  fill_kind_ = kind;
  figures_.clear();
  figure_.clear();
  holes_.clear();
  in_hole_ = false;
  // Only faces get a brush, built from the view kept by beginElement; arrowheads are filled in the
  // pen colour at fillEnd.
  if (kind == FillKind::kFace && view_) SetUpBrush(*view_, face);
}

void MonitorSink::FigurePoint(MathPt device) {
  POINT p = RoundPt(device);
  // Consecutive points on the same pixel are merged, so regions get no zero-length edges.
  if (!figure_.empty() && figure_.back().x == p.x && figure_.back().y == p.y) return;
  figure_.push_back(p);
}

void MonitorSink::fillLine(MathPt start, MathPt end) {
  // The start is added only when a figure begins; later segments are taken to continue from the
  // previous end.
  if (figure_.empty()) FigurePoint(ToDevice(start));
  FigurePoint(ToDevice(end));
}

void MonitorSink::fillArc3(MathPt start, MathPt middle, MathPt end) {
  MathPt a = ToDevice(start), m = ToDevice(middle), b = ToDevice(end);
  if (figure_.empty()) FigurePoint(a);
  MathPt c{0, 0};
  double r = 0;
  if (!Math_Circle3PointsRadius(&a, &m, &b, &c, &r) || !std::isfinite(r) || r > kDeviceLimit) {
    FigurePoint(b);
    return;
  }
  double a0 = VisualAngle(c, a), am = VisualAngle(c, m), a1 = VisualAngle(c, b);
  double dir = Sweep(a0, am) <= Sweep(a0, a1) ? 1 : -1;
  double sweep = dir > 0 ? Sweep(a0, a1) : Sweep(a1, a0);
  // Path arcs go in steps of about two pixels.
  int n = int(std::clamp(std::ceil(sweep * r / 2.0), 1.0, 100000.0));
  for (int k = 1; k <= n; ++k) {
    double ang = a0 + dir * sweep * k / n;
    FigurePoint({c.x + r * std::cos(ang), c.y - r * std::sin(ang)});
  }
}

void MonitorSink::fillCircle(MathPt centre, double radius) {
  // A circle is a figure of its own.
  if (!figure_.empty()) fillFigureEnd();
  MathPt c = ToDevice(centre);
  double r = radius * s_;
  if (!(r > 0) || r > kDeviceLimit) return;
  // At least 8 points are used; r = 10 gives 32.
  int n = int(std::clamp(std::ceil(2 * M_PI * r / 2.0), 8.0, 100000.0));
  for (int k = 0; k < n; ++k) {
    double ang = 2 * M_PI * k / n;
    FigurePoint({c.x + r * std::cos(ang), c.y - r * std::sin(ang)});
  }
  fillFigureEnd();
}

void MonitorSink::fillFigureEnd() {
  // Figures of fewer than three points are dropped. Inside a hole, figures go to the list that
  // holeBegin opened last.
  if (figure_.size() >= 3) (in_hole_ ? holes_.back() : figures_).push_back(figure_);
  figure_.clear();
}

void MonitorSink::holeBegin() {
  fillFigureEnd();
  // Each hole gets its own list and is cut out on its own in fillEnd.
  holes_.emplace_back();
  in_hole_ = true;
}

void MonitorSink::holeEnd() {
  fillFigureEnd();
  in_hole_ = false;
}

namespace {

HRGN RegionOf(const std::vector<std::vector<POINT>>& figures) {
  std::vector<POINT> pts;
  std::vector<INT> counts;
  for (const auto& f : figures) {
    pts.insert(pts.end(), f.begin(), f.end());
    counts.push_back(INT(f.size()));
  }
  if (counts.empty()) return 0;
  // With ALTERNATE filling, overlapping figures of one list cancel where they overlap, as under
  // the even-odd rule.
  return CreatePolyPolygonRgn(pts.data(), counts.data(), int(counts.size()), ALTERNATE);
}

}  // namespace

void MonitorSink::fillEnd() {
  // A last figure left open is closed first. Each hole's region is then subtracted from the
  // outline before painting.
  fillFigureEnd();
  HRGN region = RegionOf(figures_);
  if (region) {
    for (const auto& hole : holes_) {
      HRGN cut = RegionOf(hole);
      if (!cut) continue;
      CombineRgn(region, region, cut, RGN_DIFF);
      DeleteObject(cut);
    }
    if (fill_kind_ == FillKind::kArrowhead) {
      HBRUSH solid = CreateSolidBrush(RGB(Red(pen_colour_), Green(pen_colour_), Blue(pen_colour_)));
      FillRgn(dc_, region, solid);
      DeleteObject(solid);
    } else if (brush_) {
      FillRgn(dc_, region, brush_);
    }
    DeleteObject(region);
  }
  figures_.clear();
  holes_.clear();
}

void MonitorSink::trueTypeText(const TrueTypeRun& run) {
  MathPt a = ToDevice(run.start), b = ToDevice(run.end);
  MonDraw_TextOutFont(dc_, run.face, run.text, run.length, a, b, run.height * s_, run.width_ratio,
                      run.italic, run.extended);
  // The line drawer is begun again before the next line after the text is drawn.
  PenChanged();
}

void MonitorSink::image(const uint8_t*, int, int) {
  // Images are drawn by the renderer's image pass into its image layer.
}
