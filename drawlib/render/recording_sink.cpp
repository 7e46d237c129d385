/*
 * Records each primitive a drawer hands over as a RecordedCall, appended in call order: an
 * operation word, its numbers in drawing units, and an optional text. Text renders the list as one
 * line per call for golden comparisons, Of picks out the calls of one word, and Clear empties the
 * list between cases. Images are recorded only by their length and background flag, and fillBegin
 * ignores the face's three values, so neither reaches a recording.
 */
#include "drawlib/render/recording_sink.h"

#include <cstdio>

// This is the word written after a polyline's points; a value outside the enum gives "?".
const char* Render_RoleWord(StrokeRole role) {
  switch (role) {
    case StrokeRole::kElementLine: return "line";
    case StrokeRole::kSymbol: return "symbol";
    case StrokeRole::kGlyph: return "glyph";
    case StrokeRole::kArrowhead: return "arrow";
    case StrokeRole::kCurve: return "curve";
  }
  return "?";
}

void RecordingSink::Add(const char* op, std::initializer_list<double> v, std::string text) {
  calls_.push_back(RecordedCall{op, std::vector<double>(v), std::move(text)});
}

std::string RecordingSink::Text() const {
  std::string out;
  char number[64];
  for (const RecordedCall& c : calls_) {
    out += c.op;
    for (double d : c.v) {
      std::snprintf(number, sizeof number, " %.4f", d);
      out += number;
    }
    if (!c.text.empty()) out += " " + c.text;
    out += "\n";
  }
  return out;
}

// Returns copies in recorded order, and is empty when the word never occurs.
std::vector<RecordedCall> RecordingSink::Of(const std::string& op) const {
  std::vector<RecordedCall> out;
  for (const RecordedCall& c : calls_)
    if (c.op == op) out.push_back(c);
  return out;
}

void RecordingSink::beginElement(const ElementView& view) {
  Add("begin", {double(view.number), double(view.kind), double(view.layer),
                double(view.override_colour)});
}
void RecordingSink::endElement() { Add("end", {}); }
void RecordingSink::moveTo(MathPt p) { Add("move", {p.x, p.y}); }
void RecordingSink::lineTo(MathPt p) { Add("line", {p.x, p.y}); }
void RecordingSink::point(MathPt p) { Add("point", {p.x, p.y}); }
void RecordingSink::circle(MathPt c, double r) { Add("circle", {c.x, c.y, r}); }
void RecordingSink::arc3(MathPt s, MathPt m, MathPt e) {
  Add("arc3", {s.x, s.y, m.x, m.y, e.x, e.y});
}
// Points are flattened into x,y pairs, so a count of 0 records a poly with no numbers.
void RecordingSink::polyline(const MathPt* points, int count, StrokeRole role) {
  RecordedCall call{"poly", {}, Render_RoleWord(role)};
  for (int i = 0; i < count; ++i) {
    call.v.push_back(points[i].x);
    call.v.push_back(points[i].y);
  }
  calls_.push_back(std::move(call));
}
// The first number is 1 for a face and 2 for an arrowhead; value and value2 are recorded as -1
// when there is no face record.
void RecordingSink::fillBegin(FillKind kind, const RenderAttr* face, const double*) {
  Add("fill", {double(kind == FillKind::kFace ? 1 : 2), face ? double(face->value) : -1.0,
               face ? double(face->value2) : -1.0});
}
void RecordingSink::fillLine(MathPt s, MathPt e) { Add("fline", {s.x, s.y, e.x, e.y}); }
void RecordingSink::fillArc3(MathPt s, MathPt m, MathPt e) {
  Add("farc3", {s.x, s.y, m.x, m.y, e.x, e.y});
}
void RecordingSink::fillCircle(MathPt c, double r) { Add("fcircle", {c.x, c.y, r}); }
void RecordingSink::fillFigureEnd() { Add("figure", {}); }
void RecordingSink::holeBegin() { Add("hole", {}); }
void RecordingSink::holeEnd() { Add("holeend", {}); }
void RecordingSink::fillEnd() { Add("fillend", {}); }
// The text is copied by run.length rather than up to a terminator, and is joined to the face name
// with '|'.
void RecordingSink::trueTypeText(const TrueTypeRun& run) {
  Add("tt", {run.start.x, run.start.y, run.end.x, run.end.y, run.height, run.width_ratio,
             double(run.italic)},
      std::string(run.face) + "|" + std::string(run.text, run.text + run.length));
}
void RecordingSink::image(const uint8_t*, int length, int background) {
  Add("image", {double(length), double(background)});
}
