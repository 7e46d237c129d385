// The main dialog's controls by id, looked up once per dialog. The window
// layer finds a child by going through every window of the user, and the
// list's refreshes ask for their controls many times per job.
#pragma once

#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"

// The control `id` of the main dialog (0 when it has none).
HWND VekSpool_Item(HWND dialog, int id);
LRESULT VekSpool_ItemMessage(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp);
void VekSpool_ItemText(HWND dialog, int id, const char* text);
void VekSpool_ItemEnable(HWND dialog, int id, bool on);
bool VekSpool_ItemChecked(HWND dialog, int id);
// Forgets the handles (a new dialog, or the dialog's end).
void VekSpool_ItemsReset();
