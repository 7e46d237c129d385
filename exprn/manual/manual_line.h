// The line dialog (直線, template 16100): a line drawn on the device segment
// by segment, each end becoming the next start.
#pragma once

#include "exprn/manual/manual_draw.h"
#include "platform/user/user_types.h"

struct ManualCore;

constexpr int kManualLineTemplate = 16100;
constexpr int kLineStocker = 16101;
constexpr int kLineType = 16102;
constexpr int kLinePitch1 = 16103;  // .. 16105
constexpr int kLineStartX = 16106;  // 16107 start y, 16108 end x, 16109 end y

// Creation parameter: the sheet record (copied; a null one ends the dialog
// at once).
INT_PTR ManualLine(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// The drawing of 開始 for the kept device points: 0 drawn, 1 no session, 2
// outside, 3 refused by the device.
int ManualLine_Draw(HWND dialog, ManualCore* core, int stocker, int type, const double pitches[3]);
