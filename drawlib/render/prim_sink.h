// The seam between the element drawers and whatever puts their output on a
// device. Drawers compute in drawing units (y up) and hand primitives to a
// sink; the monitor sink transforms, clips and draws them through the GDI
// helpers, the recording sink writes them down for golden tests, and the
// plot and raster stages bring their own sinks. A sink that needs a stage's
// own behaviour adds a switch to its detail, never a copy of a drawer.
#pragma once

#include <cstdint>

#include "toolframe/geometry/plane.h"

// Pen record of an attribute: colour (red in the low byte, -1 none) and
// width (-1.0 none).
struct RenderPen {
  int32_t colour = -1;
  double width = -1.0;
};

// Attribute kinds, as the display list keeps them.
constexpr int kRenderAttrPoint = 1;
constexpr int kRenderAttrLine = 2;
constexpr int kRenderAttrFace = 3;
constexpr int kRenderAttrText = 4;  // texts and symbols
constexpr int kRenderAttrMark = 5;
constexpr int kRenderAttrArrow = 6;

// One attribute node as the drawers read it.
struct RenderAttr {
  int16_t number = 0;
  int16_t kind = -1;        // kAttr*, -1 none
  int16_t pen = 0;          // point, line, text, mark
  int16_t line_kind = 0;    // line
  double line_values[3] = {0, 0, 0};
  int16_t value = 0;        // face: paint colour; text: font or symbol; mark: kind; arrow: kind
  int16_t value2 = 0;       // face: pattern; arrow: end code (1 start, 2 end, 3 both)
  double size = 0;          // text height, mark size, arrow size
  RenderPen pen_record;     // the face's paint record for kRenderAttrFace
  char face[32] = {};       // TrueType face of a text attribute
};

// Extended text values of an element: width ratio, italic flag and two
// values the drawers do not use.
struct RenderSymbExt {
  double width_ratio = 1.0;
  int32_t italic = 0;
  double unused1 = 0;
  double unused2 = 0;
};

// An element's dash pattern: value count and up to ten values.
struct RenderDash {
  int16_t count = 0;
  float values[10] = {};
};

struct ElementView;

// Where a filled area finds the groups and members of its boundary and the
// hole segments of a segment boundary.
class ElementSource {
 public:
  virtual ~ElementSource() = default;
  // The element of that number (record position), false when there is none.
  virtual bool Element(int32_t number, ElementView* out) const = 0;
  // Segment `segment` (from 1) of hole `hole` (from 1) of a filled area:
  // true and its 50 bytes, false past the last.
  virtual bool HoleSegment(int32_t number, int hole, int segment, uint8_t out[50]) const = 0;
};

// One element as the drawers see it: its record and what the list keeps
// beside it. Pointers that do not apply are null.
struct ElementView {
  int32_t number = 0;          // element number (the reader's record position)
  int kind = 0;                // signed: negative kinds are loaded, never drawn
  int layer = 0;
  int override_colour = 0;     // 0 none, -1 white, -2 grey, else a colour index
  const uint8_t* record = nullptr;
  int length = 0;
  const RenderAttr* attr = nullptr;   // by the record's attribute number
  const RenderAttr* face = nullptr;   // kinds 5, 6, 16: the face attribute
  const RenderAttr* arrow = nullptr;  // kinds 10, 11, 12: the arrow attribute
  const RenderDash* dash = nullptr;
  const RenderSymbExt* ext = nullptr;
  const ElementSource* source = nullptr;
};

// Thresholds and steps in drawing units, filled by the sink from its scale,
// and the switches of the drawing being drawn.
struct SinkDetail {
  double pixel = 1;               // one device unit
  double mark_circle_below = 3.5; // marks and symbols smaller: a circle
  double arrow_line_only_at = 3;  // arrowheads this size or smaller: the line only
  double lsym_band_below = 3;     // line-symbol bands narrower: a plain line
  double text_frame_at = 6;       // texts this high or lower: their frame only
  double spline_piece = 5;        // a spline segment takes extent / piece steps
  double clothoid_step = 1.14;    // arc-length step along a clothoid
  int mirror = 0;                 // the drawing is stored mirrored
  int show_text = 1;              // texts drawn (else their frames)
  int truetype = 1;               // font numbers of 100 and above as TrueType
  int glyph_fallback = 1;         // characters the stroke fonts lack through glyphFallback (else their box)
  int text_mode = 2;              // 1 or 2, from the drawing's head
  int step = 0;                   // a STEP drawing
  // Line symbols stroke by stroke, each over every repetition (the raster
  // stage's record order); else repetition by repetition.
  int lsym_by_stroke = 0;
  // Clothoid points every clothoid_step from its start while they do not
  // pass its end (the last may fall short of it); else equal steps that end
  // on it.
  int clothoid_from_start = 0;
  // Spline segments cut by their end-to-end span (not their extent) into
  // span / spline_piece pieces, a piece that moves less than 0.001 both ways
  // joined to the next (the raster stage's cutting).
  int spline_end_span = 0;
};

// What a stroke belongs to: the element's own line may be dashed by the
// sink; the others are strokes of symbols, glyphs, arrowheads or curves.
enum class StrokeRole { kElementLine, kSymbol, kGlyph, kArrowhead, kCurve };

enum class FillKind { kFace, kArrowhead };

// A TrueType text between two points of its base line (drawing units).
struct TrueTypeRun {
  MathPt start{0, 0};
  MathPt end{0, 0};
  double height = 0;
  double width_ratio = 1.0;
  int italic = 0;
  int extended = 0;           // the element has extended values
  const char* face = "";      // CP932
  const char* text = "";      // CP932, `length` bytes
  int length = 0;
};

class PrimitiveSink {
 public:
  virtual ~PrimitiveSink() = default;
  virtual const SinkDetail& detail() const = 0;

  virtual void beginElement(const ElementView& view) = 0;
  virtual void endElement() = 0;

  // Lines from the current position (lineTo) and single strokes.
  virtual void moveTo(MathPt p) = 0;
  virtual void lineTo(MathPt p) = 0;
  virtual void point(MathPt p) = 0;
  virtual void circle(MathPt centre, double radius) = 0;
  virtual void arc3(MathPt start, MathPt middle, MathPt end) = 0;
  virtual void polyline(const MathPt* points, int count, StrokeRole role) = 0;

  // A filled outline: figures of lines, arcs and circles, each closed by
  // fillFigureEnd; holes between holeBegin and holeEnd are cut out of it.
  // `values` are a face's three doubles (null for an arrowhead).
  virtual void fillBegin(FillKind kind, const RenderAttr* face, const double* values) = 0;
  virtual void fillLine(MathPt start, MathPt end) = 0;
  virtual void fillArc3(MathPt start, MathPt middle, MathPt end) = 0;
  virtual void fillCircle(MathPt centre, double radius) = 0;
  virtual void fillFigureEnd() = 0;
  virtual void holeBegin() = 0;
  virtual void holeEnd() = 0;
  virtual void fillEnd() = 0;
  // A boundary segment of a kind other than line, arc and circle, left out
  // of the outline.
  virtual void fillSkipped(int /*kind*/) {}

  virtual void trueTypeText(const TrueTypeRun& run) = 0;
  // One character of a stroke text that the stroke fonts lack but the
  // character set defines, in a TrueType face in its cell instead of the
  // box; drawn as any TrueType text unless the sink writes it otherwise.
  virtual void glyphFallback(const TrueTypeRun& run) { trueTypeText(run); }
  // A pasted image (kind 20 record) or the drawing's background image.
  virtual void image(const uint8_t* record, int length, int background) = 0;
};
