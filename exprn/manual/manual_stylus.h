// The stylus move dialog (ｽﾀｲﾗｽ移動, template 16300): the pen carriage moved
// to a position or by a distance inside one manual session that lasts as
// long as the dialog.
#pragma once

#include "platform/user/user_types.h"

constexpr int kManualStylusTemplate = 16300;
constexpr int kStylusToPosition = 16301;
constexpr int kStylusByDistance = 16302;
constexpr int kStylusPresentY = 16303;
constexpr int kStylusPresentX = 16304;
constexpr int kStylusTargetX = 16305;
constexpr int kStylusTargetY = 16306;
constexpr int kStylusCaptionX = 16307;
constexpr int kStylusCaptionY = 16308;

// Creation parameter: the sheet record (copied; a null one ends the dialog
// at once).
INT_PTR ManualStylus(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// The move and its execution to (x, y) in device mm: 1 when both were
// answered 0, else 0 (the stylus is not known to be there).
int ManualStylus_Move(HWND dialog, double x, double y);
