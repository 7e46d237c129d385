// The primitive text file's writer: records in hundredths of a target pixel
// (y up, 0 at the target's origin), the current line type with its dash
// cutting, and the face and text-mode records written only on a change.
// Records go through one stream with a large buffer; a record whose numbers
// cannot be written (not finite, or beyond 32 bits) is left out with a
// diagnostic line, never written as a garbled number.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "drawlib/render/prim_sink.h"
#include "driver/common/draft_dash.h"

// What records may ink, in pixels (y up, 0 the target's first pixel).
struct DrawRastBox {
  bool any = false;
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  // A point in hundredths of a pixel, grown by `reach` pixels every way.
  void Add(double x, double y, double reach = 0);
};

// The records of the element being written, until it is known whether they
// may reach the target, and what the writer knew of the file before them.
struct DrawRastHeld {
  bool on = false;
  std::string records;
  std::string pen;           // the element's pen records
  DrawRastBox box;           // of the drawing records kept
  bool left_out = false;     // a drawing record missed the target and was left out
  std::string face;
  bool face_written = false;
  long mode = 0;
  bool filling = false, dotted = false;
};

struct DrawRastWriter {
  std::FILE* file = nullptr;
  std::unique_ptr<char[]> buffer;
  bool failed = false;       // a write failed
  double ppm = 11811;        // target pixels per metre (horizontal)
  double dx = 0, dy = 0;     // the offset of parameter line 6, mm
  int32_t element = 0;       // the element being written, for diagnostics
  long skipped = 0;          // records left out
  // The current line attribute: type 0..4 and pitches in mm.
  int line_type = 0;
  double pitch[3] = {0, 0, 0};
  DraftDash dash;            // the pattern of the dash writer; count 0: none loaded
  MathPt current{0, 0};      // the polyline writer's current point (mm)
  std::string face;          // the last face written
  bool face_written = false;
  long mode = 0;             // the last text mode written
  long pen_px = 1;           // the width of the last pen record
  bool filling = false;      // between a fill's start and end records
  bool dotted = false;       // the last line type record said 1 (dots run on)
  // The target's size in pixels: an element whose records all lie wholly
  // outside it is held back (0: every element goes out).
  long band_w = 0, band_h = 0;
  // A held-back element still writes its pen record: a palette target
  // takes the colours of every pen written before it is drawn.
  bool pens_of_held_back = false;
  DrawRastHeld held;
};

// One element's records: from Hold they gather in memory; Release writes
// them when their pixels, widened by the pen, may meet the target (band_w x
// band_h from the origin) or when they draw nothing, and otherwise drops them, leaving the pen record
// alone when pens_of_held_back says so. Without a band both write at once.
void DrawRast_Hold(DrawRastWriter* w);
// The band of the target whose BMP file and info headers (54 bytes) these
// are: its width and height (a top-down one is not drawn by the rasteriser
// and keeps every element), and the pens of held-back elements on a palette
// target.
void DrawRast_SetBand(DrawRastWriter* w, const uint8_t head[54]);
void DrawRast_Release(DrawRastWriter* w);

// Creates the file ("wb", records end in CR LF) with a buffer of 1 MiB.
bool DrawRast_Open(DrawRastWriter* w, const char* path);
// Closes it: false when a write or the close failed (a full disk).
bool DrawRast_Close(DrawRastWriter* w);
// A head line as given (CR and LF as blanks).
void DrawRast_HeadLine(DrawRastWriter* w, std::string_view text);

// Conversions; false when the result is not finite or does not fit 32 bits.
bool DrawRast_Point(const DrawRastWriter* w, MathPt p, long* x, long* y);
bool DrawRast_Length(const DrawRastWriter* w, double mm, long* out);
// A pen width in mm as whole pixels, at least 1.
long DrawRast_PenPixels(const DrawRastWriter* w, double mm);

// "0 r g b width".
void DrawRast_PenLine(DrawRastWriter* w, int red, int green, int blue, long width);
// The element's attribute becomes the current one: a line attribute of type
// 0..4 keeps its type and pitches, anything else is solid; the dash pattern
// is unloaded.
void DrawRast_SetLineAttr(DrawRastWriter* w, const RenderAttr* attr);
// The same, then "-2 type p1 p2 p3".
void DraftRast_LineTypeRecord(DrawRastWriter* w, const RenderAttr* attr);
// "-2 0 0 0 0": the pieces that follow are drawn solid.
void DrawRast_SolidRecord(DrawRastWriter* w);
// Loads the current type's pattern for the dash writer (types 2..4; the
// rasteriser dots type 1 itself, so it is never cut).
void DrawRast_DashStart(DrawRastWriter* w);
// Centres the loaded pattern on a figure of that length.
void DrawRast_DashPhase(DrawRastWriter* w, double length);

void DraftRast_EmitPoint(DrawRastWriter* w, MathPt p);
void DraftRast_EmitLine(DrawRastWriter* w, MathPt p1, MathPt p2);
void DraftRast_EmitArc3(DrawRastWriter* w, MathPt start, MathPt middle, MathPt end);
void DraftRast_EmitCircle(DrawRastWriter* w, MathPt centre, double radius);
void DraftRast_EmitFillStart(DrawRastWriter* w, MathPt p, double radius);
// "16 0 0 0 ED".
void DrawRast_EmitFillEnd(DrawRastWriter* w);

// One TrueType piece: the face record on a change, "-4 width height",
// "-41 style", the mode record on a change, then "7 x1 y1 x2 y2 angle [text]".
struct DrawRastTtPiece {
  std::string_view face;
  double width = 0, height = 0;  // mm
  long style = 0;                // 2 slanted, else 0
  long mode = 0;                 // bit 0 no head information, bit 1 STEP
  MathPt start{0, 0}, end{0, 0};
  double angle = 0;              // radians
  std::string_view text;
};
void DraftRast_EmitTtText(DrawRastWriter* w, const DrawRastTtPiece& piece);

// The polyline writer: MoveTo stores the point; LineTo writes the piece as
// one line for types 0 and 1, and for types 2..4 a solid record, the dashes
// of the pattern's whole repeats, then the rest through a fresh pattern.
void DrawRast_MoveTo(DrawRastWriter* w, MathPt p);
void DrawRast_LineTo(DrawRastWriter* w, MathPt p);
// The dash writer: the piece cut by the loaded pattern, which runs on from
// piece to piece; one line without a pattern.
void DraftRast_EmitLineTypePx(DrawRastWriter* w, MathPt p1, MathPt p2);
