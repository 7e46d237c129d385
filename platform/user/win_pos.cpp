// Show state, enabling, positions, z-order, placement and cascading. A
// window of another thread or process is changed by its owner: the request
// travels as a layer message and is carried out on the window's thread.
#include <algorithm>
#include <cstring>

#include "platform/kernel/errors.h"
#include "platform/kernel/threads.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/present_report.h"
#include "platform/user/win_core.h"
#include "platform/user/window.h"

using namespace win;

namespace {

// Size of the rectangle a minimized window gets; ShowWindowLocal places it at (-32000, -32000), so
// it spans -32000..-31840 across and -32000..-31969 down.
constexpr int kMinimizedWidth = 160;
constexpr int kMinimizedHeight = 31;

// A window is top-level when WS_CHILD is clear; only top-level windows report changes to the
// presenter and take part in activation here.
bool IsTopLevel(const Slot& s) { return !(s.style & WS_CHILD); }

// Declared ahead because it is defined in the later anonymous namespace, after the win functions
// that call it.
void Activate(HWND h);

}  // namespace

namespace win {

// Must run on the window's own thread: it sends messages straight to the window. It works on a
// snapshot, lets WM_WINDOWPOSCHANGING edit the request, applies it under the table lock, then
// repaints, reports and activates outside the lock, and ends with WM_WINDOWPOSCHANGED.
BOOL SetWindowPosLocal(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
  Slot s;
  if (!ReadSlot(h, &s)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool wasVisible = (s.style & WS_VISIBLE) != 0;
  WINDOWPOS wp{h, after, x, y, cx, cy, flags};
  // SWP_NOMOVE and SWP_NOSIZE swap in the current values, so the changing hook sees the geometry
  // that will really apply.
  if (flags & SWP_NOMOVE) {
    wp.x = s.rect.left;
    wp.y = s.rect.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = s.rect.right - s.rect.left;
    wp.cy = s.rect.bottom - s.rect.top;
  }
  // A show request for a visible window, or a hide request for a hidden one, is dropped here, so
  // the later show and hide steps run only on a real change.
  if (wasVisible) wp.flags &= ~SWP_SHOWWINDOW;
  else wp.flags &= ~SWP_HIDEWINDOW;
  if (!(flags & SWP_NOSENDCHANGING)) Send(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  // Re-read so that flags edited by the WM_WINDOWPOSCHANGING handler take effect.
  flags = wp.flags;
  // Negative sizes clamp to zero: cx = -5 at x = 10 gives a zero-width rect from 10 to 10.
  if (wp.cx < 0) wp.cx = 0;
  if (wp.cy < 0) wp.cy = 0;
  RECT oldRect = s.rect;
  RECT newRect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
  bool sized = (newRect.right - newRect.left) != (oldRect.right - oldRect.left) ||
               (newRect.bottom - newRect.top) != (oldRect.bottom - oldRect.top);
  // Added only to wp, for WM_WINDOWPOSCHANGED; the steps below test moved and sized rather than
  // these flags.
  if (!moved) wp.flags |= SWP_NOMOVE;
  if (!sized) wp.flags |= SWP_NOSIZE;
  bool show = (flags & SWP_SHOWWINDOW) != 0, hide = (flags & SWP_HIDEWINDOW) != 0;
  // zseq is compared after the reorder to learn whether the window's z position actually changed.
  int64_t oldZ = s.zseq;
  bool zChanged = false;
  {
    TableLock lock;
    Slot* live = FindSlot(h);
    // The window may have gone since the snapshot; this returns FALSE without setting a last
    // error.
    if (!live) return FALSE;
    live->rect = newRect;
    // A move keeps the client area; a new size or frame asks for it below.
    if (sized || (flags & SWP_FRAMECHANGED)) ApplyDefaultClient(live);
    // The normal rect follows only while the window is neither minimized nor maximized, so a
    // restore returns to the last plain placement.
    if (!(live->style & (WS_MINIMIZE | WS_MAXIMIZE))) live->normal = newRect;
    if (!(flags & SWP_NOZORDER)) {
      // HWND_TOPMOST and HWND_NOTOPMOST set or clear WS_EX_TOPMOST and then raise the window; any
      // other handle places it after that window.
      if (after == HWND_TOPMOST) {
        live->exStyle |= WS_EX_TOPMOST;
        ZToTop(live);
      } else if (after == HWND_NOTOPMOST) {
        live->exStyle &= ~WS_EX_TOPMOST;
        ZToTop(live);
      } else if (after == HWND_TOP) {
        ZToTop(live);
      } else if (after == HWND_BOTTOM) {
        ZToBottom(live);
      } else {
        ZAfter(live, after);
      }
    }
    if (show) live->style |= WS_VISIBLE;
    if (hide) live->style &= ~WS_VISIBLE;
    zChanged = live->zseq != oldZ;
  }
  // Called only for a size or frame change, with the old window rect and the old client rect from
  // the snapshot.
  if (sized || (flags & SWP_FRAMECHANGED)) AskClientArea(h, &wp, &oldRect, &s.client);
  if (auto w = Local(h)) w->sizeSent = true;
  // A hidden window being shown counts as visible; a visible window being hidden does not.
  bool visibleNow = (wasVisible || show) && !hide;
  if (sized || show || (flags & SWP_FRAMECHANGED)) {
    if (visibleNow) InvalidateWindow(h, nullptr, true, true);
    if (sized) DropSurface(h);
  }
  // A child that moves, resizes, shows, hides or reorders leaves or covers part of its parent, so
  // the parent's whole area is invalidated and erased.
  if (!IsTopLevel(s) && (moved || sized || show || hide || !(flags & SWP_NOZORDER)))
    InvalidateWindow(s.parent, nullptr, true, false);
  if (IsTopLevel(s)) {
    // A presented window paints as on a screen: it needs its surface from
    // the moment it shows.
    if (show && Ui_Presenting()) MakeSurface(h);
    if (show) user::ReportChange(h, UiChange::Shown);
    if (hide) user::ReportChange(h, UiChange::Hidden);
    if (moved || sized) user::ReportChange(h, UiChange::Placed);
    if (zChanged) user::ReportChange(h, UiChange::ZOrder);
  }
  // Hiding a top-level window passes activation on to another window.
  if (hide && IsTopLevel(s)) ActivateNextAfter(h);
  // Activates only a visible top-level window, only without SWP_NOACTIVATE, and only when it was
  // just shown or its z-order was touched.
  if (IsTopLevel(s) && visibleNow && !(flags & SWP_NOACTIVATE) && (show || !(flags & SWP_NOZORDER)))
    Activate(h);
  Send(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  return TRUE;
}

// Returns the previous visibility. It works out the target rect and style change, sends
// WM_SHOWWINDOW, writes style and showCmd under the lock, then leaves geometry, show state and
// activation to SetWindowPosLocal.
BOOL ShowWindowLocal(HWND h, int cmd) {
  Slot s;
  if (!ReadSlot(h, &s)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool wasVisible = (s.style & WS_VISIBLE) != 0;
  bool top = IsTopLevel(s);
  bool show = cmd != SW_HIDE;
  UINT swp = SWP_NOSIZE | SWP_NOMOVE;
  // Any other command, such as SW_SHOWNA or SW_MINIMIZE, and every child window, keep their
  // z-order and take no activation.
  bool activate = top && (cmd == SW_SHOWNORMAL || cmd == SW_SHOWMAXIMIZED || cmd == SW_SHOW ||
                          cmd == SW_RESTORE || cmd == SW_SHOWDEFAULT || cmd == SW_SHOWMINIMIZED);
  if (!activate) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
  RECT target = s.rect;
  DWORD addStyle = 0, dropStyle = 0;
  switch (cmd) {
    case SW_HIDE:
      // Hiding an already hidden window sends nothing and returns FALSE.
      if (!wasVisible) return FALSE;
      swp |= SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      // A window already minimized keeps its rect; only its show state can change.
      if (!(s.style & WS_MINIMIZE)) {
        addStyle = WS_MINIMIZE;
        dropStyle = WS_MAXIMIZE;
        target = RECT{-32000, -32000, -32000 + kMinimizedWidth, -32000 + kMinimizedHeight};
        swp &= ~(SWP_NOSIZE | SWP_NOMOVE);
      }
      break;
    case SW_SHOWMAXIMIZED:
      if (!(s.style & WS_MAXIMIZE)) {
        addStyle = WS_MAXIMIZE;
        dropStyle = WS_MINIMIZE;
        if (top) {
          // The work area grows outward by the non-client insets, so the frame lies outside it and
          // the client fills it.
          target = Ui_GetWorkArea();
          RECT in = NonClientInsets(s.style, s.exStyle, false);
          target.left -= in.left;
          target.right += in.right;
          target.top -= in.left;
          target.bottom += in.bottom;
        } else {
          // A maximized child fills its parent's client area.
          RECT pc;
          GetClientRect(s.parent, &pc);
          target = pc;
        }
        swp &= ~(SWP_NOSIZE | SWP_NOMOVE);
      }
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      // Restore only acts on a minimized or maximized window; otherwise the target stays the
      // current rect and SWP_NOSIZE | SWP_NOMOVE stay set.
      if (s.style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        dropStyle = WS_MINIMIZE | WS_MAXIMIZE;
        target = s.normal;
        swp &= ~(SWP_NOSIZE | SWP_NOMOVE);
      }
      break;
    default:
      break;
  }
  if (show != wasVisible) Send(h, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  // The WM_SHOWWINDOW handler may destroy the window; then nothing more is done and the old
  // visibility is returned.
  if (!IsWindow(h)) return wasVisible;
  {
    TableLock lock;
    Slot* live = FindSlot(h);
    if (!live) return wasVisible;
    // The normal rect is saved only on the first step into minimized or maximized, so minimizing a
    // maximized window keeps the rect from before it was maximized.
    if (addStyle == WS_MINIMIZE || addStyle == WS_MAXIMIZE) {
      if (!(live->style & (WS_MINIMIZE | WS_MAXIMIZE))) live->normal = live->rect;
    }
    // Style is written before SetWindowPosLocal, which sees the new WS_MINIMIZE or WS_MAXIMIZE and
    // so leaves the normal rect alone; on restore both are cleared first, so the restored rect is
    // stored again.
    live->style = (live->style | addStyle) & ~dropStyle;
    live->showCmd = cmd;
  }
  // Always added; SetWindowPosLocal drops whichever flag matches the current visibility.
  swp |= show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
  SetWindowPosLocal(h, HWND_TOP, target.left, target.top, target.right - target.left,
                    target.bottom - target.top, swp);
  if (top && (addStyle & WS_MINIMIZE)) user::ReportChange(h, UiChange::Minimized);
  // Restoring a visible minimized window changes no visibility, so SetWindowPosLocal reports no
  // Shown; it is reported here instead.
  if (top && show && wasVisible && (dropStyle & WS_MINIMIZE) && (s.style & WS_MINIMIZE))
    user::ReportChange(h, UiChange::Shown);
  // SW_SHOWMINIMIZED keeps activation; these two minimize commands pass it to another window.
  if ((cmd == SW_MINIMIZE || cmd == SW_SHOWMINNOACTIVE) && top) ActivateNextAfter(h);
  return wasVisible ? TRUE : FALSE;
}

// Returns the previous disabled state; WM_ENABLE is sent, and the change reported, only when the
// state really flips.
BOOL EnableWindowLocal(HWND h, BOOL enable) {
  Slot s;
  if (!ReadSlot(h, &s)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool wasDisabled = (s.style & WS_DISABLED) != 0;
  if (enable && wasDisabled) {
    {
      TableLock lock;
      if (Slot* live = FindSlot(h)) live->style &= ~WS_DISABLED;
    }
    Send(h, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    {
      TableLock lock;
      if (Slot* live = FindSlot(h)) live->style |= WS_DISABLED;
    }
    // A disabled window gets no input: it loses focus and capture.
    HWND focus = GetFocus();
    // Focus is cleared when it rests on the window or on any of its descendants.
    if (focus && (focus == h || IsChild(h, focus))) SetFocus(0);
    if (GetCapture() == h) ReleaseCapture();
    Send(h, WM_ENABLE, FALSE, 0);
  }
  // The window draws its new state itself, on WM_ENABLE (every control
  // does; DefWindowProc redraws the window's scroll bars): one repaint, and
  // a disabled parent does not repaint its children, as on Windows.
  if (enable == wasDisabled) user::ReportChange(h, UiChange::Enabled);
  return wasDisabled ? TRUE : FALSE;
}

}  // namespace win

namespace {

void Activate(HWND h) {
  // SetActiveWindow is called only when the window is not already active.
  if (GetActiveWindow() != h) SetActiveWindow(h);
}

// SendMessageA waits until the owning thread has handled the layer message, so its result is the
// owner's answer.
LRESULT Remote(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return SendMessageA(h, msg, wp, lp); }

}  // namespace

BOOL ShowWindow(HWND hwnd, int cmd) {
  // A window on this thread is shown directly; otherwise kLayerShowWindow carries cmd in lParam to
  // the owner.
  if (IsLocalOnThisThread(hwnd)) return ShowWindowLocal(hwnd, cmd);
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return Remote(hwnd, kLayerShowWindow, 0, cmd) ? TRUE : FALSE;
}

BOOL ShowWindowAsync(HWND hwnd, int cmd) {
  if (IsLocalOnThisThread(hwnd)) return ShowWindowLocal(hwnd, cmd);
  // Posts and returns at once, so the result is whether the post went through, not the previous
  // visibility.
  return PostMessageA(hwnd, kLayerShowWindow, 0, cmd);
}

BOOL IsWindowVisible(HWND hwnd) {
  Slot s;
  // Walks up through parents until the first non-child: every window on the way must be
  // WS_VISIBLE. Chains deeper than 64 levels yield FALSE.
  for (int guard = 0; guard < 64; ++guard) {
    if (!ReadSlot(hwnd, &s) || !(s.style & WS_VISIBLE)) return FALSE;
    if (!(s.style & WS_CHILD)) return TRUE;
    hwnd = s.parent;
  }
  return FALSE;
}

BOOL IsIconic(HWND hwnd) {
  Slot s;
  // && binds tighter than ?:, so the whole conjunction picks TRUE or FALSE.
  return ReadSlot(hwnd, &s) && (s.style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  Slot s;
  return ReadSlot(hwnd, &s) && (s.style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  if (IsLocalOnThisThread(hwnd)) return EnableWindowLocal(hwnd, enable);
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return Remote(hwnd, kLayerEnableWindow, 0, enable ? 1 : 0) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Slot s;
  return ReadSlot(hwnd, &s) && !(s.style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (IsLocalOnThisThread(hwnd)) return SetWindowPosLocal(hwnd, insertAfter, x, y, cx, cy, flags);
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
  // wParam carries the struct's size and lParam its address; the struct lives on this stack only
  // until the synchronous send returns.
  return Remote(hwnd, kLayerSetWindowPos, sizeof wp, reinterpret_cast<LPARAM>(&wp)) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, 0, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : UINT{SWP_NOREDRAW}));
}

BOOL BringWindowToTop(HWND hwnd) {
  // Neither SWP_NOZORDER nor SWP_NOACTIVATE is set, so a visible top-level window is also
  // activated.
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

namespace {

// The normal position of a top-level window is kept in workspace
// coordinates (from the work area's corner), as Windows does; tool
// windows and children use screen and parent coordinates.
POINT WorkspaceOrigin(const Slot& s) {
  // For example, with the work area starting at (0, 40), a top-level window at screen y = 140 is
  // reported at y = 100.
  if ((s.style & WS_CHILD) || (s.exStyle & WS_EX_TOOLWINDOW)) return POINT{0, 0};
  RECT work = Ui_GetWorkArea();
  return POINT{work.left, work.top};
}

}  // namespace

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* out) {
  Slot s;
  if (!out || !ReadSlot(hwnd, &s)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  out->length = sizeof(WINDOWPLACEMENT);
  out->flags = 0;
  // showCmd is derived from the style bits, not from the stored showCmd; minimized and maximized
  // positions are always reported as (-1, -1).
  out->showCmd = (s.style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                 : (s.style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                           : SW_SHOWNORMAL;
  out->ptMinPosition = POINT{-1, -1};
  out->ptMaxPosition = POINT{-1, -1};
  out->rcNormalPosition = (s.style & (WS_MINIMIZE | WS_MAXIMIZE)) ? s.normal : s.rect;
  POINT origin = WorkspaceOrigin(s);
  OffsetRect(&out->rcNormalPosition, -origin.x, -origin.y);
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* in) {
  Slot s;
  if (!in || !ReadSlot(hwnd, &s)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  RECT r = in->rcNormalPosition;
  POINT origin = WorkspaceOrigin(s);
  OffsetRect(&r, origin.x, origin.y);
  // While minimized or maximized only the stored normal rect changes, so nothing moves on screen;
  // the ShowWindow below then applies showCmd, and SW_RESTORE would move to that rect.
  if (s.style & (WS_MINIMIZE | WS_MAXIMIZE)) {
    TableLock lock;
    if (Slot* live = FindSlot(hwnd)) live->normal = r;
  } else {
    SetWindowPos(hwnd, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(hwnd, static_cast<int>(in->showCmd));
  return TRUE;
}

// The second parameter is ignored. The list comes from the caller or from the parent's visible,
// unminimized, captioned children; the area comes from rect, the parent's client area, or the work
// area.
WORD CascadeWindows(HWND parent, UINT, const RECT* rect, UINT count, const HWND* kids) {
  std::vector<HWND> list;
  if (kids && count) {
    list.assign(kids, kids + count);
  } else {
    // The desktop maps to 0, under which ChildrenOf lists top-level windows.
    HWND p = parent == kDesktopWindow ? 0 : parent;
    TableLock lock;
    for (HWND h : ChildrenOf(p)) {
      Slot* s = FindSlot(h);
      if (s && (s->style & WS_VISIBLE) && !(s->style & WS_MINIMIZE) && (s->style & WS_CAPTION) == WS_CAPTION)
        list.push_back(h);
    }
  }
  RECT area;
  if (rect) {
    area = *rect;
  } else if (parent && parent != kDesktopWindow) {
    if (!GetClientRect(parent, &area)) return 0;  // no such parent: no area to cascade in
  } else {
    area = Ui_GetWorkArea();
  }
  // Each window steps one caption plus one frame height: with a step of 23, window i = 2 goes to
  // (left + 46, top + 46).
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  WORD done = 0;
  // The window at the top of the z-order ends last, in front.
  for (size_t i = 0; i < list.size(); ++i) {
    HWND h = list[list.size() - 1 - i];
    RECT r;
    // Windows that no longer exist are skipped and not counted.
    if (!GetWindowRect(h, &r)) continue;
    // Restored first, so the cascade places the normal window rather than a minimized or maximized
    // one.
    if (IsZoomed(h) || IsIconic(h)) ShowWindow(h, SW_RESTORE);
    int x = area.left + static_cast<int>(i) * step, y = area.top + static_cast<int>(i) * step;
    int w = std::min<int>(r.right - r.left, area.right - x);
    int hgt = std::min<int>(r.bottom - r.top, area.bottom - y);
    // When too little room is left, the window restarts at the area's corner: with an 800-wide
    // area and a step of 23, i = 31 gives x = 713 and only 87 pixels, so x resets to the left
    // edge.
    if (w < 100 || hgt < 50) {
      x = area.left;
      y = area.top;
      w = std::min<int>(r.right - r.left, area.right - area.left);
      hgt = std::min<int>(r.bottom - r.top, area.bottom - area.top);
    }
    // Each window is raised without activation, so the last one placed ends up in front.
    SetWindowPos(h, HWND_TOP, x, y, w, hgt, SWP_NOACTIVATE);
    ++done;
  }
  return done;
}

BOOL OpenIcon(HWND hwnd) {
  // Returns FALSE when the window is not minimized.
  if (!IsIconic(hwnd)) return FALSE;
  ShowWindow(hwnd, SW_RESTORE);
  return TRUE;
}

BOOL CloseWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  // Minimizes the window; it is not destroyed.
  ShowWindow(hwnd, SW_MINIMIZE);
  return TRUE;
}
