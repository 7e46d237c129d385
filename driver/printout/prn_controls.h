// Child controls of the stage's windows (visible from the start) and the
// progress bar's range and position.
#pragma once

#include "platform/user/user_types.h"

// A STATIC with the text: centred for mode 2, right-aligned for mode 3,
// left-aligned otherwise. 0 when it cannot be made.
HWND DrvWnd_CreateStatic(HWND parent, int id, const char* text, int mode, int x, int y, int width, int height);
// A push button; the default push button when asked.
HWND DrvWnd_CreateButton(HWND parent, int id, const char* text, int default_button, int x, int y, int width,
                         int height);
// A progress bar, smooth when asked.
HWND DrvWnd_CreateProgressBar(HWND parent, int id, int smooth, int x, int y, int width, int height);

// Range 0..maximum (a negative maximum counts as 0), and the position.
void DrvWnd_SetProgressRange(HWND bar, int maximum);
void DrvWnd_SetProgressPos(HWND bar, int position);
