// Placing windows by keypad places (1 bottom-left ... 5 centre ... 9
// top-right) inside a parent, a reference window or the work area, and by
// the codes of the sheet tools.
#pragma once

#include "platform/user/user_types.h"

// Places the window by keypad place 1..9 inside, in this order of choice:
// the reference window's rectangle (its client rectangle with
// use_reference_client), the parent's client area (child window), or the
// work area; shifted by dx, dy and kept inside that area (right and bottom
// edges first, then left and top). The size is kept. -9293 without a
// window, -9294 when the area cannot be read, -9762 for a place outside
// 1..9.
int Wnd_PlaceInArea(HWND hwnd, HWND reference, int use_reference_client, int place, int dx, int dy);

// The same function under the name the special printing tool uses.
int Wnd_PlaceInWorkArea(HWND hwnd, HWND reference, int use_reference_client, int place, int dx,
                        int dy);

// The keypad place of a position code: 1 centre, 2 top-left, 3 top-right,
// 4 bottom-left, 5 bottom-right, 6 left, 7 right, 8 top, 9 bottom; 0 for
// any other code.
int Wnd_PlaceOfPosCode(int code);

// Wnd_PlaceInArea without reference or offsets, the place taken from a code
// (Wnd_PlaceOfPosCode); any other code is refused (-9762). Returns
// Wnd_PlaceInArea's result.
int Wnd_PlaceAtPosCode(HWND hwnd, int code);

// Moves the window (size kept) within the work area: 0 centred, 1
// bottom-left, 2 bottom-right, 3 top-right, 4 top-left, any other place to
// (0, 0); a coordinate that falls outside the work area becomes 0. -9293
// without a window, -9294 when the work area cannot be read.
int Wnd_PlaceOnWorkArea(HWND hwnd, int place);
