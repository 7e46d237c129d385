/*
 * Keeps the scroll values of each window's own horizontal and vertical bars in a process-wide
 * table guarded by one mutex, and hooks them into the window core's non-client painting, hit
 * testing, default handling and destruction. Each hook recomputes the bar rectangles from the
 * style bits, the client rect and the system bar sizes, then lays them out with the shared scroll
 * model. Values are copied out under the lock, and messages are sent only after it is released. An
 * entry is created on its first write and dropped when the window is destroyed.
 */
#include "platform/user/ctl_window_bars.h"

#include <map>
#include <mutex>

#include "platform/user/user_internal.h"

namespace ctl {
namespace {

struct Bars {
  // Indexed directly by SB_HORZ and SB_VERT, so only those two may reach it; SB_BOTH is expanded
  // before indexing.
  ScrollData bar[2];  // SB_HORZ, SB_VERT
};

std::mutex g_mutex;
std::map<HWND, Bars>& Table() {
  static auto* table = new std::map<HWND, Bars>();  // lives as long as the process
  return *table;
}

DWORD StyleBit(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

// Sets or clears the style bits; the window core recomputes the client
// area on SWP_FRAMECHANGED.
void SetBarStyle(HWND hwnd, DWORD bits, bool on) {
  DWORD style = Style(hwnd);
  DWORD wanted = on ? (style | bits) : (style & ~bits);
  // An unchanged style makes no SetWindowLongA call and no frame change.
  if (wanted == style) return;
  SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
  SetWindowPos(hwnd, 0, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void RedrawFrame(HWND hwnd) {
  // A hidden window is not redrawn; only its frame is invalidated, not its children.
  if (IsWindowVisible(hwnd)) RedrawWindow(hwnd, nullptr, 0, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

ScrollData Snapshot(HWND hwnd, int bar) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Table().find(hwnd);
  // A window that never had values reads as all zeros with both arrows enabled.
  return it == Table().end() ? ScrollData{} : it->second.bar[bar];
}

// Rectangles of the bars relative to the window's top-left corner
// (windowRect in screen coordinates).
struct BarRects {
  RECT horz{}, vert{}, corner{};
  bool hasHorz = false, hasVert = false;
};
// The bars sit just outside the client area: the vertical one to its right, the horizontal one
// below, with the corner square where they meet. Client origin (110, 230) in a window at (100,
// 200), client 300 by 200 and SM_CXVSCROLL 16 give vert {310, 30, 326, 230}.
BarRects RectsOf(HWND hwnd, const RECT& windowRect) {
  BarRects r;
  DWORD style = Style(hwnd);
  r.hasHorz = (style & WS_HSCROLL) != 0;
  r.hasVert = (style & WS_VSCROLL) != 0;
  if (!r.hasHorz && !r.hasVert) return r;
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  RECT client{};
  GetClientRect(hwnd, &client);
  int x = origin.x - windowRect.left, y = origin.y - windowRect.top;
  int w = client.right, h = client.bottom;
  int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  r.vert = {x + w, y, x + w + cx, y + h};
  r.horz = {x, y + h, x + w, y + h + cy};
  r.corner = {x + w, y + h, x + w + cx, y + h + cy};
  return r;
}

// The DC's origin is the window's top-left corner.
void PaintBars(HWND hwnd, HDC hdc, const RECT&) {
  // The update rect is ignored and both bars are repainted whole; the window rect converts the
  // client origin into the DC's coordinates.
  RECT screen{};
  if (!GetWindowRect(hwnd, &screen)) return;
  BarRects r = RectsOf(hwnd, screen);
  bool enabled = IsWindowEnabled(hwnd) != 0;
  // Each bar is painted from a snapshot, so no lock is held during GDI calls.
  if (r.hasVert) PaintScrollBar(hdc, r.vert, true, Snapshot(hwnd, SB_VERT), enabled);
  if (r.hasHorz) PaintScrollBar(hdc, r.horz, false, Snapshot(hwnd, SB_HORZ), enabled);
  if (r.hasVert && r.hasHorz) FillRect(hdc, &r.corner, GetSysColorBrush(COLOR_BTNFACE));
}

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool HitBars(HWND hwnd, POINT screenPt, int* hit) {
  RECT wr{};
  if (!GetWindowRect(hwnd, &wr)) return false;
  BarRects r = RectsOf(hwnd, wr);
  POINT p{screenPt.x - wr.left, screenPt.y - wr.top};
  // The vertical bar is tested first; the corner matches neither bar and answers false.
  if (r.hasVert && Inside(r.vert, p)) {
    *hit = HTVSCROLL;
    return true;
  }
  if (r.hasHorz && Inside(r.horz, p)) {
    *hit = HTHSCROLL;
    return true;
  }
  return false;
}

// Follows the thumb until the button comes up, as Windows' own tracking loop
// does: SB_THUMBTRACK on moves, SB_THUMBPOSITION and SB_ENDSCROLL at the end.
void TrackThumb(HWND hwnd, int bar, UINT scrollMsg, int grab, const RECT& barRect) {
  // The loop reads messages itself: anything but a mouse move or left button-up is dispatched as
  // usual, and the drag ends if that loses capture. A WM_QUIT is posted again so the outer loop
  // still sees it, while a GetMessageA error simply ends the loop.
  SetCapture(hwnd);
  for (;;) {
    MSG m{};
    BOOL got = GetMessageA(&m, 0, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    bool move = m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE;
    bool up = m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP;
    if (!move && !up) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
      if (GetCapture() != hwnd) break;
      continue;
    }
    POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
    // Client-area mouse messages carry m.hwnd's client coordinates and non-client ones carry
    // screen coordinates; both end up as screen points.
    if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) ClientToScreen(m.hwnd, &p);
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    bool vertical = bar == SB_VERT;
    int along = vertical ? p.y - wr.top - barRect.top : p.x - wr.left - barRect.left;
    // Fresh values are read on every move, so a SetScrollInfo made by the handler during the drag
    // shapes the next layout.
    ScrollData data = Snapshot(hwnd, bar);
    int thickness = vertical ? barRect.right - barRect.left : barRect.bottom - barRect.top;
    int length = vertical ? barRect.bottom - barRect.top : barRect.right - barRect.left;
    int pos = PosFromThumb(data, Layout(data, length, thickness), along - grab);
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      // Only trackPos is written back, so SIF_TRACKPOS reads see the drag while pos waits for the
      // handler to set it.
      Table()[hwnd].bar[bar].trackPos = pos;
    }
    // lParam 0 marks a window bar rather than a SCROLLBAR control; the position rides in the high
    // word, cut to 16 bits.
    SendMessageA(hwnd, scrollMsg, MAKEWPARAM(up ? SB_THUMBPOSITION : SB_THUMBTRACK, static_cast<WORD>(pos)), 0);
    if (up) break;
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  // SB_ENDSCROLL is also sent when the loop ended on WM_QUIT or lost capture.
  SendMessageA(hwnd, scrollMsg, SB_ENDSCROLL, 0);
}

bool ClickBars(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  // Only a left press on a bar is taken. Once taken, the result is 0 and true comes back even when
  // the press does nothing, so the default handling never sees it.
  if (msg != WM_NCLBUTTONDOWN || (wp != HTVSCROLL && wp != HTHSCROLL)) return false;
  *result = 0;
  int bar = wp == HTVSCROLL ? SB_VERT : SB_HORZ;
  UINT scrollMsg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  RECT wr{};
  if (!GetWindowRect(hwnd, &wr) || !IsWindowEnabled(hwnd)) return true;
  BarRects r = RectsOf(hwnd, wr);
  const RECT& barRect = bar == SB_VERT ? r.vert : r.horz;
  bool vertical = bar == SB_VERT;
  int length = vertical ? barRect.bottom - barRect.top : barRect.right - barRect.left;
  int thickness = vertical ? barRect.right - barRect.left : barRect.bottom - barRect.top;
  // For WM_NCLBUTTONDOWN lp holds screen coordinates, turned here into a distance from the bar's
  // start.
  int along = vertical ? GET_Y_LPARAM(lp) - wr.top - barRect.top : GET_X_LPARAM(lp) - wr.left - barRect.left;
  ScrollData data = Snapshot(hwnd, bar);
  if (data.Useless()) return true;
  ScrollGeometry g = Layout(data, length, thickness);
  ScrollPart part = HitPart(g, along);
  if (part == ScrollPart::None) return true;
  if (part == ScrollPart::ArrowBack && (data.disabledArrows & ESB_DISABLE_UP)) return true;
  if (part == ScrollPart::ArrowForward && (data.disabledArrows & ESB_DISABLE_DOWN)) return true;
  if (part == ScrollPart::Thumb) {
    TrackThumb(hwnd, bar, scrollMsg, along - g.thumbStart, barRect);
    return true;
  }
  // An arrow or page press sends one code followed at once by SB_ENDSCROLL, with no repeat.
  SendMessageA(hwnd, scrollMsg, ScrollCodeFor(part), 0);
  SendMessageA(hwnd, scrollMsg, SB_ENDSCROLL, 0);
  return true;
}

void DropBars(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Table().erase(hwnd);
}

}  // namespace

int WindowBarSet(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw) {
  ScrollData data;
  int pos;
  {
    // Values are stored and copied under the lock; the style change and redraw happen after it is
    // released, since SetWindowPos sends messages to the window.
    std::lock_guard<std::mutex> lock(g_mutex);
    ScrollData& stored = Table()[hwnd].bar[bar];
    pos = stored.Set(info);
    data = stored;
  }
  // Visibility is recomputed only on a range or page change: the bar shows when there is something
  // to scroll or SIF_DISABLENOSCROLL is given, and hides otherwise. A position-only set never
  // shows or hides it.
  if (info.fMask & (SIF_RANGE | SIF_PAGE)) {
    bool needed = !data.Useless();
    if (needed || (info.fMask & SIF_DISABLENOSCROLL)) {
      SetBarStyle(hwnd, StyleBit(bar), true);
    } else {
      SetBarStyle(hwnd, StyleBit(bar), false);
    }
  }
  if (redraw) RedrawFrame(hwnd);
  return pos;
}

bool WindowBarGet(HWND hwnd, int bar, SCROLLINFO* info) {
  // This always succeeds; a window with no entry reads zeros.
  ScrollData data = Snapshot(hwnd, bar);
  data.Get(info);
  return true;
}

void WindowBarShow(HWND hwnd, int bar, bool show) {
  // Only the style bits change; the stored values stay, so a bar shown again keeps its range and
  // position.
  DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : StyleBit(bar);
  SetBarStyle(hwnd, bits, show);
}

bool WindowBarEnable(HWND hwnd, int bar, UINT arrows) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // SB_BOTH writes the same mask to both bars; a missing entry is created.
    Bars& bars = Table()[hwnd];
    if (bar == SB_BOTH || bar == SB_HORZ) bars.bar[SB_HORZ].disabledArrows = arrows;
    if (bar == SB_BOTH || bar == SB_VERT) bars.bar[SB_VERT].disabledArrows = arrows;
  }
  RedrawFrame(hwnd);
  return true;
}

}  // namespace ctl

namespace user {

void RegisterScrollBarParts() {
  static std::once_flag once;
  // call_once adds each hook only once, however often this is called.
  std::call_once(once, [] {
    AddNonClientPainter(&ctl::PaintBars);
    AddNonClientHitTester(&ctl::HitBars);
    AddDefProcExtension(&ctl::ClickBars);
    AddDestroyListener(&ctl::DropBars);
  });
}

}  // namespace user
