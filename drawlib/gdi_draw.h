// Points, lines, arcs, circles and rectangles on a DC, with coordinates
// given as doubles (rounded half away from zero), and pen and brush changes
// that delete what they replace.
//
// Arc angles are measured as AngleArc measures them: counter-clockwise as
// seen with y growing downwards, i.e. a point at angle a lies at
// (x + r cos a, y - r sin a).
#pragma once

#include "platform/gdi/gdi_types.h"
#include "toolframe/geometry/plane.h"

// 1 for MM_LOMETRIC to MM_TWIPS; for MM_ISOTROPIC and MM_ANISOTROPIC 1 when
// the window and viewport y extents differ in sign; else 0.
int Gdi_IsYAxisUp(HDC dc);
HPEN Gdi_GetCurrentPen(HDC dc);
// -9362 without a buffer, -9363 when the pen cannot be read.
int Gdi_GetLogPen(HDC dc, LOGPEN* pen);
// The current pen when it has the colour (style, width) already; else a new
// pen like it with the new value is selected and the old one deleted.
// The pen, or 0 on failure.
HPEN Gdi_SetPenColor(HDC dc, int red, int green, int blue);
HPEN Gdi_SetPenStyle(HDC dc, int style);
HPEN Gdi_SetPenWidth(HDC dc, int width);
// Select the stock object and delete the one that was selected.
int Gdi_SelectWhitePen(HDC dc);
int Gdi_SelectNullBrush(HDC dc);
// -9315 on failure.
int Gdi_SetTextColor(HDC dc, int red, int green, int blue);

// One pixel at the point (or the current position). -9384 the position
// cannot be read, -9303 the drawing failed.
int Gdi_DrawPoint(HDC dc, const MathPt* point);
// Without an end only moves to the start. -9304 on failure.
int Gdi_DrawLine(HDC dc, const MathPt* start, const MathPt* end);
// The arc through three points, in the direction they run. -9386 the
// position cannot be read; Gdi_DrawArc's codes.
int Gdi_DrawArc3P(HDC dc, const MathPt* start, const MathPt* middle, const MathPt* end);
// A circle as two half-circle arcs; nothing for a negative radius. The
// position ends at the centre. -9383 the position cannot be read, -9318 /
// -9319 the first / second half failed.
int Gdi_DrawCircleF(HDC dc, const MathPt* centre, double radius, double step);
int Gdi_DrawCircle(HDC dc, const MathPt* centre, double radius);
// The arc about centre from start to end, counter-clockwise or clockwise;
// with use_position the pen comes from the current position, else it
// moves to the arc's start. Short arcs go to AngleArc, others become
// polylines of chords of about step length, clipped to the DC's clip box (so
// a huge circle costs only its visible part). -9305 missing arguments,
// -9306 a zero step, -9628 no memory.
int Gdi_DrawArc(HDC dc, const MathPt* centre, const MathPt* start, const MathPt* end, int ccw,
                int use_position, double step);
// AngleArc with rounded centre and radius; angles in degrees.
int Gdi_DrawAngleArc(HDC dc, const MathPt* centre, double radius, double start_degrees, double sweep_degrees);
// The outline as a closed five-point polyline. -9387 the position cannot be
// read.
int Gdi_DrawRect(HDC dc, const MathPt* corner1, const MathPt* corner2);
// The smaller x and y into p1, the larger into p2.
void Rect_Normalize(MathPt* p1, MathPt* p2);
