// The scroll-bar calls: SB_CTL goes to the SCROLLBAR control's messages,
// SB_HORZ / SB_VERT to the window's own bars (ctl_window_bars.cpp).
#include "platform/user/ctl_window_bars.h"

namespace {

// Only the two window bars count here; SB_CTL and SB_BOTH are handled by each caller on its own.
bool IsWindowBar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  // A null info or a dead window answers 0; for SB_CTL the redraw flag rides in wParam and the
  // control's answer, its clamped position, is passed back.
  if (info == nullptr || !IsWindow(hwnd)) return 0;
  if (bar == SB_CTL) {
    return static_cast<int>(SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  }
  if (!IsWindowBar(bar)) return 0;
  return ctl::WindowBarSet(hwnd, bar, *info, redraw != 0);
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  if (info == nullptr || !IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) {
    return static_cast<BOOL>(SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  }
  if (!IsWindowBar(bar)) return FALSE;
  return ctl::WindowBarGet(hwnd, bar, info) ? TRUE : FALSE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  SCROLLINFO old{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  // The old position is read first so it can be answered; if the read fails nothing is set and 0
  // comes back, the same as a real position of 0.
  if (!GetScrollInfo(hwnd, bar, &old)) return 0;
  // Only SIF_POS is set, so range and page stay; ScrollData::Set clamps the value, so the stored
  // position may differ from pos.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &info, redraw);
  return old.nPos;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  // The bar kind is checked here because SetScrollInfo's answer is dropped; TRUE comes back once
  // the window and bar kind are valid.
  if (!IsWindow(hwnd) || (bar != SB_CTL && !IsWindowBar(bar))) return FALSE;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(hwnd, bar, &info, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
  BOOL ok = GetScrollInfo(hwnd, bar, &info);
  // On failure both outputs are zeroed rather than left untouched.
  if (minPos != nullptr) *minPos = ok ? info.nMin : 0;
  if (maxPos != nullptr) *maxPos = ok ? info.nMax : 0;
  return ok;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!IsWindow(hwnd)) return FALSE;
  // SB_CTL shows or hides the control window itself; SB_BOTH is accepted only here and in
  // EnableScrollBar.
  if (bar == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  if (bar != SB_HORZ && bar != SB_VERT && bar != SB_BOTH) return FALSE;
  ctl::WindowBarShow(hwnd, bar, show != 0);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (!IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessageA(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
  if (bar != SB_HORZ && bar != SB_VERT && bar != SB_BOTH) return FALSE;
  return ctl::WindowBarEnable(hwnd, static_cast<int>(bar), arrows) ? TRUE : FALSE;
}
