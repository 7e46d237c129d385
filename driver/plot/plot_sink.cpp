#include "driver/plot/plot_sink.h"

#include <algorithm>
#include <cmath>

#include "drawlib/geometry/curves.h"
#include "driver/plot/drv_trace.h"

PlotSink::PlotSink(DraftRast* emitter, PlotPass pass, const SinkDetail& detail)
    : r_(emitter), pass_(pass), detail_(detail) {
  r_->vectors = pass != PlotPass::kPaint;
  r_->paint = pass == PlotPass::kPaint;
  r_->white_edges = pass == PlotPass::kWhiteEdge;
}

DraftRastAttr PlotSink::AttrOf(const RenderAttr* attr, const RenderDash* dash) {
  DraftRastAttr out;
  if (!attr) return out;
  out.kind = attr->kind;
  out.line_kind = attr->line_kind;
  for (int i = 0; i < 3; ++i) out.lengths[i] = attr->line_values[i];
  if (dash && dash->count > 0) {
    out.dash_values = dash->values;
    out.dash_count = std::min<int>(dash->count, 10);
  }
  out.paint_colour = attr->value;
  out.pattern = attr->value2;
  out.face_colour = attr->pen_record.colour;
  return out;
}

void PlotSink::beginElement(const ElementView& view) {
  element_ = view.number;
  kind_ = view.kind;
  if (!strokes()) return;
  DraftRast_SelectPen(r_, view.number, view.layer, view.attr ? view.attr->pen : 0);
  DraftRast_SetLineAttr(r_, view.number, AttrOf(view.attr, view.dash));
}

void PlotSink::endElement() {}

void PlotSink::moveTo(MathPt p) {
  if (strokes()) DraftRast_MoveTo(r_, p.x, p.y);
}

void PlotSink::lineTo(MathPt p) {
  if (strokes()) DraftRast_LineTo(r_, p.x, p.y);
}

void PlotSink::point(MathPt p) {
  if (strokes()) DraftRast_Point(r_, p.x, p.y);
}

void PlotSink::circle(MathPt centre, double radius) {
  if (!strokes()) return;
  if (kind_ != 4) {
    DraftRast_Circle(r_, centre, radius);
    return;
  }
  // A circle element goes out as two half arcs from 0 to 180 degrees, one
  // through 90 and one through 270 degrees, so that output programs that
  // dash arcs dash it like one.
  const MathPt east{centre.x + radius, centre.y}, west{centre.x - radius, centre.y};
  DraftRast_Arc3(r_, east, {centre.x, centre.y + radius}, west);
  DraftRast_Arc3(r_, east, {centre.x, centre.y - radius}, west);
}

void PlotSink::arc3(MathPt start, MathPt middle, MathPt end) {
  if (strokes()) DraftRast_Arc3(r_, start, middle, end);
}

void PlotSink::polyline(const MathPt* points, int count, StrokeRole role) {
  if (!strokes()) return;
  if (role == StrokeRole::kElementLine) {
    DraftRast_Polyline(r_, points, count);
    return;
  }
  if (role == StrokeRole::kCurve) {
    DraftRast_CurveLines(r_, points, count);
    return;
  }
  // Symbols, glyphs and arrowheads come as strokes already: drawn solid
  // whatever the element's line type, which is kept for its own line.
  const int kind = r_->line_kind, pairs = r_->table_pairs;
  r_->line_kind = 0;
  r_->table_pairs = 0;
  DraftRast_Polyline(r_, points, count);
  r_->line_kind = kind;
  r_->table_pairs = pairs;
}

