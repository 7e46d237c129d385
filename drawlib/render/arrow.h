// Arrowheads: the terminator shapes at the ends of arrowed elements (kinds
// 10, 11, 12) as up to eight strokes around the element's line, and the
// angle table they are built with. One stroke set is kept at a time; the
// state is process-wide (the drawers use it one element at a time).
#pragma once

#include <cstdint>

#include "drawlib/render/stroke.h"
#include "maker/drawdb/dbcb.h"
#include "toolframe/geometry/plane.h"

constexpr int kArrowKinds = 23;
constexpr int kArrowSlots = 9;

// A line, an arc through three points or a circle (kinds 2, 3, 4).
using ArrowStroke = PlaneStroke;

// The arrowhead angles of a drawing: STEP drawings keep one per kind in the
// head's table at 1580, others one for all at 896 (15 degrees when it holds
// eight blanks or zeros). Kinds 20, 21, 22 take those of 1, 16, 17.
void Arrow_LoadAngles(DBCB* dbcb);
// The same from values already read: `step` with 20 angles, else one value
// (8 raw bytes of the head) for all.
void Arrow_SetAngles(int step, const double step_angles[20], const uint8_t common[8]);
double Arrow_Angle(int kind);

// Builds the stroke set of the line P0 -> P1 with the arrowheads that end
// code (1 start, 2 end, 3 both) asks for. Kinds outside 1-17 and 20-22, or
// end points within 0.00001 of each other, give only the line.
void Arrow_Build(int end_code, int kind, double size, const MathPt* p0, const MathPt* p1);
// Slot 0's ends moved inwards by `length` along `unit` (P0 for end codes 1
// and 3, P1 for 2 and 3).
void Arrow_TrimLine(int end_code, double length, MathPt* p0, MathPt* p1, const MathPt* unit);
// The line first, then each present slot: 1 and the stroke, 0 after the last.
int Arrow_NextStroke(ArrowStroke* out);
// 1 for kinds 13, 14, 15 with something to fill.
int Arrow_IsFilled();
// The fill outline's strokes; `closes` is 1 on the last stroke of a figure.
int Arrow_NextFillStroke(ArrowStroke* out, int* closes);
// The set's present slots as a mask (bit k = slot k), for tests.
int Arrow_OutlineMask();
// 1 and slot `slot` when it is present, else 0.
int Arrow_Slot(int slot, ArrowStroke* out);

// Arrowheads on an arc: the tangent line of each end (tip at the end,
// pointing back along the arc) and the arc's ends after trimming.
struct ArrowOnArc {
  MathPt start_tip, start_back;  // start arrowhead: P0 = tip, P1 = back
  MathPt end_back, end_tip;      // end arrowhead: P0 = back, P1 = tip
  MathPt arc_start, arc_middle, arc_end;
};
// 1 with the outputs, 0 for collinear points (the arc is a line).
int Arrow_BuildOnArc(int end_code, int kind, double size, const MathPt* start,
                     const MathPt* middle, const MathPt* end, ArrowOnArc* out);
