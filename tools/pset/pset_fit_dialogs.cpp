// The frame two-point fit (21300) and the calibration (21600).
#include <cstdio>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/window.h"
#include "toolframe/dlg_edit.h"
#include "toolframe/dlg_show.h"
#include "toolframe/geometry/angles.h"
#include "toolframe/msg_box.h"
#include "tools/pset/pset.h"
#include "tools/pset/pset_dialogs.h"
#include "tools/pset/pset_fit_entry.h"

namespace {

// Reads the numeric value of an edit field, here one of the dialog's two offset fields.
double offset(HWND dialog, int id) { return DlgEdit_ReadNumber(dialog, id); }

// Declared ahead because the spec constants below hold pointers to these solvers and to showCalib.
int solveFrame(HWND dialog, const PaperSet* set, PSetFit* fit);
int solveCalib(HWND dialog, const PaperSet* set, PSetFit* fit);
void showCalib(HWND dialog, const PSetFit& fit);

int solveAngle(HWND dialog, const PaperSet* set, PSetFit* fit);

// Two point pairs, so all four X/Y fields must be entered (mask 15) before solveFrame runs; the
// scales are shown and nothing extra is displayed.
const FitEntrySpec kFrame2Pt{kPSetFrame2PtTemplate, "213", kFit2IdOffsetX, kFit2IdLowerLeftX, 2, kFit2IdResult,
                             true, solveFrame, nullptr, kPSetMethodFrame2Pt};
// Three pairs give a complete mask of 63; showCalib adds the fields this dialog shows beyond the
// common result area.
const FitEntrySpec kCalib{kPSetCalibTemplate, "216", kCalibIdOffsetX, kCalibIdP1X, 3, kCalibIdResult,
                          true, solveCalib, showCalib, kPSetMethodCalib};
// shows_scales is false, so the result area gets only origin and angle.
const FitEntrySpec kAngle{kPSetAngleTemplate, "215", kAngleIdOffsetX, kAngleIdOriginX, 2, kAngleIdResult,
                          false, solveAngle, nullptr, kPSetMethodAngle};

// The scales stay the sheet's own, as stored in its record.
int solveAngle(HWND dialog, const PaperSet* set, PSetFit* fit) {
  // Opening the dialog checks the horizontal radio, so vertical stays false until the operator
  // picks it.
  const bool vertical = IsDlgButtonChecked(dialog, kAngleIdVertical) == BST_CHECKED;
  return FitAngle_Solve(offset(dialog, kAngleIdOffsetX), offset(dialog, kAngleIdOffsetY),
                        FitEntry_Point(dialog, &kAngle, 0), FitEntry_Point(dialog, &kAngle, 1), vertical,
                        set->record->print.x_scale, set->record->print.y_scale, fit);
}

int solveFrame(HWND dialog, const PaperSet* set, PSetFit* fit) {
  return FitFrame2Pt_Solve(offset(dialog, kFit2IdOffsetX), offset(dialog, kFit2IdOffsetY), set->record->drawing_width,
                           set->record->drawing_height, FitEntry_Point(dialog, &kFrame2Pt, 0),
                           FitEntry_Point(dialog, &kFrame2Pt, 1), fit);
}

// Returns 1 to 3 from the first checked radio of three consecutive ids, so the third radio gives
// 3; with none checked it falls back to 1.
int readingOrder(HWND dialog) {
  for (int order = 1; order <= 3; ++order)
    if (IsDlgButtonChecked(dialog, kCalibIdOrder1 + order - 1) == BST_CHECKED) return order;
  return 1;
}

int solveCalib(HWND dialog, const PaperSet* set, PSetFit* fit) {
  return FitCalib_Solve(readingOrder(dialog), offset(dialog, kCalibIdOffsetX), offset(dialog, kCalibIdOffsetY),
                        FitEntry_Point(dialog, &kCalib, 0), FitEntry_Point(dialog, &kCalib, 1),
                        FitEntry_Point(dialog, &kCalib, 2), set->record->drawing_width, set->record->drawing_height,
                        fit);
}

// Scales are shown with six decimals, and the inner angle is converted from radians to degrees
// with five.
void showCalib(HWND dialog, const PSetFit& fit) {
  DlgShow_Double3(dialog, kCalibIdD12, fit.d12);
  DlgShow_Double3(dialog, kCalibIdD23, fit.d23);
  char text[64];
  std::snprintf(text, sizeof text, "%2.6f", fit.scale_x);
  SetDlgItemTextA(dialog, kCalibIdScaleH, text);
  std::snprintf(text, sizeof text, "%2.6f", fit.scale_y);
  SetDlgItemTextA(dialog, kCalibIdScaleV, text);
  std::snprintf(text, sizeof text, "%4.5f", Math_RadToDeg(fit.inner));
  SetDlgItemTextA(dialog, kCalibIdInner, text);
}

// 設定 of 21300: the offsets always, the fit when there is one.
bool takeFrame(FitEntry* e, HWND dialog) {
  // Offsets are saved even without a fit, and returning true always closes the dialog.
  FitEntry_WriteOffsets(e, dialog);
  if (e->fitted) FitEntry_Store(e);
  return true;
}

// 設定 of 21600: a fit ends the tool, so the operator confirms it first;
// declined, nothing is stored, not even the offsets.
bool takeCalib(FitEntry* e, HWND dialog) {
  if (e->fitted) {
    // A false return tells FitEntry_Handle not to close, so the operator can go on editing.
    if (!Msg_Confirm(dialog, "%s", "キャリブレーション合わせは特殊な計算のため、設定を行うと用紙標定は自動的に終了します"))
      return false;
    FitEntry_Store(e);
  }
  // The offsets are written after the store, and also when there is no fit.
  FitEntry_WriteOffsets(e, dialog);
  return true;
}

// 設定 of 21500: the fit when there is one, and the offsets.
bool takeAngle(FitEntry* e, HWND dialog) {
  if (e->fitted) FitEntry_Store(e);
  FitEntry_WriteOffsets(e, dialog);
  return true;
}

// One entry per dialog, kept at namespace scope for the free dialog procedures; each entry is
// rebuilt from its spec at WM_INITDIALOG.
FitEntry g_frame, g_calib, g_angle;

}  // namespace

