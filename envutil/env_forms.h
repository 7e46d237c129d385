// The environment settings launcher's two forms: the main form with its four
// actions, and the common print settings dialog. Both are dialogs of our
// own templates, laid out in pixels; the dialog is made once with the form
// and run modal again and again, so a cancelled change stays in its check
// boxes for the next opening while the file keeps the old value.
#pragma once

#include <string>
#include <vector>

#include "platform/user/user_types.h"

inline constexpr const char* kVekEnvClassName = "TTQuz_VekEnv";
inline constexpr const char* kVekEnvTitle = "印刷環境設定";
inline constexpr const char* kVekEnvDialogTitle = "VEK共通印刷設定";

// The templates' ids, as the dialog hook sees them.
enum : int { kVekEnvFormTemplateId = 9101, kVekEnvDialogTemplateId = 9102 };

// Main form controls.
enum : int {
  kVekEnvBtnCommonJkn = 101,
  kVekEnvBtnColorChg = 102,
  kVekEnvBtnCleanUp = 103,
  kVekEnvBtnReUp = 104,
  kVekEnvMemoCommonJkn = 111,
  kVekEnvMemoColorChg = 112,
  kVekEnvMemoCleanUp = 113,
  kVekEnvMemoReUp = 114,
  kVekEnvPanel1 = 120,
};

// Common print settings dialog controls.
enum : int {
  kVekEnvGrpPaint = 201,
  kVekEnvLblPaint = 202,
  kVekEnvChkUseZmnPPal = 211,
  kVekEnvMemUseZmnPPal = 212,
  kVekEnvPnlUseZmnPPal = 213,
  kVekEnvChkIgnPPenGrp = 221,
  kVekEnvMemIgnPPenGrp = 222,
  kVekEnvPnlIgnPPenGrp = 223,
};

// Registers the form's window class (once) and makes the main form, hidden,
// with its dialog. 0 on failure.
HWND VekEnv_CreateForm();
// The common print settings dialog made with the form (hidden between runs).
HWND VekEnv_FormDialog(HWND form);
// The memo whose text is blue (the one beside the button the mouse last
// moved over), 0 when none.
int VekEnv_RememberedMemo(HWND form);

// The memo texts the check boxes' click handlers write, line by line.
std::vector<std::string> VekEnv_UsePaletteMemo(bool checked);
std::vector<std::string> VekEnv_IgnorePenGroupMemo(bool checked);
