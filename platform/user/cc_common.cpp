/*
 * Helpers shared by the common controls: sending WM_NOTIFY, measuring text, copying text out on
 * character boundaries, drawing raised and sunken frames and arrow glyphs, and registering control
 * classes. Measurement uses ctl::MeasureDC with the control's font, or the stock GUI font when
 * none is set, and returns fixed estimates when measuring fails. The registration overload that
 * takes a forget function also adds it as a destroy listener.
 */
#include "platform/user/cc_common.h"

#include <cstring>

#include "platform/kernel/text.h"
#include "platform/user/ctl_common.h"
#include "platform/user/ctl_paint_util.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/resources.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"

namespace user::cc {

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }

// Fills the header's source fields itself, so callers set only their own fields. With no parent
// nothing is logged or sent, and the result is 0.
LRESULT Notify(HWND control, UINT code, NMHDR* hdr) {
  hdr->hwndFrom = control;
  hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  hdr->code = code;
  HWND parent = GetParent(control);
  if (!parent) return 0;
  // Notification codes are negative values kept in a UINT, so the code is logged as a signed int.
  ctl::LogNotify(control, WM_NOTIFY, static_cast<int>(hdr->idFrom), static_cast<int>(static_cast<int32_t>(code)));
  return SendMessageA(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

HFONT ControlFont(HFONT set) {
  return set ? set : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int FontHeight(HFONT font) {
  ctl::MeasureDC m(ControlFont(font));
  TEXTMETRICA tm{};
  // Returns 12 when there is no DC, the metrics call fails, or the height is not positive.
  if (!m.dc() || !GetTextMetricsA(m.dc(), &tm) || tm.tmHeight <= 0) return 12;
  return tm.tmHeight;
}

int TextWidth(HFONT font, const std::string& text) {
  if (text.empty()) return 0;
  ctl::MeasureDC m(ControlFont(font));
  SIZE size{};
  // When measuring fails, the width is 6 pixels a byte, e.g. 18 for "abc".
  if (!m.dc() || !GetTextExtentPoint32A(m.dc(), text.c_str(), static_cast<int>(text.size()), &size))
    return static_cast<int>(text.size()) * 6;
  return size.cx;
}

// Steps by Kernel_CharLen and stops at an embedded zero or a lone trailing lead byte. Example:
// size 4 with "abcdef" copies "abc" and returns 3.
int CopyTextOut(const std::string& text, char* out, int size) {
  if (!out || size <= 0) return 0;
  size_t limit = static_cast<size_t>(size - 1);
  size_t n = 0;
  while (n < text.size()) {
    size_t len = Kernel_CharLen(text.c_str() + n);
    if (len == 0) break;  // an embedded zero or a lone lead byte at the end
    if (n + len > limit) break;
    n += len;
  }
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  return static_cast<int>(n);
}

void DrawRaised(HDC hdc, const RECT& rc) {
  FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  RECT edge = rc;
  DrawEdge(hdc, &edge, EDGE_RAISED, BF_RECT);
}

void DrawSunken(HDC hdc, const RECT& rc) {
  RECT edge = rc;
  DrawEdge(hdc, &edge, BDR_SUNKENOUTER, BF_RECT);
}

void DrawArrow(HDC hdc, const RECT& rc, int direction, bool enabled) {
  int w = rc.right - rc.left;
  int h = rc.bottom - rc.top;
  // The arrow's half-width comes from the width for directions 0 and 1 and from the height
  // otherwise, clamped to 1..4. A 16-pixel side gives 4.
  int size = (direction < 2 ? w : h) / 4;
  if (size < 1) size = 1;
  if (size > 4) size = 4;
  int cx = rc.left + w / 2;
  int cy = rc.top + h / 2;
  POINT pts[3];
  switch (direction) {
    // Direction 0 puts the apex above the base (up), 1 below (down), 2 at the left, and any other
    // value at the right.
    case 0: pts[0] = {cx - size, cy + size / 2}; pts[1] = {cx + size, cy + size / 2}; pts[2] = {cx, cy - size + size / 2}; break;
    case 1: pts[0] = {cx - size, cy - size / 2}; pts[1] = {cx + size, cy - size / 2}; pts[2] = {cx, cy + size - size / 2}; break;
    case 2: pts[0] = {cx + size / 2, cy - size}; pts[1] = {cx + size / 2, cy + size}; pts[2] = {cx - size + size / 2, cy}; break;
    default: pts[0] = {cx - size / 2, cy - size}; pts[1] = {cx - size / 2, cy + size}; pts[2] = {cx + size - size / 2, cy}; break;
  }
  ctl::FillPolygonColour(hdc, pts, 3, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
}

void RegisterControlClass(const char* name, WNDPROC proc) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.hCursor = LoadCursorA(0, MAKEINTRESOURCEA(IDC_ARROW));
  wc.lpszClassName = name;
  RegisterClassExA(&wc);
}

void RegisterControlClass(const char* name, WNDPROC proc, void (*forget)(HWND hwnd)) {
  RegisterControlClass(name, proc);
  AddDestroyListener(forget);
}

RECT RectInParent(HWND hwnd) {
  RECT rc{};
  GetWindowRect(hwnd, &rc);
  HWND parent = GetParent(hwnd);
  // Maps both corners of the screen rectangle into the parent's client coordinates.
  MapWindowPoints(0, parent, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

}  // namespace user::cc
