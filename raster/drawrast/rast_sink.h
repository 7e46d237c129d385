// The raster stage's primitive sink: the renderer's drawers draw each
// element through it into the primitive text file, in drawing millimetres.
// Which writer a primitive takes depends on the element kind and on what
// the primitive is (the element's own line, a curve, a stroke of a symbol,
// glyph or arrowhead); arrowheads' fills become ST .. ED outlines.
#pragma once

#include "drawlib/render/prim_sink.h"
#include "raster/drawrast/prim_writer.h"

class RastSink : public PrimitiveSink {
 public:
  // text_mode: the drawing's text mode bits, as the TrueType pieces carry them.
  RastSink(DrawRastWriter* writer, const SinkDetail& detail, long text_mode)
      : w_(writer), detail_(detail), text_mode_(text_mode) {}

  const SinkDetail& detail() const override { return detail_; }
  SinkDetail& Detail() { return detail_; }
  // The text writer writes the element's line type itself and then hands
  // the drawers a text to stroke: their begin writes nothing.
  void SetQuietBegin(bool quiet) { quiet_ = quiet; }

  void beginElement(const ElementView& view) override;
  void endElement() override {}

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
  void holeBegin() override {}
  void holeEnd() override {}
  void fillEnd() override;

  // Texts are the text writer's, but for the characters the stroke fonts
  // lack: each a TrueType piece of its own. Images are not the vector stage's.
  void trueTypeText(const TrueTypeRun&) override {}
  void glyphFallback(const TrueTypeRun& run) override;
  void image(const uint8_t*, int, int) override {}

 private:
  // A leader's line type waits for its first primitive: a leader with one
  // point writes nothing after its pen.
  void Pending();

  DrawRastWriter* w_;
  SinkDetail detail_;
  long text_mode_ = 0;
  bool quiet_ = false;
  int kind_ = 0;
  const RenderAttr* pending_ = nullptr;
  bool has_pending_ = false;
  int element_lines_ = 0;  // the element's own lines so far
  bool filling_ = false;
};
