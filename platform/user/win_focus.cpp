// Focus, capture and activation per thread; one foreground window per user
// (kept in the table header).
#include "platform/kernel/errors.h"
#include "platform/kernel/threads.h"
#include "platform/user/message.h"
#include "platform/user/present_report.h"
#include "platform/user/win_core.h"
#include "platform/user/window.h"

using namespace win;

namespace {

// The calling thread's state, indexed by its thread id. Callers hold P().mu, as both helpers below
// do.
ThreadState& Me() { return P().threads[GetCurrentThreadId()]; }

// Reads one of the calling thread's window fields under the lock. A handle whose window no longer
// exists is cleared in place and reported as 0.
HWND Field(HWND ThreadState::*f) {
  std::lock_guard<std::recursive_mutex> g(P().mu);
  HWND h = Me().*f;
  if (h && !IsWindow(h)) {
    Me().*f = 0;
    return 0;
  }
  return h;
}

// Stores h unchecked and returns the previous handle, or 0 if that window is gone.
HWND Exchange(HWND ThreadState::*f, HWND h) {
  std::lock_guard<std::recursive_mutex> g(P().mu);
  HWND old = Me().*f;
  Me().*f = h;
  return IsWindow(old) ? old : 0;
}

}  // namespace

namespace win {

// Removes hwnd from its thread's capture and focus. Focus moves to the parent of a child window,
// or to nothing.
void ForgetFocus(HWND hwnd) {
  auto w = Local(hwnd);
  if (!w) return;
  HWND focus = 0, capture = 0;
  {
    std::lock_guard<std::recursive_mutex> g(P().mu);
    auto it = P().threads.find(w->tid);
    if (it == P().threads.end()) return;
    focus = it->second.focus;
    capture = it->second.capture;
  }
  // The lock is released first because ReleaseCapture and SetFocus send messages and act on the
  // calling thread's state. Windows of other threads are left alone.
  if (w->tid != GetCurrentThreadId()) return;
  if (capture == hwnd) ReleaseCapture();
  if (focus == hwnd) {
    Slot s;
    HWND parent = (ReadSlot(hwnd, &s) && (s.style & WS_CHILD)) ? s.parent : 0;
    SetFocus(parent);
  }
}

void ActivateNextAfter(HWND hwnd) {
  // Acts only when hwnd is this thread's active window. A visible, enabled owner on this thread is
  // preferred. Otherwise the first top-level window in the table is chosen that is visible,
  // enabled, on this thread, in the same process and not being destroyed. With no candidate,
  // activation goes to 0.
  if (Field(&ThreadState::active) != hwnd) return;
  Slot s;
  HWND next = 0;
  if (ReadSlot(hwnd, &s) && s.owner && IsWindowVisible(s.owner) && IsWindowEnabled(s.owner) &&
      IsLocalOnThisThread(s.owner)) {
    next = s.owner;
  } else {
    TableLock lock;
    for (HWND h : ChildrenOf(0)) {
      Slot* o = FindSlot(h);
      if (h != hwnd && o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED) &&
          o->tid == GetCurrentThreadId() && o->pid == s.pid && !(o->flags & kSlotDestroying)) {
        next = h;
        break;
      }
    }
  }
  SetActiveWindow(next);
}

}  // namespace win

