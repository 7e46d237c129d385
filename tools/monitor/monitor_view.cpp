// What the view shows: the area, its scale and origin, the bitmap rendered
// for it, and the conversions between client pixels and drawing units.
//
// The status bar sits on top, the bitmap in the client area below it. The
// conversions count rows from the client's bottom (client height + bar
// height - bitmap y), which is the bitmap's bottom row while the bitmap is
// centred there, so both directions invert each other up to rounding.
#include <algorithm>
#include <cmath>

#include "drawlib/view_window.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tools/monitor/monitor_object.h"

namespace {

int roundHalfAway(double v) { return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// The open drawing's size, 0 x 0 without one.
void drawingSize(const VekMonitor* m, double* w, double* h) {
  *w = *h = 0;
  if (m->drawing) MonDraw_GetSize(m->drawing, w, h);
}

}  // namespace

int Mon_StatusHeight(const VekMonitor* m) {
  RECT rc{};
  if (!m->status || !GetWindowRect(m->status, &rc)) return 0;
  return rc.bottom - rc.top;
}

bool Mon_ViewSize(const VekMonitor* m, int* width, int* height, int* full_height) {
  RECT client{};
  if (!m->view || !GetClientRect(m->view, &client)) return false;
  *width = client.right;
  *full_height = client.bottom;
  *height = client.bottom - Mon_StatusHeight(m);
  return true;
}

void Mon_PlaceBitmap(VekMonitor* m) {
  ViewWindowState* state = ViewWindow_GetState(m->view);
  int w = 0, h = 0, full = 0;
  if (!state || !Mon_ViewSize(m, &w, &h, &full)) return;
  BITMAP info{};
  if (state->bitmap) GetObjectA(state->bitmap, sizeof info, &info);
  m->bitmap_x = (w - info.bmWidth) / 2;
  m->bitmap_y = Mon_StatusHeight(m) + (h - info.bmHeight) / 2;
  state->x = m->bitmap_x;
  state->y = m->bitmap_y;
}

void Mon_Repaint(VekMonitor* m) {
  if (m->view) SendMessageA(m->view, VIEWWINDOW_MSG_PAINT, 0, 0);
}

int Mon_SetViewArea(HMONITORVIEW mon, double x, double y, double w, double h, double r) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  int cw = 0, ch = 0, full = 0;
  if (!Mon_ViewSize(m, &cw, &ch, &full)) return -2;
  if (cw <= 0 || ch <= 0) return -6;
  if (!(w >= 0.00001) || !(h >= 0.00001)) return -5;
  double dw = 0, dh = 0;
  drawingSize(m, &dw, &dh);
  const double margin = std::min(dw * r, dh * r);
  const double W = w + 2 * margin + 1, H = h + 2 * margin + 1;
  // Whole pixels per 1000 units, and never 0: a drawing of more than 1000
  // units per pixel would otherwise divide the origin and the conversions
  // by nothing.
  const double fit = std::min(std::floor(cw / W * 1000), std::floor(ch / H * 1000));
  const int scale = fit >= 1 ? (fit > 1e9 ? 1000000000 : static_cast<int>(fit)) : 1;
  const double span_x = cw / double(scale) * 1000, span_y = ch / double(scale) * 1000;
  const double ox = x - (span_x - W) / 2 - margin;
  const double oy = y - (span_y - H) / 2 - margin;
  HDC dc = 0;
  HBITMAP bitmap = 0;
  // A view drawn again at its size draws into the bitmap it shows: no new
  // bitmap of megabytes is made and the old one freed for each zoom.
  BITMAP held{};
  if (ViewWindow_GetBitmap(m->view, &dc, &bitmap) == 0 && dc && bitmap &&
      GetObjectA(bitmap, sizeof held, &held) && held.bmWidth == cw && held.bmHeight == ch &&
      held.bmBitsPixel == 24) {
    if (!MonDraw_RenderInto(m->drawing, ox, oy, span_x, span_y, cw, ch, dc)) return -4;
    if (ViewWindow_SetBitmap(m->view, dc, bitmap) != 0) return -3;
  } else {
    if (!MonDraw_Render(m->drawing, ox, oy, span_x, span_y, cw, ch, &dc, &bitmap)) return -4;
    if (ViewWindow_SetBitmap(m->view, dc, bitmap) != 0) {
      DeleteDC(dc);
      DeleteObject(bitmap);
      return -3;
    }
  }
  m->scale_x = m->scale_y = scale;
  m->origin_x = ox;
  m->origin_y = oy;
  m->area_x = x;
  m->area_y = y;
  m->area_w = w;
  m->area_h = h;
  m->margin = r;
  m->has_view = 1;
  // ViewWindow_SetBitmap has told the view (VIEWWINDOW_MSG_BITMAP): the
  // monitor placed the bitmap below the status bar and invalidated it.
  return 0;
}

