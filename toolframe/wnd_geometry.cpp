/*
 * Reads and changes window geometry through calls to the window layer. A window counts as a child
 * only when it has both WS_CHILD and a parent, and that decides the area it is placed in: the
 * parent's client rectangle or the desktop work area. Wnd_MoveInArea chains these steps: it finds
 * the area, reads the normal placement through Wnd_GetPosSize, applies the requested position and
 * size, then clamps before a single SetWindowPos.
 */
#include "toolframe/wnd_geometry.h"

#include "platform/user/window.h"

bool Wnd_IsChildWindow(HWND hwnd) {
  // A window with the WS_CHILD style but no parent is treated as top-level.
  return (static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & WS_CHILD) != 0 && GetParent(hwnd) != 0;
}

bool Wnd_PlacementArea(HWND hwnd, RECT* out_area) {
  if (Wnd_IsChildWindow(hwnd)) return GetClientRect(GetParent(hwnd), out_area) != 0;
  return SystemParametersInfoA(SPI_GETWORKAREA, 0, out_area, 0) != 0;
}

int Wnd_GetClientSize(HWND hwnd, SIZE* out_size) {
  RECT rc{};
  if (!GetClientRect(hwnd, &rc)) return -9760;
  // This check comes after the rectangle is read, so a missing window gives -9760 rather than
  // -9761.
  if (IsIconic(hwnd)) return -9761;
  if (out_size) *out_size = SIZE{rc.right - rc.left, rc.bottom - rc.top};
  return 0;
}

int Wnd_GetPosSize(HWND hwnd, POINT* out_pos, SIZE* out_size) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (!GetWindowPlacement(hwnd, &wp)) return -9354;
  // rcNormalPosition is the restored rectangle, which is kept while the window is minimised or
  // maximised.
  POINT pos{wp.rcNormalPosition.left, wp.rcNormalPosition.top};
  if (!Wnd_IsChildWindow(hwnd)) {
    // The normal placement of a top-level window is measured from the work
    // area's origin.
    RECT work{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return -9290;
    pos.x += work.left;
    pos.y += work.top;
  }
  if (out_pos) *out_pos = pos;
  if (out_size)
    *out_size = SIZE{wp.rcNormalPosition.right - wp.rcNormalPosition.left,
                     wp.rcNormalPosition.bottom - wp.rcNormalPosition.top};
  return 0;
}

int Wnd_GetClientOrigin(HWND hwnd, POINT* out_point) {
  POINT pt{0, 0};
  if (!IsWindow(hwnd) || !ClientToScreen(hwnd, &pt)) return -9764;
  if (out_point) *out_point = pt;
  return 0;
}

int Wnd_MoveInArea(HWND hwnd, const POINT* pos, const SIZE* size) {
  if (!IsWindow(hwnd)) return -9292;
  RECT area{};
  if (!Wnd_PlacementArea(hwnd, &area)) return -9346;
  POINT p{};
  SIZE s{};
  // A failure to read the placement is also reported as -9292.
  if (Wnd_GetPosSize(hwnd, &p, &s) != 0) return -9292;
  if (pos) p = *pos;
  if (size) s = *size;
  const int area_w = area.right - area.left;
  const int area_h = area.bottom - area.top;
  // The size is cut first so that the shifts below can always fit the window. In an area from 100
  // to 1100, a 300-wide window at x 1000 moves to 800, and one at x 20 is clamped to 100.
  if (s.cx > area_w) s.cx = area_w;
  if (s.cy > area_h) s.cy = area_h;
  if (p.x + s.cx > area.right) p.x = area.right - s.cx;
  if (p.y + s.cy > area.bottom) p.y = area.bottom - s.cy;
  if (p.x < area.left) p.x = area.left;
  if (p.y < area.top) p.y = area.top;
  if (!SetWindowPos(hwnd, HWND_TOP, p.x, p.y, s.cx, s.cy, SWP_NOZORDER | SWP_NOACTIVATE)) return -9292;
  return 0;
}

int Wnd_SetClientSize(HWND hwnd, SIZE size) {
  RECT window{}, client{};
  if (!GetWindowRect(hwnd, &window) || !GetClientRect(hwnd, &client)) return -9760;
  if (IsIconic(hwnd)) return -9763;
  // The frame is the difference between the window size and the client size: a 300-wide window
  // with a 290-wide client has a 10-pixel frame, so a client width of 250 asks for an outer width
  // of 260.
  const int frame_w = (window.right - window.left) - (client.right - client.left);
  const int frame_h = (window.bottom - window.top) - (client.bottom - client.top);
  // SWP_NOMOVE keeps the position, so only the outer size changes.
  if (!SetWindowPos(hwnd, HWND_TOP, 0, 0, size.cx + frame_w, size.cy + frame_h,
                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
    return -9763;
  return 0;
}
