/*
 * Creates a trackbar child and wraps its tick, page and position messages; every helper returns 0
 * and does nothing for a null handle, and module 0 means the program's own module.
 */
#include "tools/controls/trackbar.h"

#include "platform/kernel/modules.h"
#include "platform/user/commctrl.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

HWND Ctl_TrackbarCreate(HINSTANCE module, HWND parent, int id) {
  if (!parent || !IsWindow(parent)) return 0;
  if (!module) module = GetModuleHandleA(nullptr);
  return CreateWindowExA(0, TRACKBAR_CLASSA, "", WS_CHILD | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, parent, static_cast<HMENU>(id),
                         module, nullptr);
}

int Ctl_TrackbarTicks(HWND trackbar, int step) {
  if (!trackbar) return 0;
  const LONG style = GetWindowLongA(trackbar, GWL_STYLE);
  // The style is added before the tick frequency is sent, because TBM_SETTICFREQ only takes effect
  // on a trackbar with TBS_AUTOTICKS.
  SetWindowLongA(trackbar, GWL_STYLE, style | static_cast<LONG>(TBS_AUTOTICKS));
  SendMessageA(trackbar, TBM_SETTICFREQ, static_cast<WPARAM>(step), 0);
  SendMessageA(trackbar, TBM_SETPAGESIZE, 0, static_cast<LPARAM>(step));
  return 0;
}

int Ctl_TrackbarGetPos(HWND trackbar) {
  return trackbar ? static_cast<int>(SendMessageA(trackbar, TBM_GETPOS, 0, 0)) : 0;
}

int Ctl_TrackbarSetPos(HWND trackbar, int position) {
  // TRUE makes the control redraw; the control, not this helper, clamps positions outside the
  // range.
  if (trackbar) SendMessageA(trackbar, TBM_SETPOS, TRUE, static_cast<LPARAM>(position));
  return 0;
}
