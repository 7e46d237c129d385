// The monitor view: the child window in which a sheet tool shows a drawing
// (or a draft made for it), rendered by the monitor renderer into a bitmap
// of the view's size, with a status bar on top that shows the cursor's
// drawing coordinates, zoom commands, display switches, pick pointers and
// rubber-band overlays.
//
// The monitor object is a global memory block, so every call can check the
// handle it is given (Mem_IsValidBlock) and answers -1 for anything else.
#pragma once

#include "platform/user/user_types.h"

struct VekMonitor;
using HMONITORVIEW = VekMonitor*;

// Commands of the monitor menu.
enum : UINT {
  kMonCmdRefresh = 4516,
  kMonCmdZoomIn = 4517,
  kMonCmdZoomOut = 4518,
  kMonCmdZoomAll = 4519,
  kMonCmdZoomInArea = 4520,
  kMonCmdZoomOutArea = 4521,
  kMonCmdBackgroundImage = 4522,
  kMonCmdPastedImages = 4523,
  kMonCmdWhiteBehindImages = 4524,
  kMonCmdShowText = 4525,
  kMonCmdPointerFree = 4526,    // .. 4533, the pointer shapes
  kMonCmdPointerGrid = 4527,
  kMonCmdPointerCircleLarge = 4528,
  kMonCmdPointerCircleSmall = 4529,
  kMonCmdPointerFigureLarge = 4530,
  kMonCmdPointerFigureSmall = 4531,
  kMonCmdPointerGroupLarge = 4532,
  kMonCmdPointerGroupSmall = 4533,
  kMonCmdWhiteScreen = 4534,
  kMonCmdInvertEqual = 4535,
};
// A left click in the view, posted to the notification window with the
// button's wParam and lParam.
constexpr UINT WM_MON_CLICK = 7175;
// Sent to the owner when the view is destroyed.
constexpr UINT kMonMsgDestroyed = 2125;
// The status bar's child id.
constexpr int kMonStatusBarId = 100;

// Pointer kinds as the tools name them.
enum : int { kMonPointerFree = 1, kMonPointerCircle = 2, kMonPointerFigure = 3, kMonPointerGrid = 4,
             kMonPointerGroup = 6 };

// Allocates the monitor, creates its view window (kind as ViewWindow_Create:
// 2 a child of the owner) and starts the renderer. Null when the renderer
// does not start or the view cannot be made. The hook sees the view's
// messages first (not WM_CREATE's own work).
HMONITORVIEW Mon_Create(HWND owner, WNDPROC hook, int kind, LPARAM user);
int Mon_Destroy(HMONITORVIEW mon);
HWND Mon_GetHwnd(HMONITORVIEW mon);
HMENU Mon_GetMenu(HMONITORVIEW mon);
int Mon_SetNotifyWnd(HMONITORVIEW mon, HWND window);
HWND Mon_GetNotifyWnd(HMONITORVIEW mon);
int Mon_SetPickMode(HMONITORVIEW mon, int mode);
// Kind 1 free, 2 circle, 3 figure, 4 grid, 6 group; large for the large
// circle, figure and group pointers. -2 for an unknown pointer code.
int Mon_GetPointer(HMONITORVIEW mon, int* kind, int* large);
// Whether the right button pops the monitor menu up (1 at start).
int Mon_EnableMenu(HMONITORVIEW mon, int enable);

// Shows the file (a drawing, or an image or metafile turned into one) for
// the machine, mirrored when the flag says so. 0, -1 when it cannot be
// opened, -2 when it is no drawing.
int Mon_OpenDrawing(HMONITORVIEW mon, const char* path, int machine_id, int mirror);
int Mon_CloseDrawing(HMONITORVIEW mon);
// Clears the bitmap to black and repaints: -3 when it cannot be cleared,
// -2 without a bitmap.
int Mon_Refresh(HMONITORVIEW mon);
// Each switch below 0 is left as it is.
int Mon_SetDispFlags(HMONITORVIEW mon, int show_text, int white_behind_images, int show_background,
                     int show_pasted);
int Mon_SetImageFlags(HMONITORVIEW mon, int white_screen, int invert_equal);

// Shows the area (x, y, w, h) with a margin of the drawing's smaller side x
// r around it. 0; -2 when the client size cannot be read, -6 when it is not
// positive, -5 for an area narrower than 0.00001, -4 when rendering fails,
// -3 when the view refuses the bitmap.
int Mon_SetViewArea(HMONITORVIEW mon, double x, double y, double w, double h, double r);
// The same (the platform is NT: no 9x bitmap limit).
int Mon_ZoomArea(HMONITORVIEW mon, double x, double y, double w, double h, double r);
// The drawing's whole extent with margin ratio r.
int Mon_ZoomAll(HMONITORVIEW mon, double r);
// The last area again (rendered anew).
int Mon_Rezoom(HMONITORVIEW mon);

// Client pixels and drawing units. Mon_MousePosToWorld takes only
// WM_MOUSEMOVE (-2 for other messages).
int Mon_ClientToWorld(HMONITORVIEW mon, double px, double py, double* x, double* y);
int Mon_WorldToClient(HMONITORVIEW mon, double x, double y, int* px, int* py);
int Mon_MousePosToWorld(HMONITORVIEW mon, UINT message, LPARAM position, double* x, double* y);
int Mon_PixelsToWorld(HMONITORVIEW mon, double pixels, double* length);
// Pixels per 1000 drawing units (at least 1).
int Mon_GetScale(HMONITORVIEW mon);
// The area last asked for and its margin ratio: 0, -1; -2 before any.
int Mon_GetViewArea(HMONITORVIEW mon, double* x, double* y, double* w, double* h, double* r);
// The drawing shown, null for none.
void* Mon_GetDrawing(HMONITORVIEW mon);

// The marker overlay: a rubber band of kind 101..104 whose fixed points
// are drawing points. Begin: -2 while one is shown. RemoveLast: -2 without
// one. End repaints the view from its bitmap.
int Mon_RubberBegin(HMONITORVIEW mon, int kind);
int Mon_RubberAddPoint(HMONITORVIEW mon, double x, double y);
int Mon_RubberRemoveLast(HMONITORVIEW mon);
int Mon_RubberEnd(HMONITORVIEW mon);
int Mon_RubberActive(HMONITORVIEW mon);

LRESULT Mon_CallHook(HMONITORVIEW mon, UINT message, WPARAM wp, LPARAM lp);
// To the owner's parent when the view is a child window, else the owner.
LRESULT Mon_SendToOwner(HMONITORVIEW mon, UINT message, WPARAM wp, LPARAM lp);
