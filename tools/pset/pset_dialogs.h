// The dialogs of vekpset: the main dialog 20000 and its sub-dialogs, each
// given the main dialog's PaperSet.
#pragma once

#include "platform/user/user_types.h"
#include "tools/frame/paper_set.h"

// 21300 "図郭２点合わせ".
enum : int {
  kFit2IdOffsetX = 21301,
  kFit2IdOffsetY = 21302,
  kFit2IdLowerLeftX = 21303,
  kFit2IdLowerLeftY = 21304,
  kFit2IdUpperRightX = 21305,
  kFit2IdUpperRightY = 21306,
  kFit2IdResult = 21307,  // origin X, Y, angle, scale 縦, 横 (.. 21311)
};

// 21400 "任意２点合わせ".
enum : int {
  kAnyIdDevice1X = 21401,  // device P1 X, Y, P2 X, Y, then sheet P1 X, Y, P2 X, Y (.. 21408)
  kAnyIdMonitorOn = 21409,
  kAnyIdMonitorOff = 21410,
  kAnyIdResult = 21411,  // .. 21415
  kAnyIdMetres = 21419,  // and 21420: the "m" labels of the survey system
  kAnyIdNote = 21421,    // and 21422
};

// 21500 "アングルコレクト合わせ".
enum : int {
  kAngleIdVertical = 21501,
  kAngleIdHorizontal = 21502,
  kAngleIdOffsetX = 21503,
  kAngleIdOffsetY = 21504,
  kAngleIdOriginX = 21505,  // origin X, Y, direction X, Y (.. 21508)
  kAngleIdResult = 21509,   // origin X, Y, angle (.. 21511)
};

// 21600 "キャリブレーション合わせ".
enum : int {
  kCalibIdOrder1 = 21601,  // .. 21603
  kCalibIdOffsetX = 21604,
  kCalibIdOffsetY = 21605,
  kCalibIdP1X = 21606,  // P1 X, Y, P2 X, Y, P3 X, Y (.. 21611)
  kCalibIdD12 = 21612,
  kCalibIdScaleH = 21613,
  kCalibIdD23 = 21614,
  kCalibIdScaleV = 21615,
  kCalibIdInner = 21616,
  kCalibIdResult = 21617,  // .. 21621
};

// 23300 "ﾘﾐｯﾄﾁｪｯｸ(図形-装置)": the list of figures beyond the area.
constexpr int kLimitFigureIdList = 23302;

// 23200 "ﾘﾐｯﾄﾁｪｯｸ(図郭-装置,用紙)".
enum : int {
  kLimitIdCorner1 = 23201,  // 1:左下, 2:右下, 3:右上, 4:左上
  kLimitIdX = 23205,
  kLimitIdY = 23206,
};

// WM_CTLCOLORSTATIC of every dialog of the tool: the brush, or FALSE for
// the default.
INT_PTR PSet_StaticColours(WPARAM wp, LPARAM lp);

INT_PTR PSetMain_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR FitFrame2Pt_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR FitAny2Pt_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
// The pictures 21417, 21418 (high resolution) and 21423, 21424 beside the
// device points of 21400, drawn by code.
void PSet_RegisterAny2PtPictures();
INT_PTR FitAngle_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR FitCalib_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR LimitFrame_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR LimitFigure_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR VekDlg_Conform(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// The main dialog's frame in the monitor through a matrix (the current
// sheet, with the placement information) and the monitor redrawn: what
// the fitting dialogs show of a fit before it is taken.
void PSet_DrawFrameWithMatrix(const PaperSet* set, const Mtx* matrix);
// Starts and stops the coordinate reading of the device for a dialog: true
// when reading runs.
bool PSet_CoordReadStart(HWND dialog, const VekSheetRecord* record);
void PSet_CoordReadStop(HWND dialog, bool* running);
