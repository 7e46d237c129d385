/*
 * Paints an SfcDrawing into a GDI device context. Sfc_Draw checks the placement, has a Painter
 * compute the bounding box of the placed sheet, saves the DC and clips to that box. It then hands
 * each figure, in file order, to the Painter's Figure overloads and finally restores the DC. The
 * Painter maps paper millimetres to device units through one placement transform. Curves become
 * point lists, and every path is clipped in floating point to the sheet box, widened by the pen,
 * before it is rounded to integer points; pens and fonts are created per figure and released when
 * their Selected ends.
 */
#include "maker/stepfile/sfc_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_text.h"
#include "platform/kernel/text.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// DC coordinates are 32-bit; a sheet placed beyond this is refused.
constexpr double kMaxDeviceCoordinate = 1 << 30;
// Points of one circle or arc: enough for a quarter pixel of error on any
// page, bounded for radii no page shows whole.
constexpr int kMaxCurvePoints = 20000;
// Used when a text's font face is empty or too long for the LOGFONT face field.
constexpr const char* kDefaultFace = "ＭＳ ゴシック";

// A point in device units, kept as double until its path has been clipped.
struct Dev {
  double x, y;
};

// Selects a GDI object for the life of the scope and deletes it after.
class Selected {
 public:
  // A null object, as from a failed Create call, is neither selected nor deleted. The destructor
  // puts the old object back before deleting, because GDI must not delete an object that is still
  // selected.
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(object ? SelectObject(dc, object) : 0) {}
  ~Selected() {
    if (object_ == 0) return;
    SelectObject(dc_, old_);
    DeleteObject(object_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ old_;
};

class Painter {
 public:
  Painter(HDC dc, const SfcPlacement& p) : dc_(dc), p_(p) {
    // Quarter turns are exact: a sheet turned by 90 degrees keeps its lines
    // on whole pixels.
    const double a = std::fmod(p.angleDeg, 360.0);
    // Angles that are whole quarter turns get exact sines and cosines. Example: -90 stays -90
    // after fmod, and q = (-1 % 4 + 4) % 4 = 3, so cos is cs[3] = 0 and sin is cs[2] = -1.
    if (std::fmod(a, 90.0) == 0) {
      const int q = static_cast<int>(std::lround(a / 90.0) % 4 + 4) % 4;
      const int cs[4] = {1, 0, -1, 0};
      cos_ = cs[q];
      sin_ = cs[(q + 3) % 4];
    } else {
      cos_ = std::cos(a * kPi / 180);
      sin_ = std::sin(a * kPi / 180);
    }
    // The corner is multiplied by scale but not by the unit factors.
    ox_ = p.cornerX * p.scale;
    oy_ = p.cornerY * p.scale;
  }

  Dev Map(SfcPoint q) const {
    // Scales by the unit factors, turns counterclockwise, scales again, then flips y because
    // device y grows downward. Example: with angle 0, unit factors 1, scale 2 and corner (10,
    // 100), the point (5, 5) maps to (30, 190).
    const double x = q.x * p_.unitX, y = q.y * p_.unitY;
    const double xr = x * cos_ - y * sin_, yr = x * sin_ + y * cos_;
    return {ox_ + xr * p_.scale, oy_ - yr * p_.scale};
  }

  // The turned sheet's bounding box; false when it leaves the DC's range.
  bool SheetBox(const SfcDrawing& d) {
    // Maps the four paper corners and keeps their extremes. ClipToSheet and ClipSegment read this
    // box later, so this must run before them.
    const Dev c[4] = {Map({0, 0}), Map({d.paperWidth, 0}), Map({d.paperWidth, d.paperHeight}),
                      Map({0, d.paperHeight})};
    minX_ = maxX_ = c[0].x;
    minY_ = maxY_ = c[0].y;
    for (const Dev& v : c) {
      minX_ = std::min(minX_, v.x), maxX_ = std::max(maxX_, v.x);
      minY_ = std::min(minY_, v.y), maxY_ = std::max(maxY_, v.y);
    }
    return std::fabs(minX_) < kMaxDeviceCoordinate && std::fabs(maxX_) < kMaxDeviceCoordinate &&
           std::fabs(minY_) < kMaxDeviceCoordinate && std::fabs(maxY_) < kMaxDeviceCoordinate;
  }

  void ClipToSheet() {
    // GDI leaves the right and bottom edges out of a clip rectangle, hence the added 1.
    IntersectClipRect(dc_, static_cast<int>(std::floor(minX_)), static_cast<int>(std::floor(minY_)),
                      static_cast<int>(std::ceil(maxX_)) + 1, static_cast<int>(std::ceil(maxY_)) + 1);
  }

  // A figure colour equal to the key is painted in the background colour instead.
  COLORREF Colour(COLORREF c) const { return c == p_.key ? p_.background : c; }

  void Figure(const SfcLine& f) {
    Pen pen(*this, f.pen);
    Path({Map(f.from), Map(f.to)}, pen.margin);
  }
  void Figure(const SfcPolyline& f) {
    Pen pen(*this, f.pen);
    std::vector<Dev> pts;
    pts.reserve(f.points.size());
    for (const SfcPoint& q : f.points) pts.push_back(Map(q));
    Path(pts, pen.margin);
  }
  void Figure(const SfcCircle& f) {
    Pen pen(*this, f.pen);
    Path(Curve(f.centre, f.radius, 0, 360), pen.margin);
  }
  void Figure(const SfcArc& f) {
    Pen pen(*this, f.pen);
    Path(Curve(f.centre, f.radius, f.startDeg, f.sweepDeg), pen.margin);
  }
  void Figure(const SfcText& f) {
    // Text height in device units; text under one unit or over kSfcMaxTextUnits is not drawn.
    const double height = f.height * p_.unitY * p_.scale;
    if (height < 1.0 || height > kSfcMaxTextUnits || f.text.empty()) return;
    const double angle = f.angleDeg + p_.angleDeg;
    const double rad = angle * kPi / 180;
    // Along the text and up from it, in DC units (y down).
    const Dev along{std::cos(rad), -std::sin(rad)}, up{-std::sin(rad), -std::cos(rad)};
    LOGFONTA lf{};
    lf.lfHeight = -static_cast<LONG>(std::lround(height));
    // Escapement is given in tenths of a degree, in the range 0..3599. Example: an angle of -30
    // becomes 330 and then 3300.
    lf.lfEscapement = static_cast<LONG>(std::lround(std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0) * 10)) % 3600;
    lf.lfOrientation = lf.lfEscapement;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    // A face shorter than LF_FACESIZE leaves at least one zero byte of the zeroed LOGFONT after
    // the copy, and that byte ends the name.
    const std::string& face = !f.font.empty() && f.font.size() < LF_FACESIZE ? f.font : std::string(kDefaultFace);
    std::memcpy(lf.lfFaceName, face.data(), face.size());
    SetTextColor(dc_, Colour(f.colour));
    SetBkMode(dc_, TRANSPARENT);
    SetTextAlign(dc_, TA_LEFT | TA_BASELINE);
    const Dev base = Map(f.at);
    // Base points follow a numeric keypad: column 0..2 runs left to right and row 0..2 bottom to
    // top. Example: base point 5 gives column 1 and row 1, so the start of the baseline moves back
    // by half the width along the text and half the height down.
    const int column = (f.basePoint - 1) % 3, row = (f.basePoint - 1) / 3;
    if (!f.vertical) {
      const int count = static_cast<int>(f.text.size());
      double width = Measure(lf, f.text);
      const double wanted = f.width * p_.unitX * p_.scale;
      // The characters are refitted only when the wanted and measured widths are each at least one
      // unit and differ by one unit or more.
      if (wanted >= 1.0 && width >= 1.0 && std::fabs(wanted - width) >= 1.0) {
        // Squeeze or widen the characters so the string fills its width.
        TEXTMETRICA tm{};
        if (Measure(lf, f.text, &tm) > 0 && tm.tmAveCharWidth > 0) {
          // Example: an average character width of 10, a wanted width of 200 and a measured width
          // of 100 give lfWidth 20. The string is then measured again for placement.
          const double w = tm.tmAveCharWidth * wanted / width;
          lf.lfWidth = static_cast<LONG>(std::clamp(std::lround(w), 1L, static_cast<long>(kSfcMaxTextUnits)));
          width = Measure(lf, f.text);
        }
      }
      const double bx = column * width / 2, by = row * height / 2;
      // Subtracting these offsets moves the start of the baseline so that the chosen base point
      // lands on the mapped point.
      const Dev at{base.x - bx * along.x - by * up.x, base.y - bx * along.y - by * up.y};
      Selected font(dc_, CreateFontIndirectA(&lf));
      TextOutA(dc_, Round(at.x), Round(at.y), f.text.data(), count);
      return;
    }
    // Vertical strings: one character under the other, each upright.
    std::vector<std::string> chars;
    for (size_t i = 0; i < f.text.size();) {
      // A CP932 lead byte takes the next byte with it; a lead byte at the very end stands alone.
      const size_t n = Kernel_IsLeadByte(static_cast<unsigned char>(f.text[i])) && i + 1 < f.text.size() ? 2 : 1;
      chars.push_back(f.text.substr(i, n));
      i += n;
    }
    const double spacing = f.spacing * p_.unitY * p_.scale;
    // chars holds at least one entry, because empty text returned early. Example: three characters
    // of height 10 with spacing 2 take 34 units.
    const double total = chars.size() * height + (chars.size() - 1) * spacing;
    const double bx = column * height / 2, by = row * total / 2;
    Selected font(dc_, CreateFontIndirectA(&lf));
    for (size_t i = 0; i < chars.size(); ++i) {
      // ly is measured upward from the base, and the first character sits at the top. In the
      // example, with row 0, the first baseline is 24 units up and the last is at 0.
      const double lx = -bx, ly = total - (i + 1) * height - i * spacing - by;
      const Dev at{base.x + lx * along.x + ly * up.x, base.y + lx * along.y + ly * up.y};
      TextOutA(dc_, Round(at.x), Round(at.y), chars[i].data(), static_cast<int>(chars[i].size()));
    }
  }

 private:
  struct Pen {
    // Members are initialised in declaration order: width first, then margin from it, then the
    // selected pen. The width is the millimetre width scaled by scale and the larger unit factor,
    // kept within 1..kSfcMaxTextUnits device units.
    Pen(Painter& owner, const SfcPen& pen)
        : width(std::clamp(pen.widthMm * owner.p_.scale * std::max(owner.p_.unitX, owner.p_.unitY), 1.0,
                           kSfcMaxTextUnits)),
          margin(width + 2),
          selected(owner.dc_, CreatePen(PS_SOLID, static_cast<int>(std::lround(width)), owner.Colour(pen.colour))) {}
    double width;
    // Paths are clipped this far outside the sheet, which is more than half the pen's width, so
    // the pen ends at a cut fall outside the DC clip rectangle.
    double margin;
    Selected selected;
  };

  static int Round(double v) { return static_cast<int>(std::lround(v)); }

  double Measure(const LOGFONTA& lf, const std::string& text, TEXTMETRICA* tm = nullptr) {
    // Selects the font only while measuring. Returns the width of the string's extent, or 0 when
    // GDI cannot measure it.
    Selected font(dc_, CreateFontIndirectA(&lf));
    SIZE size{};
    if (tm != nullptr) GetTextMetricsA(dc_, tm);
    if (!GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size)) return 0;
    return size.cx;
  }