HWND SetFocus(HWND hwnd) {
  HWND old = Field(&ThreadState::focus);
  if (hwnd) {
    if (!IsWindow(hwnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (!IsLocalOnThisThread(hwnd)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
    // Focusing the window that already has focus sends nothing.
    if (hwnd == old) return old;
    HWND top = TopLevelOf(hwnd);
    // A window inside an inactive top-level window activates that window first. Activation sends
    // messages that may destroy hwnd or move the focus, so both are checked again and old is
    // re-read.
    if (top && GetActiveWindow() != top) {
      SetActiveWindow(top);
      if (!IsWindow(hwnd)) return 0;
      old = Field(&ThreadState::focus);
      if (hwnd == old) return old;  // activation moved the focus here already
    }
  }
  Exchange(&ThreadState::focus, hwnd);
  if (old) Send(old, WM_KILLFOCUS, hwnd, 0);
  // WM_SETFOCUS is sent only if the focus is still hwnd after WM_KILLFOCUS, since the losing
  // window's handler may have moved it.
  if (hwnd && Field(&ThreadState::focus) == hwnd) Send(hwnd, WM_SETFOCUS, old, 0);
  return old;
}

HWND GetFocus() { return Field(&ThreadState::focus); }

HWND SetCapture(HWND hwnd) {
  // A window of another thread is refused with 0, without setting an error.
  if (hwnd && !IsLocalOnThisThread(hwnd)) return 0;
  HWND old = Exchange(&ThreadState::capture, hwnd);
  // Setting capture to the window that already has it sends nothing and reports nothing.
  if (old && old != hwnd) Send(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd));
  if (old != hwnd) user::ReportChange(hwnd ? TopLevelOf(hwnd) : 0, UiChange::Capture);
  return old;
}

BOOL ReleaseCapture() {
  HWND old = Exchange(&ThreadState::capture, 0);
  if (old) {
    Send(old, WM_CAPTURECHANGED, 0, 0);
    user::ReportChange(0, UiChange::Capture);
  }
  return TRUE;
}

HWND GetCapture() { return Field(&ThreadState::capture); }

// Any window is promoted to its top-level window. The old window gets WM_NCACTIVATE FALSE, then
// WM_ACTIVATE with the minimised state in the high word and the new window as lParam.
HWND SetActiveWindow(HWND hwnd) {
  if (hwnd) {
    hwnd = TopLevelOf(hwnd);
    if (!hwnd || !IsLocalOnThisThread(hwnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
  }
  HWND old = Field(&ThreadState::active);
  if (old == hwnd) return old;
  if (old) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, static_cast<WORD>(IsIconic(old))), static_cast<LPARAM>(hwnd));
    HWND focus = GetFocus();
    // Focus inside the old window is cleared, and WM_KILLFOCUS names 0 as the new focus. No window
    // receives WM_SETFOCUS here.
    if (focus && (focus == old || IsChild(old, focus))) {
      Exchange(&ThreadState::focus, 0);
      Send(focus, WM_KILLFOCUS, 0, 0);
    }
  }
  Exchange(&ThreadState::active, hwnd);
  if (hwnd) {
    {
      TableLock lock;
      // The new active window is raised to the top of the z-order and made the foreground slot
      // under one table lock.
      if (Slot* s = FindSlot(hwnd)) ZToTop(s);
      SetForegroundSlot(hwnd);
    }
    Send(hwnd, WM_NCACTIVATE, TRUE, 0);
    Send(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, static_cast<WORD>(IsIconic(hwnd))), static_cast<LPARAM>(old));
  }
  return old;
}

HWND GetActiveWindow() { return Field(&ThreadState::active); }

BOOL SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd) || hwnd == kDesktopWindow) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  HWND top = TopLevelOf(hwnd);
  // A window of another thread is handed over by kLayerSetForeground, and the result is whether
  // that message returned nonzero.
  if (!IsLocalOnThisThread(top)) return SendMessageA(top, kLayerSetForeground, 0, 0) ? TRUE : FALSE;
  // SetActiveWindow returns early when top is already active, without touching the foreground
  // slot, so it is set again explicitly here.
  SetActiveWindow(top);
  {
    TableLock lock;
    SetForegroundSlot(top);
  }
  user::ReportChange(top, UiChange::Foreground);
  return TRUE;
}

HWND GetForegroundWindow() {
  TableLock lock;
  return GetForegroundSlot();
}

// Both always succeed and change nothing.
BOOL AllowSetForegroundWindow(DWORD) { return TRUE; }
BOOL AttachThreadInput(DWORD, DWORD, BOOL) { return TRUE; }
