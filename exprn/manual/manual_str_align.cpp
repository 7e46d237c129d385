/*
 * Places a text's baseline on its entered segment. The length is the character count times the
 * pitch, and the alignment sets where that length lies. The angle of the result and the two box
 * checks give the drawable-area test.
 */
#include "exprn/manual/manual_str_align.h"

#include <cmath>

#include "exprn/manual/manual_checks.h"
#include "toolframe/sjis.h"

ManualBaseline ManualStr_Align(double pitch, double sx, double sy, double ex, double ey, int alignment,
                               const char* text) {
  // A two-byte character counts once. For example "ABC" at pitch 5 gives a length of 15.
  const double length = Sjis_CountChars(text) * pitch;
  const double span = std::hypot(ex - sx, ey - sy);
  // A segment of length 0 gives a zero direction, so every alignment collapses to a single point.
  const double dx = span > 0 ? (ex - sx) / span : 0, dy = span > 0 ? (ey - sy) / span : 0;
  switch (alignment) {
    // For a start of (0,0), an end of (20,0) and a length of 15: right gives (5,0)-(20,0), centre
    // gives (2.5,0)-(17.5,0), and left gives (0,0)-(15,0).
    case kAlignRight: return {ex - length * dx, ey - length * dy, ex, ey};
    case kAlignCentre: {
      const double mx = (sx + ex) / 2, my = (sy + ey) / 2, half = length / 2;
      return {mx - half * dx, my - half * dy, mx + half * dx, my + half * dy};
    }
    case kAlignSpread: return {sx, sy, ex, ey};
    default: return {sx, sy, sx + length * dx, sy + length * dy};
  }
}

double ManualStr_Angle(const ManualBaseline& b) {
  double a = std::atan2(b.y2 - b.y1, b.x2 - b.x1);
  // Only angles below -0.00001 are wrapped, so tiny negative rounding is left as it is.
  if (a < -0.00001) a += 2 * M_PI;
  return a;
}

int ManualStr_CheckText(HWND dialog, const VekDeviceDef* def, double pitch, double sx, double sy, double ex,
                        double ey, const ManualBaseline& b) {
  const double a = ManualStr_Angle(b);
  // The aligned box is checked only after the entered segment's box passes.
  return Manual_CheckTextBox(dialog, def, a, pitch, sx, sy, ex, ey) &&
         Manual_CheckTextBox(dialog, def, a, pitch, b.x1, b.y1, b.x2, b.y2);
}
