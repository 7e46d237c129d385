/*
 * Places a window at the mouse cursor by a keypad place 1..9, inside its parent's client area or
 * inside the screen work area, and sets or clears a button's bitmap picture. Position codes are
 * first turned into places by Wnd_PlaceOfPosCode.
 */
#include "tools/controls/wnd_place_cursor.h"

#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "toolframe/wnd_geometry.h"
#include "toolframe/wnd_place.h"

int Wnd_PlaceAtCursor(HWND hwnd, int place) {
  if (!hwnd || !IsWindow(hwnd)) return -9297;
  const bool child = Wnd_IsChildWindow(hwnd);
  RECT area{};
  // A child is kept inside its parent's client rectangle, starting at 0,0; any other window is
  // kept inside the work area.
  if (child) {
    SIZE client{};
    if (int rc = Wnd_GetClientSize(GetParent(hwnd), &client); rc != 0) return rc;
    area = RECT{0, 0, client.cx, client.cy};
  } else if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
    return -9296;
  }
  SIZE size{};
  if (int rc = Wnd_GetPosSize(hwnd, nullptr, &size); rc != 0) return rc;
  POINT cursor{};
  if (!GetCursorPos(&cursor)) return -9298;
  // A child is positioned in its parent's client coordinates.
  if (child && !ScreenToClient(GetParent(hwnd), &cursor)) return -9298;
  // The place is checked only after the window, area, size and cursor have been read, so their
  // errors come first.
  if (place < 1 || place > 9) return -9722;

  const int w = size.cx, h = size.cy;
  const int column = (place - 1) % 3;  // 0: window left of the cursor, 1 centred, 2 right
  const int row = (place - 1) / 3;     // 0: below the cursor, 1 centred, 2 above
  POINT pos{column == 0 ? cursor.x - w : column == 1 ? cursor.x - w / 2 : cursor.x,
            row == 0 ? cursor.y : row == 1 ? cursor.y - h / 2 : cursor.y - h};
  // Right and bottom are clamped first, then left and top, so a window larger than the area ends
  // at the left or top edge: 200 wide in an area 150 wide gives x = -50, then 0.
  if (pos.x + w > area.right) pos.x = area.right - w;
  if (pos.y + h > area.bottom) pos.y = area.bottom - h;
  if (pos.x < area.left) pos.x = area.left;
  if (pos.y < area.top) pos.y = area.top;
  return Wnd_MoveInArea(hwnd, &pos, nullptr);
}

void Wnd_PlaceAtCursorCode(HWND hwnd, int code) { Wnd_PlaceAtCursor(hwnd, Wnd_PlaceOfPosCode(code)); }

int VekPaper_SetCornerPos(HWND hwnd, int code) { return Wnd_PlaceAtCursor(hwnd, Wnd_PlaceOfPosCode(code)); }

int Ctl_SetButtonBitmap(HWND button, HBITMAP picture) {
  if (!button) return 0;
  const DWORD style = static_cast<DWORD>(GetWindowLongA(button, GWL_STYLE));
  if (picture) {
    SetWindowLongA(button, GWL_STYLE, static_cast<LONG>(style | BS_BITMAP));
    SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, static_cast<LPARAM>(picture));
  } else {
    SetWindowLongA(button, GWL_STYLE, static_cast<LONG>(style & ~static_cast<DWORD>(BS_BITMAP)));
    // The redraw shows the style change at once.
    RedrawWindow(button, nullptr, 0, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  return 0;
}
