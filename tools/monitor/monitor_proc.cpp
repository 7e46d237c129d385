// The monitor's window procedure, in front of the scrolling view's: status
// bar, painting below it, mouse, zoom rectangles, dropped drawings and the
// menu commands.
#include <algorithm>
#include <cstdio>

#include "drawlib/view_window.h"
#include "drawlib/win_menus.h"
#include "platform/user/commctrl.h"
#include "platform/user/controls.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/resources.h"
#include "platform/user/shell.h"
#include "platform/user/window.h"
#include "tools/monitor/monitor_object.h"

namespace {

// With a client 800 wide, the first part ends at 600 and the coordinate part runs to the edge.
constexpr int kCoordinatePartWidth = 200;

// Null when the window has no view state or its data is not a live monitor.
VekMonitor* monitorOf(HWND window) {
  ViewWindowState* state = ViewWindow_GetState(window);
  return state ? Mon_Checked(static_cast<VekMonitor*>(state->data)) : nullptr;
}

// The WM_SIZE lets the status bar refit itself first. The first part's end is clamped to 0 for
// clients narrower than the coordinate part. Part 1 is where showStatusCoordinates writes.
void layoutStatusBar(VekMonitor* m) {
  if (!m->status) return;
  SendMessageA(m->status, WM_SIZE, 0, 0);
  RECT client{};
  GetClientRect(m->view, &client);
  int parts[2] = {std::max(0, static_cast<int>(client.right) - kCoordinatePartWidth), -1};
  SendMessageA(m->status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
}

// Copies the whole bitmap to the place Mon_PlaceBitmap chose. Nothing is drawn without a bitmap.
void paint(VekMonitor* m, HDC target) {
  HDC source = 0;
  HBITMAP bitmap = 0;
  if (ViewWindow_GetBitmap(m->view, &source, &bitmap) != 0 || !source || !bitmap) return;
  BITMAP info{};
  if (!GetObjectA(bitmap, sizeof info, &info)) return;
  BitBlt(target, m->bitmap_x, m->bitmap_y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
}

// Runs inside ViewWindow_Create before it returns, so m->view is set here for layoutStatusBar and
// Mon_Dc. A null class cursor leaves the cursor to WM_SETCURSOR and WM_MOUSEMOVE. The hook sees
// WM_CREATE only at the end, after this setup.
void onCreate(HWND window) {
  ViewWindowState* state = ViewWindow_GetState(window);
  auto* m = state ? static_cast<VekMonitor*>(state->data) : nullptr;
  if (!m) return;
  m->view = window;
  InitCommonControls();
  ShowScrollBar(window, SB_BOTH, FALSE);
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m));
  SetClassLongPtrA(window, GCLP_HBRBACKGROUND, static_cast<LONG_PTR>(GetStockObject(BLACK_BRUSH)));
  SetClassLongPtrA(window, GCLP_HCURSOR, 0);
  m->status = CreateWindowExA(0, STATUSCLASSNAMEA, "", 0x50000001, 0, 0, 0, 0, window,
                              static_cast<HMENU>(kMonStatusBarId), 0, nullptr);
  layoutStatusBar(m);
  Mon_Dc(m);
  // A black 1-bit bitmap of the screen's size until a drawing is shown.
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  HDC memory = CreateCompatibleDC(0);
  HBITMAP bitmap = CreateBitmap(w, h, 1, 1, nullptr);
  if (memory && bitmap) {
    SelectObject(memory, bitmap);
    PatBlt(memory, 0, 0, w, h, BLACKNESS);
    ViewWindow_SetBitmap(window, memory, bitmap);
    Mon_PlaceBitmap(m);
  } else {
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
  }
  Mon_CallHook(m, WM_CREATE, 0, 0);
}

void showStatusCoordinates(VekMonitor* m, LPARAM lp) {
  double x = 0, y = 0;
  // Nothing is written when the conversion fails or there is no status bar.
  if (Mon_MousePosToWorld(m, WM_MOUSEMOVE, lp, &x, &y) != 0 || !m->status) return;
  char text[96];
  std::snprintf(text, sizeof text, "X=%.3lf  Y=%.3lf", x, y);
  SendMessageA(m->status, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(text));
}

// The rectangle is ended on a fresh DC and the view repainted from its bitmap. Both pending flags
// drop even when no rectangle was started.
void clearPendingZoom(VekMonitor* m) {
  if (m->zoom_rect) {
    Mon_Dc(m);
    Rubber_End(m->zoom_rect);
    m->zoom_rect = nullptr;
    Mon_Repaint(m);
  }
  m->zoom_in_pending = m->zoom_out_pending = 0;
}

// Shows the client rectangle's area, reflected outwards first for zoom out.
void zoomToRect(VekMonitor* m, POINT a, POINT b, bool out) {
  POINT lo{std::min(a.x, b.x), std::min(a.y, b.y)};
  POINT hi{std::max(a.x, b.x), std::max(a.y, b.y)};
  if (out) {
    int cw = 0, ch = 0, full = 0;
    if (!Mon_ViewSize(m, &cw, &ch, &full)) return;
    const int bar = Mon_StatusHeight(m);
    // The gap between each edge and the view's edge is mirrored outwards. With cw 800, full 600
    // and bar 20, the rectangle (50,70)-(750,550) becomes (-50,-30)-(850,650).
    lo = POINT{-lo.x, 2 * bar - lo.y};
    hi = POINT{2 * cw - hi.x, 2 * full - hi.y};
  }
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The results are ordered by min and abs below, so this pairing need not follow the axis
  // direction.
  Mon_ClientToWorld(m, lo.x, lo.y, &x0, &y1);
  Mon_ClientToWorld(m, hi.x, hi.y, &x1, &y0);
  Mon_SetViewArea(m, std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0), 0);
}

