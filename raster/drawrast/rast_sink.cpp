/*
 * Routes the renderer's primitives for one element into the primitive writer. beginElement writes
 * the element's line type record, or a solid record for kinds 17 and 18, whose curves cut their
 * own dashes; for kind 10 it holds the record back, and every drawing primitive first calls
 * Pending to write it. Lines either take the polyline writer or run one pattern through the dash
 * writer. Arrowhead fills become outlines between fill start and end records; other fills write
 * nothing. Glyph fallbacks become TrueType pieces.
 */
#include "raster/drawrast/rast_sink.h"

#include <cmath>

#include "driver/common/draft_curves.h"
#include "toolframe/geometry/plane.h"

namespace {

void ChordPiece(const DraftSeg* piece, void* user) {
  DraftRast_EmitLineTypePx(static_cast<DrawRastWriter*>(user), piece->p1, piece->p2);
}

}  // namespace

// The per-element state is reset before the quiet check, so a quiet begin still sets the element
// number for diagnostics and drops a line type left pending.
void RastSink::beginElement(const ElementView& view) {
  kind_ = view.kind;
  element_lines_ = 0;
  has_pending_ = false;
  filling_ = false;
  w_->element = view.number;
  if (quiet_) return;
  if (kind_ == 10) {
    pending_ = view.attr;
    has_pending_ = true;
    return;
  }
  if (kind_ == 17 || kind_ == 18) {
    // Curves cut their own dashes: the file is told solid.
    DrawRast_SetLineAttr(w_, view.attr);
    DrawRast_SolidRecord(w_);
    return;
  }
  DraftRast_LineTypeRecord(w_, view.attr);
}

void RastSink::Pending() {
  if (!has_pending_) return;
  // Cleared before writing, so only the element's first primitive writes the held line type.
  has_pending_ = false;
  DraftRast_LineTypeRecord(w_, pending_);
}

void RastSink::moveTo(MathPt p) {
  Pending();
  DrawRast_MoveTo(w_, p);
}

void RastSink::lineTo(MathPt p) {
  Pending();
  DrawRast_LineTo(w_, p);
}

void RastSink::point(MathPt p) {
  Pending();
  DraftRast_EmitPoint(w_, p);
}

void RastSink::circle(MathPt centre, double radius) {
  Pending();
  DraftRast_EmitCircle(w_, centre, radius);
}

void RastSink::arc3(MathPt start, MathPt middle, MathPt end) {
  Pending();
  MathPt centre{0, 0};
  int flag = 0;
  // Three points on a line have no arc through them.
  if (!Math_Circumcentre(&start, &middle, &end, &centre, &flag)) return;
  // Types 0 and 1 go out as one arc record; the rasteriser dots type 1 itself.
  if (w_->line_type < 2) {
    DraftRast_EmitArc3(w_, start, middle, end);
    return;
  }
  // Types 2..4: the pattern is centred on the arc's length and the arc is cut into chords, each of
  // which goes through the dash writer.
  DrawRast_DashStart(w_);
  DrawRast_DashPhase(w_, DraftRast_ArcLength(&start, &middle, &end));
  DrawRast_SolidRecord(w_);
  DraftRast_ArcDash(&start, &middle, &end, 1.0, ChordPiece, w_);
}

void RastSink::polyline(const MathPt* points, int count, StrokeRole role) {
  Pending();
  if (count < 2) return;
  if (role == StrokeRole::kElementLine) ++element_lines_;
  // A polyline and a leader's segments after its arrowed first one run one
  // pattern along all their segments.
  const bool patterned = role == StrokeRole::kElementLine && (kind_ == 6 || (kind_ == 10 && element_lines_ > 1));
  if (patterned || role == StrokeRole::kCurve) {
    DrawRast_DashStart(w_);
    // A kind-18 curve centres its pattern on its total length: points (0,0), (3,4), (3,10) give 5
    // + 6 = 11 mm.
    if (role == StrokeRole::kCurve && kind_ == 18) {
      double length = 0;
      for (int i = 1; i < count; ++i)
        length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
      DrawRast_DashPhase(w_, length);
    }
    // Curves get no solid record here: for kinds 17 and 18 beginElement already wrote one.
    if (patterned) DrawRast_SolidRecord(w_);
    for (int i = 1; i < count; ++i) DraftRast_EmitLineTypePx(w_, points[i - 1], points[i]);
    return;
  }
  DrawRast_MoveTo(w_, points[0]);
  for (int i = 1; i < count; ++i) DrawRast_LineTo(w_, points[i]);
}

void RastSink::fillBegin(FillKind kind, const RenderAttr* /*face*/, const double* /*values*/) {
  Pending();
  // Faces are the paint stage's; an arrowhead's outline starts from the
  // drawing's origin with radius 0.
  filling_ = kind == FillKind::kArrowhead;
  if (filling_) DraftRast_EmitFillStart(w_, {0, 0}, 0);
}

void RastSink::fillLine(MathPt start, MathPt end) {
  if (filling_) DraftRast_EmitLine(w_, start, end);
}

void RastSink::fillArc3(MathPt start, MathPt middle, MathPt end) {
  if (filling_) DraftRast_EmitArc3(w_, start, middle, end);
}

void RastSink::fillCircle(MathPt centre, double radius) {
  if (filling_) DraftRast_EmitCircle(w_, centre, radius);
}

void RastSink::fillFigureEnd() {
  if (!filling_) return;
  DrawRast_EmitFillEnd(w_);
  // A fresh start after each figure's end makes the next figure its own outline; fillEnd closes
  // the last.
  DraftRast_EmitFillStart(w_, {0, 0}, 0);
}

void RastSink::fillEnd() {
  if (filling_) DrawRast_EmitFillEnd(w_);
  filling_ = false;
}

void RastSink::glyphFallback(const TrueTypeRun& run) {
  DrawRastTtPiece piece;
  piece.face = run.face;
  // The piece's width is the base line's length; an angle that is not finite becomes 0, and a
  // negative length gives empty text.
  piece.width = std::hypot(run.end.x - run.start.x, run.end.y - run.start.y);
  piece.height = run.height;
  piece.style = run.italic ? 2 : 0;
  piece.mode = text_mode_;
  piece.start = run.start;
  piece.end = run.end;
  const double angle = std::atan2(run.end.y - run.start.y, run.end.x - run.start.x);
  piece.angle = std::isfinite(angle) ? angle : 0;
  piece.text = std::string_view(run.text, size_t(run.length > 0 ? run.length : 0));
  DraftRast_EmitTtText(w_, piece);
}
