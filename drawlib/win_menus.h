// Accelerator tables and menus for the library and the framework, with the
// library's negative error codes.
#pragma once

#include "platform/user/menu.h"

// A new table holding the old entries and one more {flags, key, command};
// the old table is destroyed. A null table gives a table of one entry.
// 0 when the new table cannot be made (the old one is then kept).
HACCEL Accel_AddKey(HACCEL table, int flags, int key, int command);
// 0, -9382 when the table cannot be destroyed.
int Accel_Destroy(HACCEL table);

// Check mark on (flag nonzero) or off, by command. 0, -9366 on failure.
int Menu_CheckItem(HMENU menu, UINT command, int flag);
// The checked bit (8) of the item's state; 0 for an item that does not exist.
int Menu_IsChecked(HMENU menu, UINT command);
// Turns the check mark over. 0, -9366 on failure.
int Menu_ToggleCheck(HMENU menu, UINT command);
// Opens the popup at the cursor for the owner, whose choice arrives there
// as WM_COMMAND. 0, -9373 when it cannot be shown.
int Menu_PopupAtCursor(HMENU menu, UINT flags, HWND owner);
