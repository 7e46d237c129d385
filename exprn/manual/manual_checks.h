// The drawable-area checks of manual drawing: every device point an order
// would reach must lie on the machine's drawable area, borders included.
// The first point outside shows one error box "装置有効作画範囲を越えています"
// and ends the check.
#pragma once

#include "platform/kernel/win_types.h"

struct VekDeviceDef;

// 1 when 0 <= x <= W and 0 <= y <= H of the definition's drawable area.
int Manual_CheckPoint(HWND dialog, const VekDeviceDef* def, double x, double y);
// Start, then end.
int Manual_CheckLine(HWND dialog, const VekDeviceDef* def, double x1, double y1, double x2, double y2);
// The text box on the baseline: start, end, and both moved by the height
// across the writing direction (angle + pi/2).
int Manual_CheckTextBox(HWND dialog, const VekDeviceDef* def, double angle, double height, double x1,
                        double y1, double x2, double y2);
// Kind 1 the point alone; other kinds the point moved half the size along
// both axes both ways.
int Manual_CheckMark(HWND dialog, const VekDeviceDef* def, double x, double y, int kind, double size);
