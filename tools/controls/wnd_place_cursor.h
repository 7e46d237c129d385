// Popup dialogs placed at the mouse cursor, and the button pictures of the
// result-panel tools.
#pragma once

#include "platform/user/user_types.h"

// Places the window (size kept) so that the cursor lies at keypad place
// 1..9 of it as seen from the cursor: 5 centred on the cursor, 7 above left
// ((cx - w, cy - h) top-left), 9 above right, 1 below left, 3 below right,
// 4 left, 6 right, 8 above, 2 below (halves truncated); then pulled inside
// the parent's client area (child window) or the work area: right and
// bottom edges first, then left and top. 0 or the error: -9297 no window,
// -9296 no work area, -9298 no cursor position, -9722 a place outside
// 1..9, or the errors of Wnd_GetClientSize / Wnd_GetPosSize / Wnd_MoveInArea;
// on an error the window stays where it was.
int Wnd_PlaceAtCursor(HWND hwnd, int place);

// The same by position code (1 centred, 2 above left, 3 above right, 4
// below left, 5 below right, 6 left, 7 right, 8 above, 9 below; another
// code places nothing). The result is not passed on.
void Wnd_PlaceAtCursorCode(HWND hwnd, int code);

// Wnd_PlaceAtCursorCode with the result passed on: 0, -9722 for a code
// outside 1..9, -9297 without a window, ...
int VekPaper_SetCornerPos(HWND hwnd, int code);

// With a picture: adds BS_BITMAP to the button's style and sets the picture
// (BM_SETIMAGE, IMAGE_BITMAP); with 0: removes the style bit and redraws the
// button at once. 0.
int Ctl_SetButtonBitmap(HWND button, HBITMAP picture);
