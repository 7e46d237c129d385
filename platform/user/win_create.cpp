// Creating and destroying windows.
#include <cstring>

#include "platform/kernel/errors.h"
#include "platform/kernel/threads.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/present_report.h"
#include "platform/user/user_internal.h"
#include "platform/user/win_core.h"
#include "platform/user/window.h"

namespace win {
namespace {

int g_cascade = 0;

void SetSlotClass(Slot* s, const std::string& name) {
  size_t n = std::min(name.size(), static_cast<size_t>(kClassNameMax));
  std::memcpy(s->cls, name.data(), n);
  s->cls[n] = 0;
}

void SendDestroyTree(HWND h) {
  ForgetFocus(h);
  Send(h, WM_DESTROY, 0, 0);
  std::vector<HWND> kids = Children(h);
  for (HWND k : kids) {
    auto kw = Local(k);
    if (!kw || kw->destroying) continue;
    kw->destroying = true;
    SendDestroyTree(k);
  }
}

void FinalTree(HWND h) {
  std::vector<HWND> kids = Children(h);
  for (HWND k : kids)
    if (Local(k)) FinalTree(k);
  auto w = Local(h);
  if (!w) return;
  Send(h, WM_NCDESTROY, 0, 0);
  w->ncDestroyed = true;
  for (auto listener : DestroyListeners()) listener(h);
  Process& p = P();
  std::lock_guard<std::recursive_mutex> g(p.mu);
  for (auto& [tid, st] : p.threads) {
    if (st.focus == h) st.focus = 0;
    if (st.active == h) st.active = 0;
    if (st.capture == h) st.capture = 0;
  }
  {
    TableLock lock;
    FreeSlot(h);
  }
  if (w->cls) --w->cls->liveWindows;
  w->surface.reset();
  if (w->overSiblings) user::SetDrawnOverSiblings(h, false);
  if (p.windows.erase(h)) {
    p.removals.fetch_add(1, std::memory_order_release);
    NoteOwnWindow(-1);
  }
}

}  // namespace

bool DestroyInternal(HWND h, bool sendDestroy) {
  auto w = Local(h);
  if (!w) return false;
  if (w->destroying) return true;
  w->destroying = true;
  Slot s;
  if (!ReadSlot(h, &s)) return false;
  {
    TableLock lock;
    if (Slot* live = FindSlot(h)) live->flags |= kSlotDestroying;
  }
  bool child = (s.style & WS_CHILD) != 0;
  if (sendDestroy && child && !(s.exStyle & WS_EX_NOPARENTNOTIFY) && s.parent)
    Send(s.parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(s.id)), static_cast<LPARAM>(h));
  if (s.style & WS_VISIBLE) {
    {
      TableLock lock;
      if (Slot* live = FindSlot(h)) live->style &= ~WS_VISIBLE;
    }
    if (child) InvalidateWindow(s.parent, nullptr, true, false);
  }
  // Owned windows go first.
  std::vector<HWND> owned;
  {
    TableLock lock;
    for (HWND o : ChildrenOf(0)) {
      Slot* os = FindSlot(o);
      if (os && os->owner == h && os->pid == s.pid) owned.push_back(o);
    }
  }
  for (HWND o : owned) DestroyInternal(o, true);
  if (!child) {
    ActivateNextAfter(h);
    user::ReportChange(h, UiChange::Destroyed);
  }
  if (sendDestroy) SendDestroyTree(h);
  FinalTree(h);
  return true;
}

}  // namespace win

