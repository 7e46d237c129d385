// What the progress windows of the document jobs answer alike, whatever
// their look: the window is the job's only stop button and can be moved by
// a press anywhere on it.
#pragma once

#include "platform/user/user_types.h"

// Cancel asks the engine to stop the session and shows `stopping` in the
// item `stopping_item`; the window stays until the job ends and closes it.
// A left press drags the window, WM_CLOSE ends the dialog. FALSE for every
// other message.
INT_PTR DocProgress_Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp, long session, int stopping_item,
                            const char* stopping);
