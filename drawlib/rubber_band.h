// Rubber bands: outlines drawn in XOR over a DC while the user drags, so
// that drawing a step again takes it away and the picture underneath comes
// back untouched.
#pragma once

#include <vector>

#include "platform/gdi/gdi.h"

enum : int {
  RUBBER_RECTANGLE = 101,  // from the first point to the moving point
  RUBBER_POLYLINE = 102,   // fixed edges, then the last point to the moving point
  RUBBER_POLYGON = 103,    // as the polyline, closed through the moving point
  RUBBER_CIRCLE = 104,     // about the first point through the moving point
};

// A band's fields are open to the callers that edit its points in place
// (the monitor takes its last point back); they redraw through the same
// steps as the functions below.
struct VekRubberBand {
  HDC dc = 0;
  int kind = 0;
  std::vector<POINT> points;  // the fixed points
  POINT moving{};             // the cursor
};
using HRUBBER = VekRubberBand*;

// A new band drawing on the DC; null for no DC.
HRUBBER Rubber_Create(HDC dc, int kind);
// Adds a fixed point; the first one is also the moving point. 0, -9367 for
// a bad band.
int Rubber_AddPoint(HRUBBER band, POINT point);
// Moves the moving point: the old moving part is erased, the new one drawn.
// 0, -9369 for a bad band, -9370 for a kind that is none of the above.
int Rubber_Move(HRUBBER band, POINT point);
// The number of fixed points; -9371 for a bad band.
int Rubber_GetCount(HRUBBER band);
// Fixed point n into out; without out the count. -9371 for a bad band,
// -9372 for n outside 0..count-1.
int Rubber_GetPoint(HRUBBER band, int n, POINT* out);
// Erases the moving part and frees the band; the fixed edges stay drawn.
// 0, -9371 for a bad band.
int Rubber_End(HRUBBER band);

// Whether the handle is a live band of this process.
bool Rubber_IsBand(HRUBBER band);
// Toggles the moving part of the band as it stands (XOR, the DC's mode
// restored); the monitor uses it around its own point edits.
void Rubber_ToggleMoving(HRUBBER band);
// Toggles the fixed edge ending at fixed point n (polyline, polygon).
void Rubber_ToggleFixedEdge(HRUBBER band, int n);
// Takes the last fixed point off and shows the band without it: its last
// fixed edge and moving part erased, the moving part from the new last
// point drawn (a rectangle or circle with one point is erased). 0, -9368
// for a bad band.
int Rubber_RemoveLast(HRUBBER band);
