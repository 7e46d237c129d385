// A sink that keeps every primitive it is handed, in drawing units, for
// golden tests of the drawers: each call is an operation name with its
// numbers (and the text of a TrueType run).
#pragma once

#include <string>
#include <vector>

#include "drawlib/render/prim_sink.h"

struct RecordedCall {
  std::string op;          // "begin", "end", "move", "line", "point", "circle", "arc3",
                           // "poly", "fill", "fline", "farc3", "fcircle", "figure",
                           // "hole", "holeend", "fillend", "tt", "image"
  std::vector<double> v;   // the call's numbers in order
  std::string text;        // TrueType text and face; polyline role
};

class RecordingSink : public PrimitiveSink {
 public:
  RecordingSink() = default;
  explicit RecordingSink(const SinkDetail& detail) : detail_(detail) {}

  SinkDetail& mutableDetail() { return detail_; }
  const std::vector<RecordedCall>& calls() const { return calls_; }
  // One line per call, numbers with four decimals.
  std::string Text() const;
  // The calls of one operation.
  std::vector<RecordedCall> Of(const std::string& op) const;
  void Clear() { calls_.clear(); }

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
  void trueTypeText(const TrueTypeRun& run) override;
  void image(const uint8_t* record, int length, int background) override;

 private:
  void Add(const char* op, std::initializer_list<double> v, std::string text = {});
  SinkDetail detail_;
  std::vector<RecordedCall> calls_;
};

// The role's word in the recording ("line", "symbol", "glyph", "arrow", "curve").
const char* Render_RoleWord(StrokeRole role);