INT_PTR FitFrame2Pt_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CTLCOLORSTATIC) return PSet_StaticColours(wp, lp);
  // Resetting the entry before FitEntry_Handle gives init the spec and a fresh mask for this
  // opening.
  if (msg == WM_INITDIALOG) g_frame = FitEntry{&kFrame2Pt};
  const bool taken = FitEntry_Handle(&g_frame, dialog, msg, wp, lp, takeFrame);
  // The focus set at opening stays where it was put.
  return msg == WM_INITDIALOG ? FALSE : taken;
}

INT_PTR FitCalib_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CTLCOLORSTATIC) return PSet_StaticColours(wp, lp);
  if (msg == WM_INITDIALOG) {
    g_calib = FitEntry{&kCalib};
    // The first order is checked at opening, matching readingOrder's fallback.
    CheckRadioButton(dialog, kCalibIdOrder1, kCalibIdOrder1 + 2, kCalibIdOrder1);
  }
  // Clicks on the order radios are consumed here, before FitEntry_Handle, and send the focus to
  // the first point's X field.
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED && LOWORD(wp) >= kCalibIdOrder1 &&
      LOWORD(wp) <= kCalibIdOrder1 + 2) {
    SetFocus(GetDlgItem(dialog, kCalibIdP1X));
    return TRUE;
  }
  const bool taken = FitEntry_Handle(&g_calib, dialog, msg, wp, lp, takeCalib);
  return msg == WM_INITDIALOG ? FALSE : taken;
}

INT_PTR FitAngle_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CTLCOLORSTATIC) return PSet_StaticColours(wp, lp);
  if (msg == WM_INITDIALOG) {
    g_angle = FitEntry{&kAngle};
    CheckRadioButton(dialog, kAngleIdVertical, kAngleIdHorizontal, kAngleIdHorizontal);
  }
  const bool taken = FitEntry_Handle(&g_angle, dialog, msg, wp, lp, takeAngle);
  return msg == WM_INITDIALOG ? FALSE : taken;
}