int Mon_ZoomArea(HMONITORVIEW mon, double x, double y, double w, double h, double r) {
  return Mon_SetViewArea(mon, x, y, w, h, r);
}

int Mon_ZoomAll(HMONITORVIEW mon, double r) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (m->drawing) {
    if (!MonDraw_GetFrame(m->drawing, &x0, &y0, &x1, &y1) || !(x1 - x0 >= 0.00001) || !(y1 - y0 >= 0.00001)) {
      if (!MonDraw_GetDrawnExtents(m->drawing, &x0, &y0, &x1, &y1)) {
        x0 = y0 = 0;
        MonDraw_GetSize(m->drawing, &x1, &y1);
      }
    }
  }
  return Mon_SetViewArea(m, x0, y0, x1 - x0, y1 - y0, r);
}

int Mon_Rezoom(HMONITORVIEW mon) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  if (!m->has_view) return Mon_ZoomAll(m, m->margin);
  return Mon_SetViewArea(m, m->area_x, m->area_y, m->area_w, m->area_h, m->margin);
}

int Mon_GetScale(HMONITORVIEW mon) {
  VekMonitor* m = Mon_Checked(mon);
  return m ? m->scale_x : -1;
}

int Mon_GetViewArea(HMONITORVIEW mon, double* x, double* y, double* w, double* h, double* r) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  if (!m->has_view) return -2;
  if (x) *x = m->area_x;
  if (y) *y = m->area_y;
  if (w) *w = m->area_w;
  if (h) *h = m->area_h;
  if (r) *r = m->margin;
  return 0;
}

void* Mon_GetDrawing(HMONITORVIEW mon) {
  VekMonitor* m = Mon_Checked(mon);
  return m ? m->drawing : nullptr;
}

int Mon_ClientToWorld(HMONITORVIEW mon, double px, double py, double* x, double* y) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  int cw = 0, ch = 0, full = 0;
  if (!Mon_ViewSize(m, &cw, &ch, &full)) return -2;
  const int bar = Mon_StatusHeight(m);
  if (x) *x = (px - m->bitmap_x) / m->scale_x * 1000 + m->origin_x;
  if (y) *y = (full + bar - m->bitmap_y - py - 1) / m->scale_y * 1000 + m->origin_y;
  return 0;
}

int Mon_WorldToClient(HMONITORVIEW mon, double x, double y, int* px, int* py) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  int cw = 0, ch = 0, full = 0;
  if (!Mon_ViewSize(m, &cw, &ch, &full)) return -2;
  const int bar = Mon_StatusHeight(m);
  const double dx = std::clamp((x - m->origin_x) * m->scale_x * 0.001, -1e9, 1e9);
  const double dy = std::clamp((y - m->origin_y) * m->scale_y * 0.001, -1e9, 1e9);
  if (px) *px = roundHalfAway(dx) + m->bitmap_x;
  if (py) *py = full + bar - m->bitmap_y - roundHalfAway(dy) - 1;
  return 0;
}

int Mon_MousePosToWorld(HMONITORVIEW mon, UINT message, LPARAM position, double* x, double* y) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  if (message != WM_MOUSEMOVE) return -2;
  return Mon_ClientToWorld(m, GET_X_LPARAM(position), GET_Y_LPARAM(position), x, y);
}

int Mon_PixelsToWorld(HMONITORVIEW mon, double pixels, double* length) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  if (length) *length = pixels / m->scale_x * 1000;
  return 0;
}

int Mon_Refresh(HMONITORVIEW mon) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  HDC dc = 0;
  HBITMAP bitmap = 0;
  if (ViewWindow_GetBitmap(m->view, &dc, &bitmap) != 0 || !dc || !bitmap) return -2;
  BITMAP info{};
  if (!GetObjectA(bitmap, sizeof info, &info) || !PatBlt(dc, 0, 0, info.bmWidth, info.bmHeight, BLACKNESS))
    return -3;
  SendMessageA(m->view, VIEWWINDOW_MSG_BITMAP, 0, 0);
  return 0;
}
