// Draws a feature-comment drawing into a device context.
//
// The drawing's origin (the paper's lower left corner) lands at the DC
// point (cornerX × scale, cornerY × scale), in the DC's logical units with
// y growing down the page as in MM_TEXT; the drawing's y axis points up the
// page and the whole drawing is turned by angleDeg counterclockwise about
// its origin. A millimetre of the drawing is unitX × scale units across and
// unitY × scale units up. So for a turned drawing the caller moves the
// corner by the turned paper's extent: by its height for 90 degrees, by
// width and height for 180, by its width for 270.
//
// Nothing lands outside the paper: drawing is clipped to the turned sheet.
// A figure whose colour is the key colour is drawn in the background colour
// (white lines on a coloured page stay the page's colour).
#pragma once

#include <string>

#include "maker/stepfile/sfc_drawing.h"

struct SfcPlacement {
  double angleDeg = 0;
  double cornerX = 0, cornerY = 0;
  double unitX = 1.0, unitY = 1.0;
  double scale = 1.0;
  COLORREF key = RGB(255, 255, 255);
  COLORREF background = RGB(255, 255, 255);
};

// Text heights above this many device units are not drawn: the glyphs of
// one would take more memory than a page.
inline constexpr double kSfcMaxTextUnits = 4096.0;

// False with `error` set when the placement is unusable (a scale, unit or
// corner that is not a positive finite number, a sheet that would not fit
// the DC's coordinates) or the DC is not one; the DC is then untouched.
bool Sfc_Draw(HDC dc, const SfcDrawing& drawing, const SfcPlacement& placement, std::string* error);
