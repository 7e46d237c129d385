// The process's one monitor view as the tools reach it. Every function does
// nothing and answers its failure value when no monitor exists.
#pragma once

#include "platform/user/user_types.h"
#include "tools/monitor/monitor.h"

// Creates the monitor as a child view of the parent: 0; -1 when one exists,
// -2 when it cannot be made.
int WndMon_Create(HWND parent);
int WndMon_Destroy();                     // 0, -1
HMONITORVIEW WndMon_Get();                // null without monitor
HWND WndMon_GetHwnd();                    // 0
int WndMon_Exists();                      // 1 or 0
int WndMon_SetTitle(const char* text);    // 0, -1
int WndMon_Redraw();                      // 0 or the view-area code, -1
int WndMon_Show(int flag);                // 0, -1
HMENU WndMon_GetMenu();                   // 0
int WndMon_SetNotifyWnd(HWND window);     // 0, -1
// The window when flag is nonzero, else none.
int WndMon_SetNotify(HWND window, int flag);
// The dialog that receives WM_MON_CLICK; null detaches.
int WndMon_AttachDialog(HWND dialog);

// Shows the drawing for the machine (mirrored by the flag) and fits it with
// margin ratio 0.1: 0, or the monitor's code in the low 16 bits (0xFFFF
// without monitor).
int WndMon_LoadDraft(const char* path, int machine_id, int mirror);
// Closes the drawing; refreshes the view when the refresh flag is set.
int WndMon_UnloadDraft();
// 0, or -1 without monitor.
int WndMon_SetRefreshOnUnload(int flag);

// A client point packed as in a mouse message's lParam to drawing units:
// 0, -1 without monitor. PickPoint also gives the pick aperture in drawing
// units: 3 pixels (small) or 7 (large) for the circle, figure and group
// pointers, else 1 pixel.
int WndMon_ClientToDraft(LPARAM point, double* x, double* y);
int WndMon_PickPoint(LPARAM point, double* x, double* y, double* aperture);

// Sends the pointer command of the kind (keeping the size) or of the
// current kind (taking the size) to the window that carries the monitor
// menu. 0, -1 without monitor, -2 for a kind without a command.
int WndMon_SetPointer(int kind);
int WndMon_SendPointerCommand(int large);
int WndMon_GetPointerKind();              // 1, 2, 3, 4, 6; -1
int WndMon_IsLargePointer();              // 1 or 0; -1

// Overlays at drawing points: the marker (polygon kind), a rectangle and a
// circle that follow the pointer. An overlay shown before is taken away
// first. 1, or 0 without monitor (ShowMarker: 0, -1).
int WndMon_ShowMarker(double x, double y, double x2, double y2);
int WndMon_HideMarker();
int WndMon_ShowRubberRect(double x, double y);
int WndMon_ShowRubberCircle(double x, double y, double unused);
// Takes the overlay's last point back: 1, or 0 without monitor.
int WndMon_RubberBackStep();

// NaN doubles that stand for unused coordinates (lowest byte FC, FD, FE,
// the other bytes FF); compare them by their bits.
double WndMon_NoValueA();
double WndMon_NoValueB();
double WndMon_NoValueC();
bool WndMon_IsNoValue(double value, double no_value);
