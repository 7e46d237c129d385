// The image adjustment dialog of the print-object control group (button
// 402): the RIP engine's colour processing, dither, sharpness, back layer,
// transparency and edge value, and the image level, of the group's
// standard input. Template 4300 of the resource library Q2IRES.
//
// The dialog works on its own copy of the standard input: OK stores the
// copy into the sheet, Cancel (Esc, the close box) leaves the sheet as it
// was.
#pragma once

#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"

constexpr int kPrnObjAdjustDialog = 4300;

enum PrnObjAdjustControl : int {
  kPrnAdjRipColour = 4301,           // combo: 1 標準, 2 拡張
  kPrnAdjDither = 4302,              // combo: 1 標準, 2 ディザ(3x3), 3 乱数
  kPrnAdjSharpness = 4303,           // combo: 1 なし .. 4 強
  kPrnAdjBackLayer = 4304,           // combo: 0 paint figures, 1 raster figures at the back
  kPrnAdjTransparency = 4306,        // edit under the transparency spin (0..100)
  kPrnAdjLevel = 4307,               // edit under the image level spin (2..20, even steps)
  kPrnAdjTransparencyCaption = 4308, // "ラスタ透過率" / "ペイント透過率"
  kPrnAdjLevelLabel = 4309,
  kPrnAdjRipColourLabel = 4310,
  kPrnAdjDitherLabel = 4311,
  kPrnAdjSharpnessLabel = 4312,
  kPrnAdjBackLayerLabel = 4313,
  kPrnAdjEdgeLabel = 4314,
  kPrnAdjEdge = 4315,                // edge value 0.0..10.0
  kPrnAdjEdgeRange = 4316,
  // The up-down controls the dialog makes on 4306 and 4307.
  kPrnAdjTransparencySpin = 4317,
  kPrnAdjLevelSpin = 4318,
};

// Runs the dialog modal over the group attached to `group_dialog`. 1 stored
// (OK), 0 cancelled, -1 not shown (no group, no resource library).
INT_PTR VekPrnObj_Adjust(HWND group_dialog);

// The dialog procedure; WM_INITDIALOG's parameter is the group's dialog.
INT_PTR VekPrnObj_AdjustProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
// Shows the dialog's copy of the standard input in its controls.
void VekPrnObj_AdjustFill(HWND dialog);
// Reads the controls into the dialog's copy (OK stores it).
void VekPrnObj_AdjustCollect(HWND dialog);
// Empties and disables every control, hides the edge value and shows the
// transparency.
void VekPrnObj_AdjustClear(HWND dialog);
