// Small window services of the framework: default procedures, tracking
// limits, bitmap statics, class icons and the foreground permission.
#pragma once

#include "platform/user/user_types.h"

// Procedures that only call the default handling.
LRESULT Wnd_DefProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT Wnd_DefMdiChildProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Stores each value that is not negative as the tracking limit of
// WM_GETMINMAXINFO. Nothing for a null info.
void Wnd_SetMinMaxTrack(MINMAXINFO* info, int min_width, int min_height, int max_width,
                        int max_height);

// A visible child "STATIC" control with the bitmap style (0x5000000E);
// instance 0 means the program. 0 when it cannot be made.
HWND Wnd_CreateBitmapStatic(HWND parent, HINSTANCE instance);
// Sets the control's bitmap; the previous one (the caller deletes it).
HBITMAP Wnd_SetStaticBitmap(HWND control, HBITMAP bitmap);

// Sets the window class's icon to the module's icon of that id. 1, or 0
// when the icon is missing or there is no window.
int Wnd_SetClassIcon(HWND hwnd, HINSTANCE module, int icon_id);

// Lets any process bring its window to the foreground.
void Wnd_AllowAnyForeground();
