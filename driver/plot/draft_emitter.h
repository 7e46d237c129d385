// The primitive emitter of the plot driver: drawing primitives become page
// script records in the current section of the job's script. Drawing points
// go through the sheet's drawing transform into 1/100 mm on the page; pens,
// line types and paint attributes are chosen per element; long lines are
// split, patterned lines dashed here (the output programs draw solid), and
// on RIP machines the joints of thick polylines are filled.
//
// The state is one value per job (DraftRast); a pass sets its layer
// switches, an element its pen, line type and paint.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/common/draft_dash.h"
#include "driver/pmp/pmp_writer.h"
#include "toolframe/geometry/mtx.h"
#include "toolframe/geometry/plane.h"
#include "toolframe/printsheet/print_condition.h"

// What the emitter is told about the job and the sheet being written.
struct DraftRastSetup {
  VekPmpScript* script = nullptr;
  const VekPrintCondition* sheet = nullptr;  // the current print sheet
  Mtx transform{};                           // drawing units to paper mm
  // Margins subtracted when the sheet places relative to the printable area
  // (byte 434 equal to 1).
  double margin_x = 0;
  double margin_y = 0;
  int mid = 0;
  int rip = 0;            // a RIP machine (VekDev_IsRipMachine)
  int rip_output = 0;     // output through the RIP engine
  int output_class = 0;   // VekDev_OutputClass
  double device_ppm = 0;  // device pixels per metre, for dot-based holders
  // The machine's colour pallet: 15 entries of red, green, blue.
  uint8_t pallet[15][3] = {};
  // The pen override file: 8-byte entries, entry n for element n (from 1).
  const uint8_t* overrides = nullptr;
  size_t override_count = 0;
};

// The line attribute of the element being drawn.
struct DraftRastAttr {
  int kind = 2;            // attribute class: 1 point, 2 line, 3 face, 4 text, 5 mark
  int line_kind = 0;       // lines: 0 solid .. 6
  double lengths[3] = {};  // lines: pattern lengths in mm (drawing units)
  // Kinds 5 and 6: the element's dash values (on, off, on, off, ...).
  const float* dash_values = nullptr;
  int dash_count = 0;
  // Faces: paint colour number, own colour (-1 none) and pattern number.
  int paint_colour = 0;
  int32_t face_colour = -1;
  int pattern = 0;
};

struct DraftRast {
  DraftRastSetup setup;
  // Layer switches of the pass.
  int vectors = 1;
  int paint = 0;
  int images = 0;
  int white_edges = 0;
  // Current point, in drawing units and on the page.
  MathPt point{0, 0};
  long page_x = 0;
  long page_y = 0;
  // Current pen.
  int red = 0, green = 0, blue = 0;
  long width = 1;
  // The pen of the last layer and pen looked up through the sheet's terms
  // (elements come sorted by pen group, so most repeat it).
  struct PenMemo {
    bool valid = false;
    int layer = 0, pen = 0;
    int red = 0, green = 0, blue = 0;
    long width = 0;
  } pen_memo;
  // The last length brought onto the page and its transform (texts and
  // patterns ask the same few lengths again and again).
  mutable struct LengthMemo {
    bool valid = false;
    Mtx transform{};
    double length = 0;
    long result = 0;
  } length_memo;
  // Line type: kind 0..4 with the lengths in drawing units, or an explicit
  // dash table (kinds 5 and 6) in page units.
  DraftRastAttr attr;
  int line_kind = 0;
  double a = 0, b = 0, c = 0;
  double table[10] = {};
  int table_pairs = 0;
};

void DraftRast_Init(DraftRast* r, const DraftRastSetup& setup);

// Drawing point to page point (1/100 mm, halves away from zero).
void DraftRast_ToPage(const DraftRast* r, double x, double y, long* px, long* py);
// A drawing length in 1/100 mm through the transform's scale.
long DraftRast_ToPageLength(const DraftRast* r, double length);

// Pen record for an element (its number from 1, layer and pen).
void DraftRast_SelectPen(DraftRast* r, int32_t element, int layer, int pen);
// Stores the attribute and writes its line type.
void DraftRast_SetLineAttr(DraftRast* r, int32_t element, const DraftRastAttr& attr);
// 0 when a paint attribute was written, 1 when the face is not painted.
int DraftRast_SetPaint(DraftRast* r, int32_t element, const DraftRastAttr& attr);
// Each channel (1 - c) x 255 + c x channel with c = density / 100, halves
// away from zero, clamped to 0..255.
void VekDrv_LightenColor(int* red, int* green, int* blue, double density);

void DraftRast_MoveTo(DraftRast* r, double x, double y);
void DraftRast_LineTo(DraftRast* r, double x, double y);
void DraftRast_Polyline(DraftRast* r, const MathPt* points, int count);
// A spline's or clothoid's pieces: as a polyline, but a pattern runs from
// the curve's start with a whole dash (no phase over its length).
void DraftRast_CurveLines(DraftRast* r, const MathPt* points, int count);
void DraftRast_Point(DraftRast* r, double x, double y);
void DraftRast_Circle(DraftRast* r, MathPt centre, double radius);
void DraftRast_Arc3(DraftRast* r, MathPt start, MathPt middle, MathPt end);
// Outline pieces inside ST .. ED: solid, unsplit, undashed.
void DraftRast_OutlineLine(DraftRast* r, MathPt start, MathPt end);
void DraftRast_OutlineArc3(DraftRast* r, MathPt start, MathPt middle, MathPt end);
void DraftRast_OutlineCircle(DraftRast* r, MathPt centre, double radius);

// The code-16 records; the start takes a circle enclosing the outline.
void DraftRast_PaintStart(DraftRast* r, double cx, double cy, double radius);
void DraftRast_PaintEnd(DraftRast* r);
void DraftRast_HoleStart(DraftRast* r);
void DraftRast_HoleEnd(DraftRast* r);

// A solid page segment as "2" records of at most 500 mm (kDraftRastMaxPiece)
// each.
void DraftRast_SplitSegment(DraftRast* r, long x1, long y1, long x2, long y2);
// A visible piece of a line in drawing units, written solid through
// DraftRast_SplitSegment.
void DraftRast_LinePiece(DraftRast* r, MathPt p1, MathPt p2);
// Sweep of the arc from start through middle to end (0..2 pi), its centre
// in *centre; 0 when the points are collinear.
double DraftRast_ArcSweep(MathPt start, MathPt middle, MathPt end, MathPt* centre);

// Joint patches of a thick polyline on a RIP machine; drawn: per vertex,
// whether the joint was drawn (null: every joint).
void DraftRast_RipJoints(DraftRast* r, const MathPt* points, int count, const uint8_t* drawn);

// Longest "2" record, in 1/100 mm.
inline constexpr double kDraftRastMaxPiece = 50000.0;