using namespace win;

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                     LPVOID param) {
  user::EnsureSystemClasses();
  TableFollowRunDir();
  user::EnsureThreadQueue();
  auto cls = FindClass(className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return 0;
  }
  HWND parentArg = parent;
  bool messageOnly = parent == HWND_MESSAGE;
  if (messageOnly) parent = 0;
  HWND owner = 0;
  if (style & WS_CHILD) {
    if (!parent || !IsWindow(parent)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
  } else if (parent) {
    if (!IsWindow(parent)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    owner = GetAncestor(parent, GA_ROOT);
    parent = 0;
  }
  // Overlapped windows always have a caption.
  if (!(style & (WS_CHILD | WS_POPUP))) {
    style |= WS_CLIPSIBLINGS | WS_CAPTION;
    exStyle |= WS_EX_WINDOWEDGE;
  }
  if (exStyle & WS_EX_DLGMODALFRAME) exStyle |= WS_EX_WINDOWEDGE;

  // Default positions and sizes.
  bool overlapped = !(style & (WS_CHILD | WS_POPUP));
  RECT work = Ui_GetWorkArea();
  if (x == CW_USEDEFAULT) {
    if (overlapped) {
      int step = 26 * (g_cascade++ % 8);
      x = work.left + step;
      y = work.top + step;
    } else {
      x = 0;
      y = 0;
    }
  } else if (y == CW_USEDEFAULT) {
    y = 0;
  }
  if (width == CW_USEDEFAULT) {
    if (overlapped) {
      width = (work.right - work.left) * 3 / 4;
      height = (work.bottom - work.top) * 3 / 4;
    } else {
      width = 0;
      height = 0;
    }
  }
  if (height == CW_USEDEFAULT) height = overlapped ? (work.bottom - work.top) * 3 / 4 : 0;
  if (width < 0) width = 0;
  if (height < 0) height = 0;

  // A class menu for top-level windows without one.
  HMENU menu = (style & WS_CHILD) ? 0 : menuOrId;
  if (!(style & WS_CHILD) && !menu && cls->wc.lpszMenuName)
    menu = LoadMenuA(cls->wc.hInstance ? cls->wc.hInstance : instance, cls->wc.lpszMenuName);

  DWORD tid = GetCurrentThreadId();
  HWND h = 0;
  {
    TableLock lock;
    if (!lock.ok()) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    h = AllocSlot(tid);
    if (!h) return 0;
    Slot* s = FindSlot(h);
    SetSlotParent(s, parent);
    s->owner = owner;
    s->style = style & ~WS_VISIBLE;
    s->exStyle = exStyle;
    s->id = (style & WS_CHILD) ? static_cast<uint64_t>(menuOrId) : 0;
    s->menu = menu;
    SetSlotClass(s, cls->name);
    s->rect = RECT{x, y, x + width, y + height};
    s->normal = s->rect;
    s->showCmd = SW_SHOWNORMAL;
    if (messageOnly) s->flags |= kSlotMessageOnly;
    ApplyDefaultClient(s);
    // New children go to the bottom (creation order is tab order), new
    // top-level windows to the top.
    if (style & WS_CHILD) ZToBottom(s);
    else ZToTop(s);
  }
  auto w = std::make_shared<LocalWindow>();
  w->hwnd = h;
  w->pid = MyPid();
  w->tid = tid;
  w->proc = cls->wc.lpfnWndProc;
  w->cls = cls;
  w->instance = instance;
  w->extra.assign(static_cast<size_t>(cls->wc.cbWndExtra), 0);
  {
    Process& p = P();
    std::lock_guard<std::recursive_mutex> g(p.mu);
    // A record left under this handle (a forked parent's) is replaced.
    if (p.windows.count(h)) p.removals.fetch_add(1, std::memory_order_release);
    p.windows[h] = w;
    NoteOwnWindow(1);
    ++cls->liveWindows;
  }

  CREATESTRUCTA cs{param, instance, menuOrId, parentArg, height, width, y, x,
                   static_cast<LONG>(style), windowName, className, exStyle};
  if (overlapped || (style & WS_THICKFRAME)) {
    MINMAXINFO mmi{};
    mmi.ptMaxSize = POINT{work.right - work.left + 8, work.bottom - work.top + 8};
    mmi.ptMaxPosition = POINT{-4, -4};
    mmi.ptMinTrackSize = POINT{112, 27};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXSCREEN) + 12, GetSystemMetrics(SM_CYSCREEN) + 12};
    user::CallLocalProc(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  }
  if (!user::CallLocalProc(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyInternal(h, false);
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!Local(h)) return 0;
  AskClientArea(h);
  if (!Local(h)) return 0;
  if (user::CallLocalProc(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyInternal(h, true);
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!Local(h)) return 0;
  if (!w->sizeSent) {
    w->sizeSent = true;
    RECT c;
    GetClientRect(h, &c);
    user::CallLocalProc(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
    Slot s;
    if (ReadSlot(h, &s))
      user::CallLocalProc(h, WM_MOVE, 0,
                          MAKELPARAM(static_cast<WORD>(s.rect.left + s.client.left),
                                     static_cast<WORD>(s.rect.top + s.client.top)));
  }
  if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY))
    Send(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, LOWORD(menuOrId)), static_cast<LPARAM>(h));
  if (!IsWindow(h)) return 0;
  if (style & WS_VISIBLE) {
    int cmd = (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW;
    ShowWindow(h, cmd);
  } else if (style & (WS_MAXIMIZE | WS_MINIMIZE)) {
    {
      TableLock lock;
      if (Slot* s = FindSlot(h)) s->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    }
    ShowWindow(h, (style & WS_MAXIMIZE) ? SW_MAXIMIZE : SW_MINIMIZE);
    ShowWindow(h, SW_HIDE);
  }
  return h;
}

BOOL DestroyWindow(HWND hwnd) {
  auto w = Local(hwnd);
  if (!w) {
    SetLastError(IsWindow(hwnd) ? DWORD{ERROR_ACCESS_DENIED} : DWORD{ERROR_INVALID_WINDOW_HANDLE});
    return FALSE;
  }
  if (w->tid != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return DestroyInternal(hwnd, true) ? TRUE : FALSE;
}

BOOL IsWindow(HWND hwnd) {
  if (hwnd == kDesktopWindow) return TRUE;
  if (Local(hwnd)) return TRUE;
  TableFollowRunDir();
  Slot s;
  return ReadSlot(hwnd, &s) ? TRUE : FALSE;
}

namespace user {

void DestroyThreadWindows(DWORD tid) {
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<HWND> mine;
    {
      Process& p = P();
      std::lock_guard<std::recursive_mutex> g(p.mu);
      for (auto& [h, w] : p.windows)
        if (w->tid == tid) mine.push_back(h);
    }
    for (HWND h : mine) {
      Slot s;
      if (!ReadSlot(h, &s)) continue;
      // Top-level windows first; children go with them.
      if (pass == 0 && (s.style & WS_CHILD)) continue;
      DestroyInternal(h, true);
    }
  }
  Process& p = P();
  std::lock_guard<std::recursive_mutex> g(p.mu);
  p.threads.erase(tid);
}

}  // namespace user
