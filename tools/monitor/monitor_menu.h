// The monitor's menu items, shared by the view's own popup and the "モニタ"
// popup of the sheet tools' main windows.
#pragma once

#include "platform/user/user_types.h"

// Appends the zoom commands (with "リフレッシュ" first when asked), the
// display switches and the "ポインタ形状" submenu with their starting marks:
// 4524, 4525 and 4535 checked, 4526 chosen. The submenu, or 0 on failure.
HMENU MonMenu_Fill(HMENU popup, bool with_refresh);
// Sets the radio mark of the pointer submenu on the command (4526..4533).
void MonMenu_CheckPointer(HMENU pointer_menu, UINT command);
