// Font, background and transform helpers of the output stage. Each takes a
// device context and returns 0 or the negative code named. (A pen's width
// changes by Gdi_SetPenWidth of the drawing library.)
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_text.h"
#include "toolframe/geometry/plane.h"

// Makes the font of the description and selects it. The font it replaces
// goes to *previous when given (the caller keeps it), else it is deleted.
// -9331 the font cannot be made (or an argument is missing), -9332 it
// cannot be selected (nothing changes).
int DrvGdi_SelectLogFont(HDC dc, const LOGFONTA* lf, HFONT* previous);

// The DC's current font again with a new size, angle or style; the font
// replaced is deleted. The first code: the current font cannot be read,
// the second: the new one cannot be made or selected.
int DrvGdi_SetFontSize(HDC dc, int width, int height);  // -9333, -9334
// Counter-clockwise, in radians; whole turns are dropped, so the
// escapement stays within one turn (tenths of a degree).
int DrvGdi_SetFontAngle(HDC dc, double radians);  // -9335, -9336
int DrvGdi_SetFontStyle(HDC dc, int weight, int italic, int underline, int strike_out);  // -9335, -9336
// The escapement SetFontAngle gives for an angle.
int DrvGdi_Escapement(double radians);

// Selects the stock system font and deletes the font it replaces (a font
// still selected elsewhere is kept by the layer).
void DrvGdi_RestoreSystemFont(HDC dc);

// Width and height of the text in the font, measured on a screen-compatible
// DC. -9847 when it cannot be measured.
int DrvGdi_TextExtent(HFONT font, const char* text, SIZE* out);

// The system's font of a kind: 1 icon titles, 2 captions, 3 menus, 4 the
// status line, 5 messages, 6 small captions. -9908 without an output,
// -9909 another kind, -9910 the system does not answer.
int DrvGdi_MessageFont(int kind, LOGFONTA* out);

// Transparent (flag set) or opaque background. -9316 on failure.
int DrvGdi_SetBackgroundMode(HDC dc, int transparent);

// Advanced graphics mode and a world transform of a shear (applied first:
// x moves by y × tan(shear), none when |shear| is below 0.00001 or within
// 0.00001 of 1.5393804002589986), then a counter-clockwise turn by the angle
// and a move by (x, y) (none when |x| + |y| + |angle| is below 0.00001).
// -9528 the mode cannot be set, -9529 the transform cannot be set.
int DrvGdi_SetWorldTransform(HDC dc, double x, double y, double angle, double shear);
// Identity and compatible graphics mode again. -9527 on failure.
int DrvGdi_ResetWorldTransform(HDC dc);

// Turns the integer vector counter-clockwise by the angle, rounding half
// away from zero.
void DrvGdi_RotateVector(int* x, int* y, double angle);

// Moves both points of a run by the distance at right angles to it: along
// the run's direction less a quarter turn, which is towards the top of a
// text on device rows counting downwards. The points are rounded.
void DrvGdi_OffsetRun(MathPt* start, MathPt* end, double distance);
