// The stop confirmation ("印刷を中止します") left open when the print ends
// under it: there is nothing left to stop, so it goes as if cancelled.
#pragma once

#include "platform/user/user_types.h"

// Closes the dialog's open stop confirmation, when one is open; true then.
bool VekSpool_CloseStopConfirm(HWND dialog);