// Without a pending zoom, the click only goes to the notify window. The first click anchors a
// rectangle and the second finishes it. out is read before clearPendingZoom because that call
// zeroes the flags.
void onLeftButton(VekMonitor* m, WPARAM wp, LPARAM lp) {
  const POINT point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  if (!m->zoom_in_pending && !m->zoom_out_pending) {
    if (m->notify) PostMessageA(m->notify, WM_MON_CLICK, wp, lp);
    return;
  }
  if (!m->zoom_rect) {
    m->zoom_rect = Rubber_Create(Mon_Dc(m), RUBBER_RECTANGLE);
    if (m->zoom_rect) Rubber_AddPoint(m->zoom_rect, point);
    return;
  }
  POINT first{};
  Rubber_GetPoint(m->zoom_rect, 0, &first);
  const bool out = m->zoom_out_pending != 0;
  clearPendingZoom(m);
  zoomToRect(m, first, point, out);
}

// Only the first dropped file counts, and the drop handle is released before opening. A good file
// is shown whole with margin 0.1.
void onDrop(VekMonitor* m, HDROP drop) {
  char path[MAX_PATH] = "";
  const bool named = DragQueryFileA(drop, 0, path, sizeof path) > 0;
  DragFinish(drop);
  if (named && Mon_OpenDrawing(m, path, 0, 0) == 0) Mon_ZoomAll(m, 0.1);
}

}  // namespace

// Each call drops the old DC and takes a new one, so overlays draw on the window as it stands. The
// rubber bands are pointed at the new DC. The result is 0 without a view.
HDC Mon_Dc(VekMonitor* m) {
  if (!m->view) return 0;
  if (m->dc) ReleaseDC(m->view, m->dc);
  m->dc = GetDC(m->view);
  if (m->dc) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 178, 0));
    if (pen) DeleteObject(SelectObject(m->dc, pen));
  }
  for (HRUBBER band : {m->zoom_rect, m->marker})
    if (band) band->dc = m->dc;
  return m->dc;
}

void Mon_OnCommand(VekMonitor* m, UINT command) {
  // Any zoom command cancels a half-drawn zoom rectangle first.
  if (command >= kMonCmdZoomIn && command <= kMonCmdZoomOutArea) clearPendingZoom(m);
  int cw = 0, ch = 0, full = 0;
  switch (command) {
    case kMonCmdRefresh:
      Mon_Rezoom(m);
      break;
    case kMonCmdZoomIn:
    case kMonCmdZoomOut:
      if (Mon_ViewSize(m, &cw, &ch, &full)) {
        const int bar = Mon_StatusHeight(m);
        // The rectangle is inset 50 pixels from the area below the status bar, and zoomToRect
        // mirrors it outwards for zoom out.
        zoomToRect(m, POINT{50, bar + 50}, POINT{cw - 50, full - 50}, command == kMonCmdZoomOut);
      }
      break;
    case kMonCmdZoomAll:
      Mon_ZoomAll(m, m->margin);
      break;
    case kMonCmdZoomInArea:
    case kMonCmdZoomOutArea:
      (command == kMonCmdZoomInArea ? m->zoom_in_pending : m->zoom_out_pending) = 1;
      // Only the shown cursor changes. The next Mon_SetPointerCode brings the pointer's own cursor
      // back.
      m->cursor = m->cursors[0] ? m->cursors[0] : LoadCursorA(0, MAKEINTRESOURCEA(IDC_CROSS));
      break;
    case kMonCmdBackgroundImage:
      // Each switch toggles, then Mon_Rezoom renders the last area with the new setting.
      Mon_SetDispFlags(m, -1, -1, !m->show_background, -1);
      Mon_Rezoom(m);
      break;
    case kMonCmdPastedImages:
      Mon_SetDispFlags(m, -1, -1, -1, !m->show_pasted);
      Mon_Rezoom(m);
      break;
    case kMonCmdWhiteBehindImages:
      Mon_SetDispFlags(m, -1, !m->white_behind_images, -1, -1);
      Mon_Rezoom(m);
      break;
    case kMonCmdShowText:
      Mon_SetDispFlags(m, !m->show_text, -1, -1, -1);
      Mon_Rezoom(m);
      break;
    case kMonCmdWhiteScreen:
      Mon_SetImageFlags(m, !m->white_screen, -1);
      Mon_Rezoom(m);
      break;
    case kMonCmdInvertEqual:
      Mon_SetImageFlags(m, -1, !m->invert_equal);
      Mon_Rezoom(m);
      break;
    case kMonCmdPointerFree: Mon_SetPointerCode(m, 1099); break;
    case kMonCmdPointerGrid: Mon_SetPointerCode(m, 1005); break;
    case kMonCmdPointerCircleLarge: Mon_SetPointerCode(m, 1003); break;
    case kMonCmdPointerCircleSmall: Mon_SetPointerCode(m, 1004); break;
    case kMonCmdPointerFigureLarge: Mon_SetPointerCode(m, 1006); break;
    case kMonCmdPointerFigureSmall: Mon_SetPointerCode(m, 1007); break;
    case kMonCmdPointerGroupLarge: Mon_SetPointerCode(m, 1008); break;
    case kMonCmdPointerGroupSmall: Mon_SetPointerCode(m, 1009); break;
    default:
      break;
  }
}

