// The scrolling view: a window class "__ViewWindow" that shows one bitmap
// (held in a memory DC), scaled by a zoom factor, with scroll bars when the
// bitmap is larger than the window and dragging with the left button. It
// can be a top window, an MDI-kind child or a plain child, and a caller's
// window procedure may see its messages first.
#pragma once

#include "platform/user/user_types.h"

enum : int {
  VIEWWINDOW_OVERLAPPED = 0,
  VIEWWINDOW_MDICHILD = 1,
  VIEWWINDOW_CHILD = 2,
};

// Messages of the view: the bitmap changed (lays out and repaints), size the
// window to the bitmap (top and MDI kinds only), repaint from the bitmap.
constexpr UINT VIEWWINDOW_MSG_BITMAP = 4540;
constexpr UINT VIEWWINDOW_MSG_FIT = 6822;
constexpr UINT VIEWWINDOW_MSG_PAINT = 7270;

// The view's state, held in the window property "__ViewWindow_Prop".
struct ViewWindowState {
  HINSTANCE instance = 0;
  HWND window = 0;
  HWND parent = 0;
  WNDPROC proc = nullptr;  // the caller's procedure, or none
  void* data = nullptr;    // the caller's creation data
  HDC dc = 0;              // memory DC with the bitmap selected
  HBITMAP bitmap = 0;
  int x = 0;               // the bitmap's position in the client area:
  int y = 0;               // 0 or negative when scrolled, positive when centred
  int kind = VIEWWINDOW_OVERLAPPED;
  POINT last_mouse{};      // while dragging
  bool dragging = false;
  double zoom = 1.0;
  bool adopted = false;    // set once created: WM_DESTROY frees the state
  bool laying_out = false; // bars appearing resize the client: no recursion
};

// Creates a view of the kind. The caller's procedure (or none) sees every
// message first except WM_CREATE, which it gets after the view with data as
// its creation parameter; a nonzero answer ends the handling (except
// WM_DESTROY). The window, or 0.
HWND ViewWindow_Create(HWND parent, HINSTANCE instance, WNDPROC proc, int kind, void* data);
// Gives the view a memory DC and its bitmap; the view owns them from now on
// and deletes the pair it replaces. 0, -9355 when the window is no view,
// -9356 for a missing DC or bitmap.
int ViewWindow_SetBitmap(HWND window, HDC dc, HBITMAP bitmap);
// 0, -9357 when the window is no view. Either output may be null.
int ViewWindow_GetBitmap(HWND window, HDC* dc, HBITMAP* bitmap);
// Destroys the view. 0, -9355 when the window is no view.
int ViewWindow_Destroy(HWND window);
// The view's state, null when the window is no view.
ViewWindowState* ViewWindow_GetState(HWND window);

// The parent's client width, and its client height less this window's
// height. 0, -1 without a window, parent or output.
int Wnd_GetRoomInParent(HWND window, SIZE* out);
