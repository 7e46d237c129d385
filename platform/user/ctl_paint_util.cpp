/*
 * GDI helpers shared by the control painters: reading a window's text through messages, measuring
 * text, filling with a solid colour, and drawing bitmaps and icons. Helpers that create a brush,
 * pen or memory DC put back any object they swapped in and delete what they made before returning.
 * SetImageSlot swaps a control's image handle and hands the old one back to the caller.
 */
#include "platform/user/ctl_paint_util.h"

#include <algorithm>
#include <vector>

namespace ctl {

std::string WindowText(HWND hwnd) {
  int len = static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
  // A length of 0 or an error gives an empty string without sending WM_GETTEXT.
  if (len <= 0) return {};
  std::vector<char> buffer(static_cast<size_t>(len) + 1, 0);
  int got = static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data())));
  if (got < 0) got = 0;
  // The count WM_GETTEXT reports is capped at the buffer less its zero, so text that grew in
  // between is cut rather than read past the end.
  return std::string(buffer.data(), std::min<size_t>(static_cast<size_t>(got), buffer.size() - 1));
}

int TextHeight(HDC hdc) {
  TEXTMETRICA tm{};
  if (!GetTextMetricsA(hdc, &tm)) return 12;
  return tm.tmHeight;
}

int LineHeight(HFONT font) {
  MeasureDC measure(font);
  // Falls back to 13 when no measuring DC could be made. A measured height is at least 1, so
  // callers can divide by it.
  return measure.dc() != 0 ? std::max(TextHeight(measure.dc()), 1) : 13;
}

int TextWidth(HDC hdc, const std::string& text) {
  if (text.empty()) return 0;
  SIZE size{};
  GetTextExtentPoint32A(hdc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

void FillColour(HDC hdc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(hdc, &rect, brush);
  DeleteObject(brush);
}

void FillPolygonColour(HDC hdc, const POINT* points, int count, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ oldBrush = SelectObject(hdc, brush);
  HGDIOBJ oldPen = SelectObject(hdc, pen);
  Polygon(hdc, points, count);
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP bm{};
  if (bitmap == 0 || GetObjectA(bitmap, sizeof(bm), &bm) == 0) return SIZE{0, 0};
  return SIZE{bm.bmWidth, bm.bmHeight};
}

void DrawBitmapAt(HDC hdc, HBITMAP bitmap, int x, int y) {
  SIZE size = BitmapSize(bitmap);
  if (size.cx <= 0 || size.cy <= 0) return;
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, bitmap);
  BitBlt(hdc, x, y, size.cx, size.cy, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

LRESULT SetImageSlot(HWND hwnd, HBITMAP* bitmap, HICON* icon, WPARAM kind, LPARAM image, bool cursors) {
  LRESULT old = 0;
  if (kind == IMAGE_BITMAP) {
    // Returns the slot's previous handle. An unknown kind changes nothing and returns 0, and
    // cursors share the icon slot only when the caller allows them.
    old = *bitmap;
    *bitmap = static_cast<HBITMAP>(image);
  } else if (kind == IMAGE_ICON || (cursors && kind == IMAGE_CURSOR)) {
    old = *icon;
    *icon = static_cast<HICON>(image);
  } else {
    return 0;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

void DrawImageCentred(HDC hdc, UINT kind, UINT handle, const RECT& rect) {
  if (handle == 0) return;
  if (kind == IMAGE_BITMAP) {
    SIZE size = BitmapSize(handle);
    // Centred by halving the spare room: a rectangle from 0 to 100 and a 40-pixel-wide bitmap put
    // x at 30.
    DrawBitmapAt(hdc, handle, (rect.left + rect.right - size.cx) / 2, (rect.top + rect.bottom - size.cy) / 2);
  } else if (kind == IMAGE_ICON || kind == IMAGE_CURSOR) {
    int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // A rectangle narrower or shorter than the standard icon size gets the small icon size
    // instead, still centred.
    if (w < cx || h < cy) {
      cx = GetSystemMetrics(SM_CXSMICON);
      cy = GetSystemMetrics(SM_CYSMICON);
    }
    DrawIconEx(hdc, (rect.left + rect.right - cx) / 2, (rect.top + rect.bottom - cy) / 2, handle, cx, cy, 0, 0,
               DI_NORMAL);
  }
}

}  // namespace ctl