  // Points along a circle's arc, close enough that no chord strays a
  // quarter unit from the curve.
  std::vector<Dev> Curve(SfcPoint centre, double radius, double startDeg, double sweepDeg) const {
    // The step angle comes from the sagitta r(1 - cos(step/2)) = 0.25. Example: r = 100 gives a
    // step of about 0.141 rad, so a whole circle takes 45 segments; n is kept within
    // 8..kMaxCurvePoints.
    const double r = radius * p_.scale * std::max(p_.unitX, p_.unitY);
    const double step = r > 0.25 ? 2 * std::acos(1 - 0.25 / r) : kPi / 4;
    const double sweep = sweepDeg * kPi / 180;
    const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / std::max(step, 1e-9))), 8, kMaxCurvePoints);
    std::vector<Dev> pts;
    pts.reserve(static_cast<size_t>(n) + 1);
    const double start = startDeg * kPi / 180;
    // Yields n + 1 points, so a whole circle ends where it began. The points are computed on the
    // paper and then mapped, so unequal unit factors give an ellipse.
    for (int i = 0; i <= n; ++i) {
      const double t = start + sweep * i / n;
      pts.push_back(Map({centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)}));
    }
    return pts;
  }

  // Clips a segment to the sheet box widened by `margin` (Liang-Barsky);
  // false when nothing of it is left.
  bool ClipSegment(Dev& a, Dev& b, double margin) const {
    // The parameter t runs from a (0) to b (1). t0 and t1 narrow to the part of the segment that
    // lies inside all four widened edges.
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - (minX_ - margin), (maxX_ + margin) - a.x, a.y - (minY_ - margin),
                         (maxY_ + margin) - a.y};
    for (int i = 0; i < 4; ++i) {
      // A segment parallel to an edge is kept only if it lies on the inner side of that edge.
      if (p[i] == 0) {
        if (q[i] < 0) return false;
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
      if (t0 > t1) return false;
    }
    const Dev from{a.x + t0 * dx, a.y + t0 * dy}, to{a.x + t1 * dx, a.y + t1 * dy};
    a = from;
    b = to;
    return true;
  }

  // Draws the connected runs of a path that fall on the sheet: coordinates
  // far off the page never reach the DC as integers that overflow.
  void Path(const std::vector<Dev>& pts, double margin) {
    // Consecutive kept segments whose start was not moved by clipping join one Polyline call. A
    // moved start begins a new run, and a moved end closes the current one.
    std::vector<POINT> run;
    auto flush = [&] {
      if (run.size() >= 2) Polyline(dc_, run.data(), static_cast<int>(run.size()));
      run.clear();
    };
    for (size_t i = 1; i < pts.size(); ++i) {
      Dev a = pts[i - 1], b = pts[i];
      if (!ClipSegment(a, b, margin)) {
        flush();
        continue;
      }
      // A run goes on while the segment begins where the last one ended.
      const bool start_kept = a.x == pts[i - 1].x && a.y == pts[i - 1].y;
      if (!start_kept || run.empty()) {
        flush();
        run.push_back({Round(a.x), Round(a.y)});
      }
      run.push_back({Round(b.x), Round(b.y)});
      if (b.x != pts[i].x || b.y != pts[i].y) flush();
    }
    flush();
  }

  HDC dc_;
  const SfcPlacement& p_;
  double cos_ = 1, sin_ = 0, ox_ = 0, oy_ = 0;
  double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
};

