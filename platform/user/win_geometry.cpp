// Window and client rectangles: non-client insets from the style, and
// coordinates between windows and the screen (from the shared table, so
// they answer for any process's window).
#include <algorithm>

#include <cstring>

#include "platform/kernel/errors.h"
#include "platform/user/win_core.h"
#include "platform/user/window.h"

namespace win {
namespace {

// A thick frame counts unless the style has WS_DLGFRAME without WS_BORDER.
bool HasThickFrame(DWORD style) {
  return (style & WS_THICKFRAME) && (style & (WS_DLGFRAME | WS_BORDER)) != WS_DLGFRAME;
}
// A dialog frame comes from the extended modal-frame bit, or from WS_DLGFRAME without
// WS_THICKFRAME.
bool HasDlgFrame(DWORD style, DWORD ex) {
  return (ex & WS_EX_DLGMODALFRAME) || ((style & WS_DLGFRAME) && !(style & WS_THICKFRAME));
}
// A thin border comes from WS_BORDER, or from any window that is neither child nor popup.
bool HasThinFrame(DWORD style) { return (style & WS_BORDER) || !(style & (WS_CHILD | WS_POPUP)); }

// Offsets of a slot's window rect to the screen: the sum of the parents'
// client origins; on the way, the top-level window (when asked).
bool ParentOrigin(const Slot* s, POINT* out, const Slot** top = nullptr) {
  // Walks up only while the current window is a child. Each parent adds its window position plus
  // its client offset, because a child's rect is relative to its parent's client area. A missing
  // parent, or more than 64 steps, fails the walk.
  POINT o{0, 0};
  uint32_t parent = (s->style & WS_CHILD) ? s->parent : 0;
  int guard = 0;
  while (parent) {
    Slot* p = FindSlot(parent);
    if (!p || ++guard > 64) return false;
    o.x += p->rect.left + p->client.left;
    o.y += p->rect.top + p->client.top;
    parent = (p->style & WS_CHILD) ? p->parent : 0;
    s = p;
  }
  *out = o;
  // The last slot visited: the first non-child ancestor, or s itself.
  if (top) *top = s;
  return true;
}

}  // namespace

// Example: thick frame, caption, menu and vertical scroll bar give left 4, top 4 + CaptionHeight +
// 19, right 20, bottom 4.
RECT NonClientInsets(DWORD style, DWORD ex, bool menu) {
  int b = 0;
  if (HasThickFrame(style)) b = 4;
  else if (HasDlgFrame(style, ex)) b = 3;
  else if (HasThinFrame(style)) b = 1;
  if (ex & WS_EX_STATICEDGE) b += 1;
  RECT r{b, b, b, b};
  if ((style & WS_CAPTION) == WS_CAPTION) r.top += CaptionHeight(ex);
  // The 19-pixel menu band applies only to non-child windows.
  if (menu && !(style & WS_CHILD)) r.top += 19;
  if (ex & WS_EX_CLIENTEDGE) {
    r.left += 2;
    r.top += 2;
    r.right += 2;
    r.bottom += 2;
  }
  if (style & WS_VSCROLL) r.right += 16;
  if (style & WS_HSCROLL) r.bottom += 16;
  return r;
}

RECT ClientFor(DWORD style, DWORD ex, bool menu, int width, int height) {
  RECT in = NonClientInsets(style, ex, menu);
  RECT c{in.left, in.top, width - in.right, height - in.bottom};
  // Insets wider than the window collapse the client rect to zero width or height, so it never
  // inverts.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

void ApplyDefaultClient(Slot* s) {
  // A minimised window is its caption alone, as on Windows: no client area,
  // so nothing of the client or the children shows under the caption.
  if (s->style & WS_MINIMIZE) {
    s->client = RECT{0, 0, 0, 0};
    return;
  }
  s->client = ClientFor(s->style, s->exStyle, s->menu != 0, s->rect.right - s->rect.left,
                        s->rect.bottom - s->rect.top);
}

// Asks the window through WM_NCCALCSIZE. Without pos it uses the single-rect form; with pos it
// uses the three-rect form, where the old client rect is moved by the old window origin into the
// same coordinates as the old window rect.
void AskClientArea(HWND h, WINDOWPOS* pos, const RECT* oldRect, const RECT* oldClient) {
  Slot s;
  if (!ReadSlot(h, &s)) return;
  RECT r = s.rect;
  if (!pos) {
    Send(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
  } else {
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = s.rect;
    p.rgrc[1] = *oldRect;
    p.rgrc[2] = *oldClient;
    OffsetRect(&p.rgrc[2], oldRect->left, oldRect->top);
    p.lppos = pos;
    Send(h, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    r = p.rgrc[0];
  }
  // Kept inside the window, whatever the answer.
  int width = s.rect.right - s.rect.left, height = s.rect.bottom - s.rect.top;
  // The answer is converted to window-relative coordinates and clamped into the window with right
  // >= left and bottom >= top. Example: a 100-wide window whose answer ends at 120 gets right 100.
  RECT c{r.left - s.rect.left, r.top - s.rect.top, r.right - s.rect.left, r.bottom - s.rect.top};
  c.left = std::clamp<LONG>(c.left, 0, width);
  c.top = std::clamp<LONG>(c.top, 0, height);
  c.right = std::clamp<LONG>(c.right, c.left, width);
  c.bottom = std::clamp<LONG>(c.bottom, c.top, height);
  if (s.style & WS_MINIMIZE) c = RECT{0, 0, 0, 0};
  TableLock lock;
  Slot* live = FindSlot(h);
  // The answer was computed from a copy, so it is stored only if the window's rect did not change
  // while the message was handled.
  if (live && EqualRect(&live->rect, &s.rect)) live->client = c;
}

bool WindowScreenRect(HWND hwnd, RECT* out) {
  if (hwnd == kDesktopWindow) {
    *out = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return true;
  }
  TableLock lock;
  Slot* s = FindSlot(hwnd);
  POINT o;
  if (!s || !ParentOrigin(s, &o)) return false;
  *out = s->rect;
  OffsetRect(out, o.x, o.y);
  return true;
}

// Copies the slot, its top-level handle and its screen client rect under one lock, so all three
// agree.
bool ReadSlotOnScreen(HWND hwnd, Slot* out, RECT* clientScreen, HWND* top) {
  TableLock lock;
  Slot* s = FindSlot(hwnd);
  POINT o;
  const Slot* root = nullptr;
  if (!s || !ParentOrigin(s, &o, &root)) return false;
  std::memcpy(out, s, sizeof(Slot));
  *top = HandleOf(root);
  *clientScreen = s->client;
  OffsetRect(clientScreen, o.x + s->rect.left, o.y + s->rect.top);
  return true;
}

bool ClientScreenRect(HWND hwnd, RECT* out) {
  if (hwnd == kDesktopWindow) return WindowScreenRect(hwnd, out);
  TableLock lock;
  Slot* s = FindSlot(hwnd);
  POINT o;
  if (!s || !ParentOrigin(s, &o)) return false;
  *out = s->client;
  OffsetRect(out, o.x + s->rect.left, o.y + s->rect.top);
  return true;
}

HWND TopLevelOf(HWND hwnd) {
  TableLock lock;
  Slot* s = FindSlot(hwnd);
  int guard = 0;
  // Follows parents only through child-style windows. A missing parent stops the walk at the last
  // slot found, and an unknown hwnd gives 0.
  while (s && (s->style & WS_CHILD) && s->parent && ++guard < 64) {
    Slot* p = FindSlot(s->parent);
    if (!p) break;
    s = p;
  }
  return s ? HandleOf(s) : 0;
}

}  // namespace win

using namespace win;

BOOL GetWindowRect(HWND hwnd, RECT* out) {
  RECT r;
  if (!out || !WindowScreenRect(hwnd, &r)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *out = r;
  return TRUE;
}

// The result always has origin 0,0 and the client area's size.
BOOL GetClientRect(HWND hwnd, RECT* out) {
  RECT r;
  if (!out || !ClientScreenRect(hwnd, &r)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *out = RECT{0, 0, r.right - r.left, r.bottom - r.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  RECT r;
  if (!pt || !ClientScreenRect(hwnd, &r)) return FALSE;
  pt->x += r.left;
  pt->y += r.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  RECT r;
  if (!pt || !ClientScreenRect(hwnd, &r)) return FALSE;
  pt->x -= r.left;
  pt->y -= r.top;
  return TRUE;
}

// Shifts points by the difference of the two client origins, and a null handle stands for screen
// coordinates. Example: from at (100,50) and to at (30,20) give dx 70, dy 30.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  RECT a{0, 0, 0, 0}, b{0, 0, 0, 0};
  if (from && !ClientScreenRect(from, &a)) return 0;
  if (to && !ClientScreenRect(to, &b)) return 0;
  int dx = a.left - b.left, dy = a.top - b.top;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Errors are cleared on success, so a caller can tell a zero offset from a failure; failures
  // return 0 without clearing them.
  SetLastError(0);
  return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

// Grows rect by the same insets a window of this style gets, so the given rect becomes the client
// area.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  // Scroll bars are not part of the adjustment, as on Windows.
  RECT in = NonClientInsets(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, menu != FALSE);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}
