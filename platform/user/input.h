// Input entries: what a user's mouse and keyboard would do, for tests, the
// dialog hook and (later) a presenter.
//
// Each entry posts real input messages to the window's owning thread, so
// subclasses, accelerators and IsDialogMessage see them, and the controls
// move the focus themselves (an edit's EN_KILLFOCUS comes before a clicked
// button's BN_CLICKED). When the caller is the owning thread the entry then
// pumps (Ui_Pump), so the effects are visible on return; for a window of
// another thread or process the messages are only posted. Every entry
// returns false for a window that is gone, hidden (itself or an ancestor)
// or disabled (itself or an ancestor). Coordinates are client coordinates
// of the window.
#pragma once

#include <cstddef>

#include "platform/user/user_types.h"

enum UiMouseButton : int { UI_LEFT = 0, UI_RIGHT = 1, UI_MIDDLE = 2 };

// A left click (WM_LBUTTONDOWN, WM_LBUTTONUP) at the window's centre.
bool Ui_Click(HWND hwnd);
// Ui_Click on the dialog's control with this id.
bool Ui_ClickItem(HWND dialog, int id);
// Focuses the window, selects all its text (EM_SETSEL 0, -1) and types the
// CP932 text: one WM_CHAR per byte (a double-byte character arrives as lead
// then trail); "\n" and "\r\n" type a return (VK_RETURN key and '\r').
bool Ui_TypeText(HWND hwnd, const char* text);
// Picks entry index of a list box, combo box or any class that registered a
// handler (the list view), as a user's click would: the control notifies
// (LBN_SELCHANGE, CBN_SELCHANGE and CBN_SELENDOK...). False when the index is
// out of range or the class has no handler.
bool Ui_SelectItem(HWND hwnd, int index);
using SelectItemHandler = bool (*)(HWND hwnd, int index);
// className is matched without ASCII case; a later registration for the
// same class replaces the earlier one.
void Ui_AddSelectItemHandler(const char* className, SelectItemHandler handler);
// WM_KEYDOWN then WM_KEYUP of the virtual key to the window; GetKeyState
// reports the key down while they are handled on the owning thread.
bool Ui_PressKey(HWND hwnd, int vk);
// Mouse messages at (x, y) in the window's client coordinates; button tells
// which button goes down / up, and for a move which one is held (-1: none).
bool Ui_MouseMove(HWND hwnd, int x, int y, int button = -1);
bool Ui_MouseDown(HWND hwnd, int x, int y, int button = UI_LEFT);
bool Ui_MouseUp(HWND hwnd, int x, int y, int button = UI_LEFT);
// The close box of a top-level window: WM_SYSCOMMAND SC_CLOSE, unless the
// system menu greys "close" (then false and nothing is posted).
bool Ui_CloseBox(HWND hwnd);

// Raw input: what a presenter turns a display's mouse and keyboard events
// into. Points are screen coordinates; via is the top-level window the
// event arrived on (0: the window under the point). The work is posted to
// the owning thread, which decides as Windows does: the capture window
// first, else the window under the point; WM_NCHITTEST picks the client or
// the non-client message, after WM_MOUSEACTIVATE (presses on an inactive
// window) and WM_SETCURSOR. Classes with CS_DBLCLKS get double clicks
// within 500 ms and 4 pixels. time is the event's time in milliseconds
// (0: now). False when the target is gone, hidden or disabled.
bool Ui_RawMouseButton(HWND via, POINT screen, int button, bool down, DWORD time = 0);
bool Ui_RawMouseMove(HWND via, POINT screen);
// A wheel step (steps of 120) to the focus window: WM_MOUSEWHEEL, or
// WM_MOUSEHWHEEL for a horizontal one.
bool Ui_RawWheel(HWND via, POINT screen, int steps, bool horizontal);
// A key going down or up, to the focus window of via's thread: WM_KEYDOWN,
// or WM_SYSKEYDOWN while Alt is held (and for F10); repeat is the repeat
// count, wasDown the previous-state bit.
bool Ui_RawKey(HWND via, int vk, bool down, int repeat = 1, int scan = 0, bool wasDown = false);
// One character as CP932 bytes (one or two): WM_CHAR, lead then trail.
bool Ui_RawChar(HWND via, const char* cp932, size_t length);
