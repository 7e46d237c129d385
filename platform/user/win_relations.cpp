// Parents, owners, siblings, enumeration and search. Everything here reads
// the shared table, so it answers for the windows of every process.
#include <cstring>

#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "platform/user/message.h"
#include "platform/user/win_core.h"
#include "platform/user/window.h"
#include "platform/user/paint.h"

using namespace win;

namespace {

// Exact comparison ignoring ASCII case; double-byte characters compare as
// they are (a trail byte is never folded).
bool SameText(const char* a, const char* b) {
  // Walks both strings in step; a pair is equal only when both reach their terminating NUL at the
  // same time, so "ab" never equals "abc".
  for (;;) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (!x || !y) return x == y;
    // A lead byte and its trail byte must match exactly. If both trails are NUL, both strings end
    // inside the pair and they count as equal.
    if (Kernel_IsLeadByte(x)) {
      if (x != y || a[1] != b[1]) return false;
      if (!a[1]) return true;
      a += 2;
      b += 2;
      continue;
    }
    // Only A to Z are folded, e.g. 'Q' (81) becomes 'q' (113); bytes above 127 compare unchanged.
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
    ++a;
    ++b;
  }
}

// A null class matches every window. An atom is resolved through FindClass and compared by the
// class's name, so an atom that names no class matches nothing.
bool ClassMatches(const Slot& s, LPCSTR cls) {
  if (!cls) return true;
  if (IS_INTRESOURCE(cls)) {
    auto c = FindClass(cls);
    return c && SameText(s.cls, c->name.c_str());
  }
  return SameText(s.cls, cls);
}

// Pre-order, depth first: each child is followed at once by its own descendants. The recursion has
// no depth bound.
void AllDescendants(HWND parent, std::vector<HWND>* out) {
  for (HWND k : Children(parent)) {
    out->push_back(k);
    AllDescendants(k, out);
  }
}

}  // namespace

