// Small window operations the spooler's dialogs share: the work area,
// bringing a window to the front, the notification-area icon, the list of
// top-level windows, cascading by title, and setting a text only when it
// changed. Subclassing is in subclass.h, the warning box in warning.h.
#pragma once

#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"

// Width and height of the work area. 0; -9400 when it cannot be read. With
// no output asked for, 0 without reading; an output left null is skipped.
int VekWnd_WorkAreaSize(int* width, int* height);

// Makes the window the foreground window, joining the present foreground
// window's input when the first request is refused. Non-zero when it became
// the foreground window.
int VekWnd_ForceForeground(HWND window);

// Restores a minimized window, shows it and brings it to the front. 0;
// -9431 its placement cannot be read; -9432 it was not brought to the front.
int VekWnd_ShowFront(HWND window);

// The notification-area icon (window, id). The icon, callback message and
// tip are set only when given (0 or null leaves them out); the tip keeps at
// most 63 bytes, cut on a character. 0; -9520 / -9521 refused.
int VekTray_Add(HWND window, UINT id, HICON icon, UINT callback_message, const char* tip);
int VekTray_Delete(HWND window, UINT id);

// The top-level windows of every process of the user, in the order the
// window layer lists them (front first): a global block laid out as
// VekWndList, freed with GlobalFree; null when it cannot be made.
struct VekWndList {
  LONG count;
  HWND windows[1];  // `count` handles (the block holds at least one slot)
};
HGLOBAL VekWnd_EnumTopWindows();
// The same handles as a plain array the caller frees with GlobalFree (null
// with a count of 0 when there is no window). 0; -9430 the list cannot be
// made or an output is missing.
int VekWnd_ListTopWindows(long* count, HWND** windows);

// Cascades, within `rect` of `parent`, the enabled top-level windows whose
// title holds `title_part` on a character boundary (all of them with a
// null or empty part). Nothing is done when none is kept. 0, or the list's
// failure code.
int VekWnd_CascadeByTitle(HWND parent, const RECT* rect, const char* title_part);

// Sets the window text unless the window already shows exactly this text.
// 1 unchanged; else the result of setting it; 0 for a null text.
int Wnd_SetTextIfChanged(HWND window, const char* text);
