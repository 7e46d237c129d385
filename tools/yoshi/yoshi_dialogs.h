// The dialogs of vekyoshi's host: the sheet list (900) and the paper
// settings (1000), their control ids, and the messages between them.
#pragma once

#include "platform/user/user_types.h"
#include "toolframe/printsheet/sheet_record.h"

// Dialog 900.
enum : int { kYoshiSheetCombo = 901, kYoshiPaperText = 902, kYoshiDeviceText = 903, kYoshiHardwareText = 904 };

// Dialog 1000.
enum : int {
  kYoshiFront = 1001,
  kYoshiBack = 1002,
  kYoshiBindingMargin = 1003,
  kYoshiBindingSide = 1004,
  kYoshiMarginTopBottom = 1005,
  kYoshiMarginLeftRight = 1006,
  kYoshiMethod = 1007,
  kYoshiOriginX = 1008,
  kYoshiOriginY = 1009,
  kYoshiScaleKind = 1010,
  kYoshiScaleX = 1011,
  kYoshiScaleY = 1012,
  kYoshiRotation = 1014,
  kYoshiFixedButton = 1016,
  kYoshiAutoButton = 1017,
  kYoshiVectors = 1030,
  kYoshiPaint = 1040,
  kYoshiImages = 1050,
  kYoshiInfo1 = 1058,
  kYoshiImageDetails = 1062,
  kYoshiOriginAlways = 1063,
};

// The host's buttons.
constexpr int kYoshiCabinet = 17100;

// Dialog 900 to the host: wParam the chosen sheet, 1-based.
constexpr UINT WM_USER_YOSHISHEET = 1224;
// The image settings dialog to dialog 1000: wParam its window, lParam 2000.
constexpr UINT WM_USER_IMGDLGEND = 1324;

INT_PTR VekYoshiSheetList_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR VekYoshiPaper_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// Writes every value of the record into dialog 1000 and greys what the
// placement and the record do not let the operator change.
void VekYoshiPaper_Show(HWND dialog, const VekSheetRecord* record);
