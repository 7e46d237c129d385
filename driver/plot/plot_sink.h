// The plot driver's primitive sink: the library's element drawers draw
// through it into the page script, by way of the emitter. A pass decides
// what it keeps: the vector passes (plain and white edges) write strokes,
// pens and line types and the filled arrowheads; the paint pass writes the
// faces as filled outlines.
#pragma once

#include <functional>
#include <vector>

#include "drawlib/render/prim_sink.h"
#include "driver/plot/draft_emitter.h"

enum class PlotPass { kVector, kPaint, kWhiteEdge };

class PlotSink : public PrimitiveSink {
 public:
  PlotSink(DraftRast* emitter, PlotPass pass, const SinkDetail& detail);

  const SinkDetail& detail() const override { return detail_; }
  void beginElement(const ElementView& view) override;
  void endElement() override;

  void moveTo(MathPt p) override;
  void lineTo(MathPt p) override;
  void point(MathPt p) override;
  void circle(MathPt centre, double radius) override;
  void arc3(MathPt start, MathPt middle, MathPt end) override;
  void polyline(const MathPt* points, int count, StrokeRole role) override;

  void fillBegin(FillKind kind, const RenderAttr* face, const double* values) override;
  void fillLine(MathPt start, MathPt end) override;
  void fillArc3(MathPt start, MathPt middle, MathPt end) override;
  void fillCircle(MathPt centre, double radius) override;
  void fillFigureEnd() override;
  void holeBegin() override;
  void holeEnd() override;
  void fillEnd() override;
  // A boundary segment of a kind that has no outline: traced by its kind.
  void fillSkipped(int kind) override;

  // Texts and pasted images have writers of their own in the driver.
  void trueTypeText(const TrueTypeRun&) override {}
  void image(const uint8_t*, int, int) override {}
  // Characters the stroke fonts lack go to the text writer (vector passes).
  void glyphFallback(const TrueTypeRun& run) override {
    if (strokes() && glyph_fallback_) glyph_fallback_(run);
  }
  void SetGlyphFallback(std::function<void(const TrueTypeRun&)> writer) { glyph_fallback_ = std::move(writer); }

  // Whether a face was painted (its paint attribute taken) since the last
  // call: only then do later images see through to it.
  bool TakeFacePainted();

  // The emitter's attribute for a drawer's attribute node and dash values.
  static DraftRastAttr AttrOf(const RenderAttr* attr, const RenderDash* dash);

 private:
  enum class PieceKind { kLine, kArc, kCircle, kHoleStart, kHoleEnd };
  struct Piece {
    PieceKind kind;
    MathPt p[3];
    double radius;
  };
  bool strokes() const { return pass_ != PlotPass::kPaint; }
  void widen(MathPt p, double radius = 0);

  DraftRast* r_;
  PlotPass pass_;
  SinkDetail detail_;
  int32_t element_ = 0;
  int kind_ = 0;  // kind of the element being drawn
  // The fill being gathered: its outline is written whole at its end, after
  // the circle that encloses it.
  bool filling_ = false;
  std::vector<Piece> pieces_;
  double min_x_ = 0, min_y_ = 0, max_x_ = 0, max_y_ = 0;
  bool any_ = false;
  // The face's own centre and radius, when its record gave usable ones.
  bool stored_circle_ = false;
  MathPt centre_{0, 0};
  double radius_ = 0;
  bool face_painted_ = false;
  std::function<void(const TrueTypeRun&)> glyph_fallback_;
};
