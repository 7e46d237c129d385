// Pick drawing (ピック描画): whole figures of the current sheet picked on
// the monitor view by cursor clicks (with a next candidate) or enclosed in
// a rectangle, circle or polygon, copied into a new drawing (".P01") that
// the pen dialog sends to the device main program.
#pragma once

#include <cstdint>

#include "platform/user/user_types.h"
#include "toolframe/dbcal.h"

struct VekSheetRecord;
class CutResultNames;

constexpr int kPickDrawTemplate = 29000;
constexpr int kPickCursor = 29001;   // ｶｰｿﾙ
constexpr int kPickRect = 29002;     // 矩形
constexpr int kPickCircle = 29003;   // 円形
constexpr int kPickPolygon = 29004;  // 多角形
constexpr int kPickConfirm = 29008;  // 確定
constexpr int kPickNext = 29009;     // 次候補
constexpr int kPickBackSkip = 29010;
// IDOK ﾋﾟｯｸ終了, IDCANCEL 閉じる

// Template 29000 (modeless; creation parameter: the sheet record). Ends by
// posting VekExPrnPanelMsg (29000, its window) to the panel.
INT_PTR PickDraw(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
// Template 29200 (modal; creation parameter: the sheet record). Ends with 1.
INT_PTR PickDrawStart(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// Writes the pick's result drawing: the picked elements whole, from the
// last picked to the first. 1 written, 0 failed (with its box).
int PickDraw_PasteBuffer(DBCB* monitor, const double ref[2], VekSheetRecord* record, CutResultNames* names);

// Registers templates 29000 and 29200 in the program, once.
void PickDraw_RegisterTemplates();

// Fills the panel's rows of カット描画 and ピック描画 and registers their
// templates.
void CutPickDlg_Register();

// The open pick's names (tests); null when none is open.
CutResultNames* PickDraw_Names();