bool Usable(double v) { return std::isfinite(v); }

}  // namespace

bool Sfc_Draw(HDC dc, const SfcDrawing& drawing, const SfcPlacement& p, std::string* error) {
  // Factors that are not finite or not positive are refused before any transform is built.
  if (!Usable(p.scale) || p.scale <= 0 || !Usable(p.unitX) || p.unitX <= 0 || !Usable(p.unitY) || p.unitY <= 0) {
    *error = "scale and unit factors must be positive numbers";
    return false;
  }
  if (!Usable(p.angleDeg) || !Usable(p.cornerX) || !Usable(p.cornerY)) {
    *error = "angle and corner must be numbers";
    return false;
  }
  // A drawing left empty by a failed read has zero paper and is refused here.
  if (drawing.paperWidth <= 0 || drawing.paperHeight <= 0) {
    *error = "the drawing has no paper";
    return false;
  }
  Painter painter(dc, p);
  if (!painter.SheetBox(drawing)) {
    *error = "the placed sheet lies beyond the device's coordinates";
    return false;
  }
  // RestoreDC undoes everything set while painting: the clip, text colour, background mode and
  // text alignment.
  const int saved = SaveDC(dc);
  if (saved == 0) {
    *error = "the device context cannot be used";
    return false;
  }
  painter.ClipToSheet();
  for (const SfcFigure& figure : drawing.figures) std::visit([&](const auto& f) { painter.Figure(f); }, figure);
  RestoreDC(dc, saved);
  return true;
}
