// The printer property dialog (DocumentProperties with DM_IN_PROMPT).
#pragma once

#include "platform/print/devmode.h"
#include "platform/print/printers.h"
#include "platform/user/user_types.h"

// Template id of the dialog (tests find it through Ui_SetDialogHook).
inline constexpr int kPrnPropertyDialogId = 29100;
enum : int {
  kPrnPropPaper = 1001,      // combo box: the printer's papers
  kPrnPropPortrait = 1002,   // 縦
  kPrnPropLandscape = 1003,  // 横
  kPrnPropColor = 1004,      // カラー
  kPrnPropMono = 1005,       // モノクロ
  kPrnPropSides = 1006,      // combo box: 片面, 長辺とじ, 短辺とじ
  kPrnPropCopies = 1007,     // edit
  kPrnPropQuality = 1008,    // combo box: resolutions
  kPrnPropSource = 1009,     // combo box: media sources
};

// Shows the dialog over `dm`: IDOK with the fields and option text
// written, IDCANCEL with `dm` unchanged; -1 when it cannot be shown.
LONG Prn_PropertyDialog(HWND owner, const PrnPrinter& printer, DEVMODEA* dm);
