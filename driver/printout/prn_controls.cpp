/*
 * Thin wrappers that create visible child controls and drive a progress bar. Each control carries
 * its id in the menu-handle slot, and the progress calls do nothing on a null handle.
 */
#include "driver/printout/prn_controls.h"

#include "platform/user/commctrl.h"
#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

HWND Child(const char* cls, const char* text, DWORD style, HWND parent, int id, int x, int y, int width,
           int height) {
  // A null text becomes an empty caption.
  return CreateWindowExA(0, cls, text ? text : "", WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                         static_cast<HMENU>(id), 0, nullptr);
}

}  // namespace

HWND DrvWnd_CreateStatic(HWND parent, int id, const char* text, int mode, int x, int y, int width, int height) {
  DWORD align = mode == 2 ? SS_CENTER : mode == 3 ? SS_RIGHT : SS_LEFT;
  return Child("STATIC", text, align, parent, id, x, y, width, height);
}

HWND DrvWnd_CreateButton(HWND parent, int id, const char* text, int default_button, int x, int y, int width,
                         int height) {
  return Child("BUTTON", text, default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, parent, id, x, y, width, height);
}

HWND DrvWnd_CreateProgressBar(HWND parent, int id, int smooth, int x, int y, int width, int height) {
  return Child(PROGRESS_CLASSA, "", smooth ? PBS_SMOOTH : 0, parent, id, x, y, width, height);
}

void DrvWnd_SetProgressRange(HWND bar, int maximum) {
  // PBM_SETRANGE32 takes the minimum in wParam and the maximum in lParam.
  if (bar) SendMessageA(bar, PBM_SETRANGE32, 0, maximum < 0 ? 0 : maximum);
}

void DrvWnd_SetProgressPos(HWND bar, int position) {
  // PBM_SETPOS takes the new position in wParam.
  if (bar) SendMessageA(bar, PBM_SETPOS, position, 0);
}
