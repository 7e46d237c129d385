// The progress window of a job: dialog 100 on its own thread, with a cancel
// button that sets the session's stop flag.
#pragma once

#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"

// Starts the thread and meets it once its window is up. The thread's handle,
// or 0 when it could not start.
HANDLE CallVek_ProgressStart(HWND owner);
// Closes the window, meets the thread once the window has ended and closes
// its handle.
void CallVek_ProgressEnd(HANDLE thread);
// The progress window (0 when none is up).
HWND CallVek_ProgressWindow();
// The template of dialog 100, registered for the program.
void CallVek_RegisterProgressDialog();
