// Scroll-bar helpers of the scrolling view: what a scroll message asks for,
// applying it within the range, and keeping a bitmap placed in the client
// area. Bars are SB_HORZ (0) and SB_VERT (1).
#pragma once

#include "platform/user/user_types.h"

int Scroll_GetPos(HWND window, int bar);
// The change a WM_HSCROLL/WM_VSCROLL (code = its wParam) asks for: a line
// -1/+1, a page -page/+page, thumb tracking the new position less the
// present one; 0 for anything else.
int Scroll_Delta(HWND window, UINT message, WPARAM code);
// Moves the position by delta within the range; the change made.
int Scroll_Apply(HWND window, int delta, int bar);
// Scroll_Delta, then Scroll_Apply, then (scroll_content) Scroll_Window by the
// negated change; the change made.
int Scroll_HandleMessage(HWND window, UINT message, WPARAM code, int scroll_content);
// Scrolls the client content horizontally (bar 0) or vertically (bar 1);
// 0, -1 for another bar.
int Scroll_Window(HWND window, int bar, int distance, UINT flags);
// Range 0..size-1 with the client width (height) as the page. 0, -9358 for
// a bad bar.
int Scroll_SetRange(HWND window, int bar, int size);
// max - min + 1 of the bar's range; 0 for a bad bar.
int Scroll_GetRange(HWND window, int bar);
// Keeps a bitmap of the range's size placed along the bar: *offset is its
// position in the client area (0 or negative when scrolled). A client
// smaller than the bitmap scrolls so that no empty space shows at either
// end; a larger one centres it. 0, -9359 without an offset, -9360 for an
// empty range, -9361 for a bad bar.
int Scroll_Layout(HWND window, int bar, int* offset);
