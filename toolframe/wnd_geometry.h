// Window geometry shared by the framework and the sheet tools: client size,
// position and size from the normal placement, client origin, moves kept
// inside the parent's client area or the desktop work area.
//
// Positions of top-level windows are screen coordinates; those of child
// windows are client coordinates of their parent. Results are 0 or a
// negative code.
#pragma once

#include "platform/user/user_types.h"

// Client width and height. -9760 when the client rectangle cannot be read
// (no window), -9761 when the window is minimised.
int Wnd_GetClientSize(HWND hwnd, SIZE* out_size);

// Position and size of the window's normal (restored) placement, so a
// minimised window answers where it will come back. -9354 when the
// placement cannot be read, -9290 when the work area cannot be read. Either
// output may be null.
int Wnd_GetPosSize(HWND hwnd, POINT* out_pos, SIZE* out_size);

// The client area's origin on the screen. -9764 when it cannot be read.
int Wnd_GetClientOrigin(HWND hwnd, POINT* out_point);

// Moves and/or sizes the window (null keeps the present value), kept inside
// its parent's client area (child window) or the work area: a size larger
// than the area is cut to it, then the position is moved so that the window
// lies inside. -9346 when the area cannot be read, -9292 when the move
// fails (no window included).
int Wnd_MoveInArea(HWND hwnd, const POINT* pos, const SIZE* size);

// Sizes the window so that its client area has the given size. -9763 when
// the window is minimised, -9760 when its rectangles cannot be read.
int Wnd_SetClientSize(HWND hwnd, SIZE size);

// A child window (WS_CHILD with a parent), positioned in its parent's
// client coordinates.
bool Wnd_IsChildWindow(HWND hwnd);

// The area a window is placed in: its parent's client area (0, 0, width,
// height) for a child window, else the work area. False when unreadable.
bool Wnd_PlacementArea(HWND hwnd, RECT* out_area);
