// The three texts of a sheet both the sheet list (900) and the
// calculation-sheet dialog (17000) show: paper setting, device name and
// hardware setting, read within their fields.
#pragma once

#include "platform/user/user_types.h"
#include "toolframe/printsheet/sheet_record.h"

constexpr int kYoshiRecDeviceName = 142, kYoshiRecDeviceNameSize = 33;
constexpr int kYoshiRecHardwareName = 2965, kYoshiRecHardwareNameSize = 30;
constexpr int kYoshiRecPaperText = 2995, kYoshiRecPaperTextSize = 30;

// Into controls 902, 903 and 904 of the dialog.
void VekYoshi_ShowSheetTexts(HWND dialog, const VekSheetRecord* record);