void PlotSink::fillBegin(FillKind kind, const RenderAttr* face, const double* values) {
  filling_ = false;
  pieces_.clear();
  any_ = false;
  // A face's record keeps its centre and radius for the output programs;
  // values that are no numbers would make a line the stage refuses, and
  // the circle about the outline stands in for them.
  stored_circle_ = values && std::isfinite(values[0]) && std::isfinite(values[1]) && std::isfinite(values[2]);
  if (stored_circle_) {
    centre_ = {values[0], values[1]};
    radius_ = std::fabs(values[2]);
  }
  if (kind == FillKind::kArrowhead) {
    // Filled arrowheads belong to their line: solid in the pen's colour.
    if (!strokes()) return;
    VekPmp_WriteRecord(r_->setup.script, PmpRecord::kPaint, {r_->red, r_->green, r_->blue, 1, 100, 0, 0L, 0L});
    // Its start names the drawing's origin on the page, with no radius.
    DraftRast_PaintStart(r_, 0, 0, 0);
    filling_ = true;
    return;
  }
  if (pass_ != PlotPass::kPaint || !face) return;
  filling_ = DraftRast_SetPaint(r_, element_, AttrOf(face, nullptr)) == 0;
  if (filling_) face_painted_ = true;
}

void PlotSink::fillSkipped(int kind) {
  if (filling_ && pass_ == PlotPass::kPaint) VekDrv_Trace("%d\n", kind);
}

bool PlotSink::TakeFacePainted() {
  const bool painted = face_painted_;
  face_painted_ = false;
  return painted;
}

void PlotSink::widen(MathPt p, double radius) {
  if (!any_) {
    min_x_ = max_x_ = p.x;
    min_y_ = max_y_ = p.y;
    any_ = true;
  }
  min_x_ = std::min(min_x_, p.x - radius);
  max_x_ = std::max(max_x_, p.x + radius);
  min_y_ = std::min(min_y_, p.y - radius);
  max_y_ = std::max(max_y_, p.y + radius);
}

void PlotSink::fillLine(MathPt start, MathPt end) {
  if (!filling_) return;
  pieces_.push_back({PieceKind::kLine, {start, end, end}, 0});
  widen(start);
  widen(end);
}

void PlotSink::fillArc3(MathPt start, MathPt middle, MathPt end) {
  if (!filling_) return;
  pieces_.push_back({PieceKind::kArc, {start, middle, end}, 0});
  // The arc's bulge may pass its three points: its whole circle bounds it.
  MathPt centre{0, 0};
  double radius = 0;
  if (Math_Circle3PointsRadius(&start, &middle, &end, &centre, &radius))
    widen(centre, std::fabs(radius));
  for (const MathPt& p : {start, middle, end}) widen(p);
}

void PlotSink::fillCircle(MathPt centre, double radius) {
  if (!filling_) return;
  pieces_.push_back({PieceKind::kCircle, {centre, centre, centre}, radius});
  widen(centre, std::fabs(radius));
}

void PlotSink::fillFigureEnd() {}

void PlotSink::holeBegin() {
  if (filling_) pieces_.push_back({PieceKind::kHoleStart, {}, 0});
}

void PlotSink::holeEnd() {
  if (filling_) pieces_.push_back({PieceKind::kHoleEnd, {}, 0});
}

void PlotSink::fillEnd() {
  if (!filling_) return;
  filling_ = false;
  // Arrowheads opened their outline at fillBegin; faces open it here, with
  // their own centre and radius (or the circle about everything they hold).
  const bool face = pass_ == PlotPass::kPaint;
  if (face && stored_circle_) {
    DraftRast_PaintStart(r_, centre_.x, centre_.y, radius_);
  } else if (face) {
    const double cx = (min_x_ + max_x_) / 2, cy = (min_y_ + max_y_) / 2;
    DraftRast_PaintStart(r_, cx, cy, std::hypot(max_x_ - min_x_, max_y_ - min_y_) / 2);
  }
  for (const Piece& p : pieces_) {
    switch (p.kind) {
      case PieceKind::kLine: DraftRast_OutlineLine(r_, p.p[0], p.p[1]); break;
      case PieceKind::kArc: DraftRast_OutlineArc3(r_, p.p[0], p.p[1], p.p[2]); break;
      case PieceKind::kCircle: DraftRast_OutlineCircle(r_, p.p[0], p.radius); break;
      case PieceKind::kHoleStart: DraftRast_HoleStart(r_); break;
      case PieceKind::kHoleEnd: DraftRast_HoleEnd(r_); break;
    }
  }
  DraftRast_PaintEnd(r_);
  pieces_.clear();
}
