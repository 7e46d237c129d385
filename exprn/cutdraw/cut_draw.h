// Cut drawing (カット描画): regions marked on the monitor view of the current
// sheet; ｶｯﾄ終了 clips the marked elements to them into a new drawing
// (".C01") and the pen dialog sends it to the device main program.
#pragma once

#include <cstdint>

#include "platform/user/user_types.h"
#include "toolframe/dbcal.h"

struct VekSheetRecord;
class CutWorkStore;
class CutResultNames;

// Template 28000 (modeless; creation parameter: the sheet record). Ends by
// posting VekExPrnPanelMsg (28000, its window) to the panel.
INT_PTR CutDraw(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
// Template 28100 (modal; creation parameter: the sheet record). Ends with 1.
INT_PTR CutDrawStart(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// Writes the cut drawing of the open cut: 1 when written, 0 when nothing
// is marked or the drawing cannot be made (with its box).
int file_pastebuf_open(DBCB* monitor, int copy_mode, double x, double y, VekSheetRecord* record);

// Registers templates 28000 and 28100 in the program, once.
void CutDraw_RegisterTemplates();

// Sessions keep a connection of their own to the manager for the clipping.
// A manager that serves one connection at a time (a test's in-process
// handler) would wait for ever on the second, so tests turn them off.
void CutDraw_UseSessions(bool use);

// The open cut (tests): its work store and names; null when none is open.
CutWorkStore* CutDraw_Store();
CutResultNames* CutDraw_Names();
