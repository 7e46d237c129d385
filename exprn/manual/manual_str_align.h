// Where a text of the text dialog lies on its line: the baseline placed by
// the alignment, its direction, and the drawable-area check of the text.
#pragma once

#include "platform/kernel/win_types.h"

struct VekDeviceDef;

enum ManualAlign { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2, kAlignSpread = 3 };

struct ManualBaseline {
  double x1, y1, x2, y2;
};

// Every character takes a square of the pitch, so the text is n x pitch
// long (a two-byte character counts once) and runs from start towards end:
// 右寄せ ends at the end, ｾﾝﾀﾘﾝｸﾞ is centred between them, 均等割 spans
// them, 左寄せ (and any other value) starts at the start. Start = end gives
// no direction: both ends coincide.
ManualBaseline ManualStr_Align(double pitch, double sx, double sy, double ex, double ey, int alignment,
                               const char* text);

// The direction of the baseline in radians, in [0, 2 pi) (a value just below
// 0 from rounding stays).
double ManualStr_Angle(const ManualBaseline& b);

// The text box on the entered start and end, then on the aligned baseline,
// both at the baseline's direction and the device pitch: a text longer than
// its segment runs past the entered points and must fit as well.
int ManualStr_CheckText(HWND dialog, const VekDeviceDef* def, double pitch, double sx, double sy, double ex,
                        double ey, const ManualBaseline& baseline);
