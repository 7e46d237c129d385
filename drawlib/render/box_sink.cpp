#include "drawlib/render/box_sink.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "drawlib/geometry/curves.h"
#include "drawlib/render/drawers.h"

void RenderBox::Add(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (Empty()) {
    min_x = max_x = x;
    min_y = max_y = y;
    return;
  }
  min_x = std::min(min_x, x), max_x = std::max(max_x, x);
  min_y = std::min(min_y, y), max_y = std::max(max_y, y);
}

void RenderBox::Add(const RenderBox& o) {
  if (o.Empty()) return;
  Add(o.min_x, o.min_y);
  Add(o.max_x, o.max_y);
}

namespace {

// Curves are stepped this finely for their box, and the box grown by it:
// the chords drawn at any scale stay on the curve's points.
constexpr double kCurveStep = 0.05;

class BoxSink : public PrimitiveSink {
 public:
  BoxSink(double thresholds, int mirror, int show_text) {
    detail_.pixel = 0;
    detail_.mark_circle_below = thresholds;
    detail_.arrow_line_only_at = thresholds;
    detail_.lsym_band_below = thresholds;
    detail_.text_frame_at = thresholds;
    detail_.spline_piece = kCurveStep;
    detail_.clothoid_step = kCurveStep;
    detail_.mirror = mirror;
    detail_.show_text = show_text;
  }
  RenderBox box;
  bool unknown = false;

  const SinkDetail& detail() const override { return detail_; }
  void beginElement(const ElementView&) override {}
  void endElement() override {}
  void moveTo(MathPt p) override { box.Add(p.x, p.y); }
  void lineTo(MathPt p) override { box.Add(p.x, p.y); }
  void point(MathPt p) override { box.Add(p.x, p.y); }
  void circle(MathPt c, double r) override {
    r = std::fabs(r);
    box.Add(c.x - r, c.y - r);
    box.Add(c.x + r, c.y + r);
  }
  void arc3(MathPt s, MathPt m, MathPt e) override { Arc(s, m, e); }
  void polyline(const MathPt* points, int count, StrokeRole role) override {
    double grow = role == StrokeRole::kCurve ? kCurveStep : 0;
    for (int i = 0; i < count; ++i) {
      box.Add(points[i].x - grow, points[i].y - grow);
      box.Add(points[i].x + grow, points[i].y + grow);
    }
  }
  void fillBegin(FillKind, const RenderAttr*, const double*) override {}
  void fillLine(MathPt s, MathPt e) override {
    box.Add(s.x, s.y);
    box.Add(e.x, e.y);
  }
  void fillArc3(MathPt s, MathPt m, MathPt e) override { Arc(s, m, e); }
  void fillCircle(MathPt c, double r) override { circle(c, r); }
  void fillFigureEnd() override {}
  void holeBegin() override {}
  void holeEnd() override {}
  void fillEnd() override {}
  void trueTypeText(const TrueTypeRun& run) override {
    // Characters hang within a height of the base line on either side and
    // may lean or overhang its ends by as much.
    double h = std::fabs(run.height) * std::max(1.0, run.width_ratio);
    for (MathPt p : {run.start, run.end}) {
      box.Add(p.x - h, p.y - h);
      box.Add(p.x + h, p.y + h);
    }
  }
  void image(const uint8_t*, int, int) override { unknown = true; }

 private:
  void Arc(MathPt s, MathPt m, MathPt e) {
    box.Add(s.x, s.y);
    box.Add(e.x, e.y);
    MathPt c{0, 0};
    double r = 0;
    if (!Math_Circle3PointsRadius(&s, &m, &e, &c, &r)) return;  // the straight line
    r = std::fabs(r);
    auto sweep = [](double from, double to) {
      double d = to - from;
      while (d < 0) d += 2 * M_PI;
      while (d >= 2 * M_PI) d -= 2 * M_PI;
      return d;
    };
    double a0 = std::atan2(s.y - c.y, s.x - c.x), am = std::atan2(m.y - c.y, m.x - c.x),
           a1 = std::atan2(e.y - c.y, e.x - c.x);
    bool ccw = sweep(a0, am) <= sweep(a0, a1);
    double from = ccw ? a0 : a1, span = ccw ? sweep(a0, a1) : sweep(a1, a0);
    // The arc's extremes on the axes it passes.
    for (int q = 0; q < 4; ++q) {
      double a = q * M_PI / 2;
      if (sweep(from, a) <= span) box.Add(c.x + r * std::cos(a), c.y + r * std::sin(a));
    }
  }
  SinkDetail detail_;
};

}  // namespace

int Render_ElementBox(const ElementView& view, int mirror, RenderBox* box) {
  *box = RenderBox{};
  // Every scale: the full strokes (no threshold) and the small-scale forms
  // (every threshold passed), texts shown and as frames.
  BoxSink fine(0, mirror, 1);
  BoxSink coarse(std::numeric_limits<double>::infinity(), mirror, 0);
  Render_Element(view, fine);
  Render_Element(view, coarse);
  if (fine.unknown || coarse.unknown) return 0;
  box->Add(fine.box);
  box->Add(coarse.box);
  return 1;
}
