/*
 * Thin wrappers over the window layer for the framework: default procedures, the tracking limits
 * of WM_GETMINMAXINFO, a bitmap static and its image, the class icon and the foreground
 * permission. Most of them only guard against a null or missing window before making one call.
 */
#include "toolframe/wnd_misc.h"

#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

LRESULT Wnd_DefProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT Wnd_DefMdiChildProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefMDIChildProcA(hwnd, msg, wp, lp);
}

void Wnd_SetMinMaxTrack(MINMAXINFO* info, int min_width, int min_height, int max_width,
                        int max_height) {
  if (!info) return;
  // A negative argument keeps whatever value the system already put in that limit.
  if (min_width >= 0) info->ptMinTrackSize.x = min_width;
  if (min_height >= 0) info->ptMinTrackSize.y = min_height;
  if (max_width >= 0) info->ptMaxTrackSize.x = max_width;
  if (max_height >= 0) info->ptMaxTrackSize.y = max_height;
}

HWND Wnd_CreateBitmapStatic(HWND parent, HINSTANCE instance) {
  // When no instance is given, the static belongs to the running program's module.
  if (!instance) instance = GetModuleHandleA(nullptr);
  return CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 0, 0, 0, parent, 0,
                         instance, nullptr);
}

HBITMAP Wnd_SetStaticBitmap(HWND control, HBITMAP bitmap) {
  if (!control) return 0;
  // STM_SETIMAGE returns the bitmap the control held before, which the caller still has to delete.
  return static_cast<HBITMAP>(SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, static_cast<LPARAM>(bitmap)));
}

int Wnd_SetClassIcon(HWND hwnd, HINSTANCE module, int icon_id) {
  // The result is 0 both when there is no window and when the icon cannot be loaded, so callers
  // cannot tell the two apart.
  if (!IsWindow(hwnd)) return 0;
  HICON icon = LoadIconA(module, MAKEINTRESOURCEA(static_cast<uintptr_t>(icon_id)));
  if (!icon) return 0;
  // The icon is set on the window's class, so it applies to every window of that class.
  SetClassLongPtrA(hwnd, GCLP_HICON, static_cast<LONG_PTR>(icon));
  return 1;
}

void Wnd_AllowAnyForeground() { AllowSetForegroundWindow(ASFW_ANY); }
