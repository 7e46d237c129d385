/*
 * Keeps at most one monitor view for the process in g_monitor and reaches it through flat calls.
 * Each call gives a failure value when no monitor exists: -1 for most, 0xFFFF for loading and
 * unloading, and 0 for the rubber-band calls. WndMon_Create must come first, and WndMon_Destroy
 * clears the pointer again. Pointer changes are sent as menu commands, built from the current kind
 * and size, to the view's parent, or to the view itself without one. Markers and rubber bands are
 * both the monitor's rubber band, and one is active at a time.
 */
#include "tools/monitor/wnd_mon.h"

#include <cstdint>
#include <cstring>

#include "drawlib/rubber_band.h"
#include "platform/user/message.h"
#include "platform/user/shell.h"
#include "platform/user/window.h"

namespace {

// One monitor per process, made and used on the window thread.
HMONITORVIEW g_monitor = nullptr;
// Read only by WndMon_UnloadDraft; each WndMon_Create resets it to 0.
int g_refresh_on_unload = 0;

// Pointer commands go to the view's parent when it has one, otherwise to the view.
HWND menuCarrier() {
  HWND view = Mon_GetHwnd(g_monitor);
  HWND parent = GetParent(view);
  return parent ? parent : view;
}

// Free and grid pointers have one command each whatever the size; the other three kinds choose by
// large. Any other kind gives 0, which the callers turn into -2.
UINT pointerCommand(int kind, int large) {
  switch (kind) {
    case kMonPointerFree: return kMonCmdPointerFree;
    case kMonPointerGrid: return kMonCmdPointerGrid;
    case kMonPointerCircle: return large ? kMonCmdPointerCircleLarge : kMonCmdPointerCircleSmall;
    case kMonPointerFigure: return large ? kMonCmdPointerFigureLarge : kMonCmdPointerFigureSmall;
    case kMonPointerGroup: return large ? kMonCmdPointerGroupLarge : kMonCmdPointerGroupSmall;
    default: return 0;
  }
}

// An active band is ended first because Mon_RubberBegin refuses with -2 while one is set. The
// fixed point is given in drawing units. Returns 1 once the band has begun, and 0 without a
// monitor or when beginning fails.
int startOverlay(int kind, double x, double y) {
  if (!g_monitor) return 0;
  if (Mon_RubberActive(g_monitor) == 1) Mon_RubberEnd(g_monitor);
  if (Mon_RubberBegin(g_monitor, kind) != 0) return 0;
  Mon_RubberAddPoint(g_monitor, x, y);
  return 1;
}

// memcpy keeps the exact bit pattern, where a cast would convert the integer's value.
double fromBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

// Returns -1 if a monitor already exists and -2 if Mon_Create fails. A new monitor gets pick mode
// 0, accepts dropped files and starts with refresh on unload off.
int WndMon_Create(HWND parent) {
  if (g_monitor) return -1;
  HMONITORVIEW mon = Mon_Create(parent, nullptr, 2, 0);
  if (!mon) return -2;
  g_monitor = mon;
  Mon_SetPickMode(mon, 0);
  HWND view = Mon_GetHwnd(mon);
  SetWindowLongA(view, GWL_STYLE, static_cast<LONG>(GetWindowLongA(view, GWL_STYLE) & 0x7F33FFFF));
  SetWindowLongA(view, GWL_EXSTYLE, static_cast<LONG>(GetWindowLongA(view, GWL_EXSTYLE) & 3));
  DragAcceptFiles(view, TRUE);
  g_refresh_on_unload = 0;
  return 0;
}

// Glue calls reached while Mon_Destroy runs already see no monitor.
int WndMon_Destroy() {
  if (!g_monitor) return -1;
  HMONITORVIEW mon = g_monitor;
  g_monitor = nullptr;
  Mon_Destroy(mon);
  return 0;
}

HMONITORVIEW WndMon_Get() { return g_monitor; }
HWND WndMon_GetHwnd() { return g_monitor ? Mon_GetHwnd(g_monitor) : 0; }
int WndMon_Exists() { return g_monitor ? 1 : 0; }

int WndMon_SetTitle(const char* text) {
  if (!g_monitor) return -1;
  SetWindowTextA(Mon_GetHwnd(g_monitor), text ? text : "");
  return 0;
}

int WndMon_Redraw() { return g_monitor ? Mon_Rezoom(g_monitor) : -1; }

int WndMon_Show(int flag) {
  if (!g_monitor) return -1;
  ShowWindow(Mon_GetHwnd(g_monitor), flag ? SW_SHOW : SW_HIDE);
  return 0;
}

HMENU WndMon_GetMenu() { return g_monitor ? Mon_GetMenu(g_monitor) : 0; }
int WndMon_SetNotifyWnd(HWND window) { return g_monitor ? Mon_SetNotifyWnd(g_monitor, window) : -1; }
int WndMon_SetNotify(HWND window, int flag) { return WndMon_SetNotifyWnd(flag ? window : 0); }
int WndMon_AttachDialog(HWND dialog) { return WndMon_SetNotifyWnd(dialog); }

// An open or zoom failure comes back masked to 16 bits, so -4 from the zoom becomes 0xFFFC. On
// success the whole drawing is shown with margin ratio 0.1.
int WndMon_LoadDraft(const char* path, int machine_id, int mirror) {
  if (!g_monitor) return 0xFFFF;
  int code = Mon_OpenDrawing(g_monitor, path, machine_id, mirror);
  if (code == 0) code = Mon_ZoomAll(g_monitor, 0.1);
  return code & 0xFFFF;
}

// Returns 0 whatever closing gives; the bitmap is cleared only after WndMon_SetRefreshOnUnload(1).
int WndMon_UnloadDraft() {
  if (!g_monitor) return 0xFFFF;
  Mon_CloseDrawing(g_monitor);
  if (g_refresh_on_unload) Mon_Refresh(g_monitor);
  return 0;
}

int WndMon_SetRefreshOnUnload(int flag) {
  if (!g_monitor) return -1;
  g_refresh_on_unload = flag;
  return 0;
}

int WndMon_ClientToDraft(LPARAM point, double* x, double* y) {
  if (!g_monitor) return -1;
  return Mon_ClientToWorld(g_monitor, GET_X_LPARAM(point), GET_Y_LPARAM(point), x, y);
}

// The aperture is 1 pixel, or 3 or 7 for circle, figure and group pointers, turned into drawing
// units; at scale 8196, 7 pixels are 7 * 1000 / 8196 ≈ 0.854 units.
int WndMon_PickPoint(LPARAM point, double* x, double* y, double* aperture) {
  if (!g_monitor) return -1;
  int kind = 0, large = 0;
  Mon_GetPointer(g_monitor, &kind, &large);
  const bool picks = kind == kMonPointerCircle || kind == kMonPointerFigure || kind == kMonPointerGroup;
  double length = 0;
  Mon_PixelsToWorld(g_monitor, picks ? (large ? 7 : 3) : 1, &length);
  if (aperture) *aperture = length;
  return WndMon_ClientToDraft(point, x, y);
}

// The size comes from the current pointer, so only the kind changes.
int WndMon_SetPointer(int kind) {
  if (!g_monitor) return -1;
  int current = 0, large = 0;
  Mon_GetPointer(g_monitor, &current, &large);
  const UINT command = pointerCommand(kind, large);
  if (!command) return -2;
  SendMessageA(menuCarrier(), WM_COMMAND, command, 0);
  return 0;
}

// The kind comes from the current pointer, so only the size changes.
int WndMon_SendPointerCommand(int large) {
  if (!g_monitor) return -1;
  int kind = 0;
  Mon_GetPointer(g_monitor, &kind, nullptr);
  const UINT command = pointerCommand(kind, large);
  if (!command) return -2;
  SendMessageA(menuCarrier(), WM_COMMAND, command, 0);
  return 0;
}

int WndMon_GetPointerKind() {
  int kind = 0;
  if (!g_monitor || Mon_GetPointer(g_monitor, &kind, nullptr) != 0) return -1;
  return kind;
}

int WndMon_IsLargePointer() {
  int large = 0;
  if (!g_monitor || Mon_GetPointer(g_monitor, nullptr, &large) != 0) return -1;
  return large;
}

// The last two arguments are ignored; a polygon band starts at (x, y).
int WndMon_ShowMarker(double x, double y, double, double) {
  return startOverlay(RUBBER_POLYGON, x, y) ? 0 : -1;
}

// Returns 0 even when no band was active.
int WndMon_HideMarker() {
  if (!g_monitor) return -1;
  Mon_RubberEnd(g_monitor);
  return 0;
}

int WndMon_ShowRubberRect(double x, double y) { return startOverlay(RUBBER_RECTANGLE, x, y); }
int WndMon_ShowRubberCircle(double x, double y, double) { return startOverlay(RUBBER_CIRCLE, x, y); }

// Returns 1 whenever a monitor exists, band or not.
int WndMon_RubberBackStep() {
  if (!g_monitor) return 0;
  Mon_RubberRemoveLast(g_monitor);
  return 1;
}

double WndMon_NoValueA() { return fromBits(0xFFFFFFFFFFFFFFFCull); }
double WndMon_NoValueB() { return fromBits(0xFFFFFFFFFFFFFFFDull); }
double WndMon_NoValueC() { return fromBits(0xFFFFFFFFFFFFFFFEull); }

// Bytes are compared because == is false for every NaN, and no-values are told apart by their
// bits.
bool WndMon_IsNoValue(double value, double no_value) { return std::memcmp(&value, &no_value, sizeof value) == 0; }
