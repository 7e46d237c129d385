/*
 * Computes a window's new top-left corner from a keypad place inside an area and moves it there
 * with SetWindowPos, never resizing it. The area is a reference window, the parent's client area
 * or the work area. Wnd_PlaceInArea does the work, and two entry points simply forward to it, one
 * after translating a position code through a table. Wnd_PlaceOnWorkArea stands apart: it reads
 * the system work area, knows five places of its own, and resets an off-area coordinate to 0
 * instead of clamping it.
 */
#include "toolframe/wnd_place.h"

#include "platform/user/window.h"
#include "toolframe/wnd_geometry.h"

namespace {

// The area as screen coordinates of the reference window, converted into
// the coordinates the window is positioned in (its parent's client area for
// a child).
bool ReferenceArea(HWND hwnd, HWND reference, int use_client, RECT* out) {
  RECT rc{};
  if (use_client) {
    if (!GetClientRect(reference, &rc)) return false;
    // With a count of two, MapWindowPoints converts both corners of the client rectangle to screen
    // coordinates, so both branches hand on screen coordinates.
    MapWindowPoints(reference, 0, reinterpret_cast<POINT*>(&rc), 2);
  } else if (!GetWindowRect(reference, &rc)) {
    return false;
  }
  // A child is positioned in its parent's client coordinates, so the screen rectangle is brought
  // into them; a top-level window keeps screen coordinates.
  if (Wnd_IsChildWindow(hwnd)) MapWindowPoints(0, GetParent(hwnd), reinterpret_cast<POINT*>(&rc), 2);
  *out = rc;
  return true;
}

// The far edge is checked first and the near edge last, so a window larger than the area ends on
// the low edge. Example: pos 90, extent 30, range 0..100 gives 70; with extent 150 it gives -50,
// then 0.
int Clamp(int pos, int extent, int low, int high) {
  if (pos + extent > high) pos = high - extent;
  if (pos < low) pos = low;
  return pos;
}

}  // namespace

int Wnd_PlaceInArea(HWND hwnd, HWND reference, int use_reference_client, int place, int dx, int dy) {
  if (!hwnd || !IsWindow(hwnd)) return -9293;
  if (place < 1 || place > 9) return -9762;
  RECT area{};
  bool have_area = reference ? ReferenceArea(hwnd, reference, use_reference_client, &area)
                             : Wnd_PlacementArea(hwnd, &area);
  if (!have_area) return -9294;
  RECT rc{};
  if (!GetWindowRect(hwnd, &rc)) return -9293;
  const int w = rc.right - rc.left;
  const int h = rc.bottom - rc.top;
  // Example: place 7 gives column 0, row 2, the top-left corner; place 5 gives column 1, row 1,
  // centred both ways.
  const int column = (place - 1) % 3;  // 0 left, 1 centre, 2 right
  const int row = (place - 1) / 3;     // 0 bottom, 1 middle, 2 top
  int x = column == 0 ? area.left : column == 1 ? area.left + (area.right - area.left - w) / 2 : area.right - w;
  int y = row == 2 ? area.top : row == 1 ? area.top + (area.bottom - area.top - h) / 2 : area.bottom - h;
  x = Clamp(x + dx, w, area.left, area.right);
  y = Clamp(y + dy, h, area.top, area.bottom);
  SetWindowPos(hwnd, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

int Wnd_PlaceInWorkArea(HWND hwnd, HWND reference, int use_reference_client, int place, int dx,
                        int dy) {
  return Wnd_PlaceInArea(hwnd, reference, use_reference_client, place, dx, dy);
}

int Wnd_PlaceOfPosCode(int code) {
  static constexpr int kPlaceOfCode[10] = {0, 5, 7, 9, 1, 3, 4, 6, 8, 2};
  return (code >= 1 && code <= 9) ? kPlaceOfCode[code] : 0;
}

int Wnd_PlaceAtPosCode(HWND hwnd, int code) {
  return Wnd_PlaceInArea(hwnd, 0, 0, Wnd_PlaceOfPosCode(code), 0, 0);
}

int Wnd_PlaceOnWorkArea(HWND hwnd, int place) {
  if (!hwnd || !IsWindow(hwnd)) return -9293;
  RECT work{};
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return -9294;
  RECT rc{};
  if (!GetWindowRect(hwnd, &rc)) return -9293;
  const int w = rc.right - rc.left;
  const int h = rc.bottom - rc.top;
  int x = 0, y = 0;
  switch (place) {
    case 0: x = work.left + (work.right - work.left - w) / 2; y = work.top + (work.bottom - work.top - h) / 2; break;
    case 1: x = work.left; y = work.bottom - h; break;
    case 2: x = work.right - w; y = work.bottom - h; break;
    case 3: x = work.right - w; y = work.top; break;
    case 4: x = work.left; y = work.top; break;
    default: break;
  }
  if (x < work.left || x > work.right) x = 0;
  if (y < work.top || y > work.bottom) y = 0;
  SetWindowPos(hwnd, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}
