// The print-object control group: the standard input (spooler/printobj) of
// one sheet shown in a dialog's controls, every change written back into the
// sheet's print sheet. A dialog attaches the group to itself; the group
// subclasses the dialog and handles its controls' events. Controls the
// dialog's template lacks are skipped.
#pragma once

#include "spooler/printobj/std_input.h"
#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"
#include "toolframe/printsheet/sheet_record.h"

enum PrnObjControl : int {
  kPrnObjObject = 401,          // combo: the object
  kPrnObjAdjust = 402,          // button "画像調整"
  kPrnObjQualityHigh = 403,
  kPrnObjQualityStandard = 404,
  kPrnObjQualityFast = 405,
  kPrnObjColour = 406,
  kPrnObjMono = 407,
  kPrnObjMaterial = 408,
  kPrnObjFeed = 409,
  kPrnObjPaper = 410,
  kPrnObjPortrait = 411,
  kPrnObjLandscape = 412,
  kPrnObjScale = 413,
  kPrnObjRaster1 = 414,
  kPrnObjRaster2 = 415,
  kPrnObjFitDocument = 416,
  kPrnObjObjectName = 417,
  kPrnObjObjectLabel = 418,
  kPrnObjLabelRaster = 419,
  kPrnObjLabelMaterial = 420,
  kPrnObjLabelQuality = 421,
  kPrnObjLabelColour = 422,
  kPrnObjLabelFeed = 423,
  kPrnObjLabelPaper = 424,
  kPrnObjLabelScale = 425,
  kPrnObjLabelArrow = 426,
};

// Scale list data of "図面枠を用紙に合わせる": fit (-3) with the frame flag.
constexpr int kPrnObjScaleFitFrame = 0x1270D;

// Attaches the group to the dialog for the record (null detaches): sets
// the record's source or document kind from its name, fills the controls
// and collects them once. 1, or 0 when the dialog cannot be subclassed.
int VekPrnObj_Attach(HWND dialog, VekSheetRecord* record);
void VekPrnObj_Detach(HWND dialog);
void VekPrnObj_Fill(HWND dialog);
void VekPrnObj_Collect(HWND dialog);
void VekPrnObj_Store(HWND dialog, const VekStdInput* input);
// The cached standard input, else the one the sheet's print sheet shows
// (cached from then on). 0 without an attached group.
int VekPrnObj_GetInput(HWND dialog, VekStdInput* out);
void VekPrnObj_Clear(HWND dialog);
// The object the group shows (0 without an attached group).
int VekPrnObj_ObjectId(HWND dialog);
// The procedure the group subclasses its dialog with; the dialog's own
// procedure gets every message the group does not take.
LRESULT VekPrnObj_SubProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// The source kind a drawing's name gives (".BMP" 101 ... ".DWG" 3, else 0).
int VekPrnObj_SourceKindOfName(const char* name);
