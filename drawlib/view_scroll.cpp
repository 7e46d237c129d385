/*
 * Turns scroll-bar messages into position changes and keeps a bitmap's offset in step with its
 * bars. Scroll_HandleMessage chains the steps: Scroll_Delta turns the message code into a signed
 * change, Scroll_Apply clamps it into the range and sets the position, and Scroll_Window moves the
 * client pixels the opposite way. Scroll_SetRange makes the page equal to the client extent, and
 * Scroll_Layout later reads that range back to choose a position and the bitmap's offset.
 */
#include "drawlib/view_scroll.h"

#include <algorithm>

#include "platform/user/controls.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

namespace {

bool goodBar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

int barOf(UINT message) {
  if (message == WM_HSCROLL) return SB_HORZ;
  if (message == WM_VSCROLL) return SB_VERT;
  return -1;
}

SCROLLINFO scrollInfo(HWND window, int bar) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  // A failed read yields all zeros, so callers see an empty range at position 0 instead of stale
  // fields.
  if (!GetScrollInfo(window, bar, &info)) info = SCROLLINFO{};
  return info;
}

int clientExtent(HWND window, int bar) {
  RECT client{};
  GetClientRect(window, &client);
  return bar == SB_HORZ ? client.right - client.left : client.bottom - client.top;
}

// Only the position: a page or range change would bring back a bar that
// its window keeps hidden.
void setPos(HWND window, int bar, int pos) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  info.nPos = pos;
  SetScrollInfo(window, bar, &info, TRUE);
}

}  // namespace

int Scroll_GetPos(HWND window, int bar) { return GetScrollPos(window, bar); }

int Scroll_Delta(HWND window, UINT message, WPARAM code) {
  const int bar = barOf(message);
  if (bar < 0) return 0;
  const SCROLLINFO info = scrollInfo(window, bar);
  switch (LOWORD(code)) {
    case SB_LINEUP:
      return -1;
    case SB_LINEDOWN:
      return 1;
    case SB_PAGEUP:
      return -static_cast<int>(info.nPage);
    case SB_PAGEDOWN:
      return static_cast<int>(info.nPage);
    case SB_THUMBTRACK:
      // HIWORD carries only 16 bits, so the tracked position is 0..65535. Example: at position 30,
      // a thumb at 50 gives +20.
      return static_cast<int>(HIWORD(code)) - info.nPos;
    default:
      return 0;
  }
}

int Scroll_Apply(HWND window, int delta, int bar) {
  if (!goodBar(bar)) return 0;
  const SCROLLINFO info = scrollInfo(window, bar);
  // The last position shows the range's end at the page's end.
  const int last = std::max(info.nMin, info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0));
  const long wanted = static_cast<long>(info.nPos) + delta;
  // Example: position 650 with delta +100 and last 700 clamps to 700.
  const int pos = static_cast<int>(std::clamp<long>(wanted, info.nMin, last));
  if (pos != info.nPos) SetScrollPos(window, bar, pos, TRUE);
  // The returned change is what was actually moved (50 in that example), not what was asked.
  return pos - info.nPos;
}

int Scroll_HandleMessage(HWND window, UINT message, WPARAM code, int scroll_content) {
  const int bar = barOf(message);
  if (bar < 0) return 0;
  const int change = Scroll_Apply(window, Scroll_Delta(window, message, code), bar);
  // Content moves against the bar: a bar change of +50 shifts the client pixels by -50.
  if (scroll_content && change != 0) Scroll_Window(window, bar, -change, SW_INVALIDATE);
  return change;
}

int Scroll_Window(HWND window, int bar, int distance, UINT flags) {
  if (!goodBar(bar)) return -1;
  const int dx = bar == SB_HORZ ? distance : 0;
  const int dy = bar == SB_VERT ? distance : 0;
  ScrollWindowEx(window, dx, dy, nullptr, nullptr, 0, nullptr, flags);
  return 0;
}

int Scroll_SetRange(HWND window, int bar, int size) {
  if (!goodBar(bar)) return -9358;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMin = 0;
  // Size 0 gives nMax -1, an empty range that Scroll_GetRange reports as 0.
  info.nMax = size - 1;
  info.nPage = static_cast<UINT>(std::max(clientExtent(window, bar), 0));
  SetScrollInfo(window, bar, &info, TRUE);
  return 0;
}

int Scroll_GetRange(HWND window, int bar) {
  if (!goodBar(bar)) return 0;
  int low = 0;
  int high = -1;
  if (!GetScrollRange(window, bar, &low, &high)) return 0;
  // Example: range 0..999 gives 1000. A failed read also gives 0, because high starts at low - 1.
  return high - low + 1;
}

int Scroll_Layout(HWND window, int bar, int* offset) {
  if (!offset) return -9359;
  if (!goodBar(bar)) return -9361;
  const int range = Scroll_GetRange(window, bar);
  if (range <= 0) return -9360;
  const int client = clientExtent(window, bar);
  if (client < range) {
    // Example: range 1000, client 400 and offset -700 clamp the position to 600, making the offset
    // -600 so the bitmap's end meets the client's end.
    const int pos = std::clamp(-*offset, 0, range - client);
    setPos(window, bar, pos);
    *offset = -pos;
  } else {
    // Example: client 500 and range 300 give offset 100, an equal 100-pixel margin on both sides.
    setPos(window, bar, 0);
    *offset = (client - range) / 2;
  }
  return 0;
}