// A child answers its parent, a popup its owner, and any other window 0. An unreadable handle also
// returns 0 and sets ERROR_INVALID_WINDOW_HANDLE.
HWND GetParent(HWND hwnd) {
  Slot s;
  if (!ReadSlot(hwnd, &s)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (s.style & WS_CHILD) return s.parent;
  return (s.style & WS_POPUP) ? s.owner : 0;
}

HWND SetParent(HWND child, HWND newParent) {
  Slot s;
  if (!ReadSlot(child, &s) || (newParent && !IsWindow(newParent))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!Local(child)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  // Taken from the snapshot before anything changes; a top-level window reports kDesktopWindow as
  // its old parent.
  HWND old = (s.style & WS_CHILD) ? s.parent : kDesktopWindow;
  if (newParent == kDesktopWindow) newParent = 0;
  bool wasVisible = (s.style & WS_VISIBLE) != 0;
  // ShowWindow runs before the lock is taken and after it is released, because no window procedure
  // may be called while the table lock is held. SW_SHOWNA shows the window again without
  // activating it.
  if (wasVisible) ShowWindow(child, SW_HIDE);
  {
    TableLock lock;
    // The window may have died between ReadSlot and the lock. Then it returns 0 and stays hidden.
    Slot* live = FindSlot(child);
    if (!live) return 0;
    // SetSlotParent is the only way to change `parent`; it also moves the slot into its new
    // parent's list.
    SetSlotParent(live, newParent);
    if (newParent) {
      live->style = (live->style | WS_CHILD) & ~WS_POPUP;
    } else {
      live->style &= ~WS_CHILD;
    }
    // The moved window goes to the top of its new siblings.
    ZToTop(live);
  }
  if (wasVisible) ShowWindow(child, SW_SHOWNA);
  return old ? old : kDesktopWindow;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Slot s;
  if (!ReadSlot(hwnd, &s)) return 0;
  switch (flags) {
    // Unlike GetParent, GA_PARENT never returns an owner: a top-level window answers
    // kDesktopWindow.
    case GA_PARENT: return (s.style & WS_CHILD) ? s.parent : kDesktopWindow;
    case GA_ROOT: return TopLevelOf(hwnd);
    case GA_ROOTOWNER: {
      HWND h = TopLevelOf(hwnd);
      // The owner chain is capped at 64 steps so a cycle still ends. It stops at the first window
      // that has no owner or cannot be read.
      for (int guard = 0; guard < 64; ++guard) {
        Slot t;
        if (!ReadSlot(h, &t) || !t.owner) break;
        h = t.owner;
      }
      return h;
    }
    default: return 0;
  }
}

HWND GetWindow(HWND hwnd, UINT relation) {
  Slot s;
  if (!ReadSlot(hwnd, &s)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (relation == GW_OWNER) return (s.style & WS_CHILD) ? 0 : s.owner;
  if (relation == GW_CHILD) {
    auto k = Children(hwnd);
    return k.empty() ? 0 : k.front();
  }
  // GW_ENABLEDPOPUP always returns 0.
  if (relation == GW_ENABLEDPOPUP) return 0;
  // A child's siblings are its parent's children; a top-level window's siblings are all the
  // top-level windows.
  auto sib = Children((s.style & WS_CHILD) ? s.parent : 0);
  if (sib.empty()) return 0;
  switch (relation) {
    case GW_HWNDFIRST: return sib.front();
    case GW_HWNDLAST: return sib.back();
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
      // With siblings [A,B,C] in z-order, B gives C for NEXT and A for PREV, and C gives 0 for
      // NEXT. A window missing from the list gives 0.
      for (size_t i = 0; i < sib.size(); ++i) {
        if (sib[i] != hwnd) continue;
        if (relation == GW_HWNDNEXT) return i + 1 < sib.size() ? sib[i + 1] : 0;
        return i > 0 ? sib[i - 1] : 0;
      }
      return 0;
    }
    default: return 0;
  }
}

HWND GetTopWindow(HWND hwnd) {
  auto k = Children(hwnd);
  return k.empty() ? 0 : k.front();
}

HWND GetDesktopWindow() { return kDesktopWindow; }

// Climbs parent links only while WS_CHILD is set, at most 64 steps. Each step compares the parent
// before moving up, so a top-level `parent` is found from its direct children.
BOOL IsChild(HWND parent, HWND hwnd) {
  Slot s;
  for (int guard = 0; guard < 64 && ReadSlot(hwnd, &s) && (s.style & WS_CHILD); ++guard) {
    if (s.parent == parent) return TRUE;
    hwnd = s.parent;
  }
  return FALSE;
}

// Only child windows have an id; the 64-bit field is narrowed to int.
int GetDlgCtrlID(HWND hwnd) {
  Slot s;
  if (!ReadSlot(hwnd, &s) || !(s.style & WS_CHILD)) return 0;
  return static_cast<int>(s.id);
}

// The lock is held for the whole scan because ChildrenOf and FindSlot both need it. Only direct
// children are searched, and the first match in z-order wins.
HWND GetDlgItem(HWND dialog, int id) {
  TableLock lock;
  if (!FindSlot(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  for (HWND k : ChildrenOf(dialog)) {
    Slot* s = FindSlot(k);
    if (s && static_cast<int>(s->id) == id) return k;
  }
  return 0;
}

// The tree is collected before any callback runs, so windows created during the walk are not
// visited. IsWindow skips windows destroyed during the walk. The result is TRUE even when the
// callback stops the walk early.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lp) {
  if (!proc) return FALSE;
  std::vector<HWND> all;
  AllDescendants(parent, &all);
  for (HWND h : all)
    if (IsWindow(h) && !proc(h, lp)) break;
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lp) {
  if (!proc) return FALSE;
  TableFollowRunDir();
  for (HWND h : Children(0))
    if (IsWindow(h) && !proc(h, lp)) break;
  return TRUE;
}

// Only top-level windows are checked. The result is FALSE when none belongs to the thread.
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lp) {
  if (!proc) return FALSE;
  bool any = false;
  for (HWND h : Children(0)) {
    Slot s;
    if (!ReadSlot(h, &s) || s.tid != threadId) continue;
    any = true;
    if (!proc(h, lp)) break;
  }
  return any ? TRUE : FALSE;
}

HWND FindWindowExA(HWND parent, HWND after, LPCSTR className, LPCSTR windowName) {
  if (!parent) TableFollowRunDir();
  auto kids = Children(parent);
  size_t i = 0;
  // An `after` that is not among the children ends the search with 0 and sets no error.
  if (after) {
    while (i < kids.size() && kids[i] != after) ++i;
    if (i == kids.size()) return 0;
    ++i;
  }
  for (; i < kids.size(); ++i) {
    Slot s;
    if (!ReadSlot(kids[i], &s)) continue;
    if (!ClassMatches(s, className)) continue;
    if (windowName && !SameText(s.text, windowName)) continue;
    return kids[i];
  }
  // A search that finds nothing sets ERROR_INVALID_WINDOW_HANDLE.
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  return FindWindowExA(0, 0, className, windowName);
}

namespace {

// Returns the first child in z-order whose window rectangle holds the point. It does not descend
// into that child.
HWND ChildAt(HWND parent, POINT screen, bool skipHidden) {
  for (HWND k : Children(parent)) {
    Slot s;
    if (!ReadSlot(k, &s)) continue;
    if (skipHidden && !(s.style & WS_VISIBLE)) continue;
    RECT r;
    if (!WindowScreenRect(k, &r) || !PtInRect(&r, screen)) continue;
    return k;
  }
  return 0;
}

// The deepest visible, enabled window under the point inside scope, or 0.
// As on Windows, a window of the calling thread that answers WM_NCHITTEST
// with HTTRANSPARENT (a group box, a static without SS_NOTIFY) lets the
// point through to the siblings beneath it: the controls a group box
// frames lie under the box in z-order. A disabled child is passed over the
// same way. Windows of other threads are not asked.
HWND DeepestAt(HWND scope, POINT screen) {
  for (HWND k : Children(scope)) {
    Slot s;
    if (!ReadSlot(k, &s) || !(s.style & WS_VISIBLE) || (s.style & WS_DISABLED)) continue;
    RECT r;
    if (!WindowScreenRect(k, &r) || !PtInRect(&r, screen)) continue;
    // The recursion runs before the hit test, so a matching descendant wins over its transparent
    // parent.
    if (HWND inner = DeepestAt(k, screen)) return inner;
    // The casts keep 16 bits of each coordinate: x = -5 goes as 0xFFFB and reads back as -5 when
    // taken as signed.
    if (IsLocalOnThisThread(k) &&
        Send(k, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y))) ==
            HTTRANSPARENT)
      continue;
    return k;
  }
  return 0;
}

}  // namespace