LRESULT Mon_WndProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) {
    onCreate(window);
    return 0;
  }
  VekMonitor* m = monitorOf(window);
  if (!m) return 0;
  // The hook sees every message but WM_CREATE and WM_DESTROY first, and a nonzero answer ends the
  // handling here.
  if (m->hook && msg != WM_DESTROY) {
    LRESULT answer = CallWindowProcA(m->hook, window, msg, wp, lp);
    if (answer != 0) return answer;
  }
  switch (msg) {
    case WM_SIZE:
      layoutStatusBar(m);
      Mon_PlaceBitmap(m);
      InvalidateRect(window, nullptr, FALSE);
      return 1;
    case VIEWWINDOW_MSG_BITMAP:
      // Painted with the next WM_PAINT: a command that changes the bitmap
      // costs its rendering, not a copy to the screen besides.
      Mon_PlaceBitmap(m);
      InvalidateRect(window, nullptr, FALSE);
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(window, &ps);
      if (dc) paint(m, dc);
      EndPaint(window, &ps);
      return 1;
    }
    // Paints through a fresh monitor DC instead of BeginPaint.
    case VIEWWINDOW_MSG_PAINT:
      if (HDC dc = Mon_Dc(m)) paint(m, dc);
      return 1;
    case WM_MOUSEMOVE: {
      showStatusCoordinates(m, lp);
      const POINT point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // Fresh DC first, so the bands move on the current one.
      if (m->zoom_rect || m->marker) Mon_Dc(m);
      if (m->zoom_rect) Rubber_Move(m->zoom_rect, point);
      if (m->marker) Rubber_Move(m->marker, point);
      SetCursor(m->cursor);
      return 1;
    }
    case WM_SETCURSOR:
      // Only the client area gets the monitor's cursor; other hit tests are left to default
      // handling.
      if (LOWORD(lp) == HTCLIENT) {
        SetCursor(m->cursor);
        return 1;
      }
      return 0;
    case WM_LBUTTONDOWN:
      onLeftButton(m, wp, lp);
      return 1;
    case WM_LBUTTONUP:
      return 1;
    case WM_RBUTTONUP:
      if (m->menu_enabled) Menu_PopupAtCursor(m->popup, 0x12, window);
      return 1;
    case WM_DROPFILES:
      onDrop(m, static_cast<HDROP>(wp));
      return 1;
    // Answered with no work: painting covers the background, and scrolling is off since the scroll
    // bars were hidden at create.
    case WM_ERASEBKGND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case VIEWWINDOW_MSG_FIT:
      return 1;
    case WM_COMMAND:
      Mon_OnCommand(m, LOWORD(wp));
      return 1;
    case WM_DESTROY:
      if (m->dc) ReleaseDC(window, m->dc);
      m->dc = 0;
      if (m->status) DestroyWindow(m->status);
      m->status = 0;
      // The hook hears WM_DESTROY only here, after the DC and status bar are gone. The monitor
      // block itself stays until Mon_Destroy.
      if (m->hook) CallWindowProcA(m->hook, window, msg, wp, lp);
      Mon_SendToOwner(m, kMonMsgDestroyed, 0, 0);
      m->view = 0;
      return 0;  // the view frees its state
    default:
      return 0;
  }
}