HWND WindowFromPoint(POINT pt) {
  // The top-level window is taken as found, disabled or not: a press on a
  // window a modal dialog disabled still belongs to it.
  HWND top = ChildAt(0, pt, true);
  if (!top) return 0;
  Slot s;
  // A disabled top-level window, or one that can no longer be read, is returned as it is without
  // looking at its children.
  if (!ReadSlot(top, &s) || (s.style & WS_DISABLED)) return top;
  HWND inner = DeepestAt(top, pt);
  return inner ? inner : top;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  RECT c;
  if (!ClientScreenRect(parent, &c)) return 0;
  // `pt` is in client coordinates. With the client area at (100,50) on screen, (10,20) becomes
  // (110,70).
  POINT screen{pt.x + c.left, pt.y + c.top};
  RECT w;
  WindowScreenRect(parent, &w);
  if (!PtInRect(&w, screen)) return 0;
  // Hidden children count here. If the point lies in `parent` but in no child, `parent` itself is
  // returned.
  HWND k = ChildAt(parent, screen, false);
  return k ? k : parent;
}

// The menu bar of a window: the handle is kept in the table; the client
// area shrinks by the bar.
BOOL SetMenu(HWND hwnd, HMENU menu) {
  Slot s;
  // Child windows cannot have a menu bar.
  if (!ReadSlot(hwnd, &s) || (s.style & WS_CHILD)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  {
    TableLock lock;
    Slot* live = FindSlot(hwnd);
    if (!live) return FALSE;
    live->menu = menu;
  }
  // SWP_FRAMECHANGED runs after the lock is released, so the frame and client area are worked out
  // again around the new bar.
  SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  Slot s;
  if (!ReadSlot(hwnd, &s) || (s.style & WS_CHILD)) return 0;
  return s.menu;
}

BOOL DrawMenuBar(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  RedrawWindow(hwnd, nullptr, 0, RDW_FRAME | RDW_INVALIDATE);
  return TRUE;
}
