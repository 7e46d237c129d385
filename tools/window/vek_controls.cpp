/*
 * Wraps a child push button and a child combo box, each created visible through createChild and
 * destroyed along with its wrapper. A button owns at most one font, made by SetFont. SetFont gives
 * the font to the control, frees the font it replaces, and then resizes the button to the size
 * TextExtent measures for its text in that font.
 */
#include "tools/window/vek_controls.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_text.h"
#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

namespace {

HWND createChild(const char* cls, HWND parent, int control_id, const RECT* rect, DWORD style) {
  // A null rect gives a 0 x 0 window at the parent's origin. The control id travels in the menu
  // argument, as child windows take it.
  RECT rc = rect ? *rect : RECT{0, 0, 0, 0};
  return CreateWindowExA(0, cls, "", style | WS_CHILD | WS_VISIBLE, rc.left, rc.top, rc.right - rc.left,
                         rc.bottom - rc.top, parent, static_cast<HMENU>(control_id), 0, nullptr);
}

}  // namespace

VekButton::VekButton(HWND parent, int control_id, const RECT* rect, DWORD style)
    : hwnd_(createChild("BUTTON", parent, control_id, rect, style)) {}

VekButton::~VekButton() {
  // The window goes before the font, so the control never holds a font that has already been
  // deleted.
  if (hwnd_) DestroyWindow(hwnd_);
  if (font_) DeleteObject(font_);
}

int VekButton::GetCtrlId() const { return hwnd_ ? GetDlgCtrlID(hwnd_) : 0; }

SIZE VekButton::TextExtent() const {
  SIZE size{0, 0};
  if (!hwnd_) return size;
  char text[256] = "";
  // Text longer than 255 characters is cut to the buffer, and length counts only what was copied.
  const int length = GetWindowTextA(hwnd_, text, sizeof text);
  HDC dc = GetDC(hwnd_);
  if (!dc) return size;
  // A DC from GetDC carries the default font, not the one sent by WM_SETFONT, so the button's font
  // is selected for the measurement and the previous object is put back before the DC is released.
  HGDIOBJ old = font_ ? SelectObject(dc, font_) : 0;
  GetTextExtentPoint32A(dc, text, length, &size);
  if (old) SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  return size;
}

void VekButton::SetFont(const char* face, int points) {
  if (!hwnd_) return;
  HDC screen = GetDC(0);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(0, screen);
  // For example, 9 points at 96 dpi gives -(864 / 72) = -12, and a negative height asks for a
  // 12-pixel character height. 96 is used when no screen DC is got.
  HFONT font = CreateFontA(-(points * dpi / 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, face);
  if (!font) return;
  SendMessageA(hwnd_, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
  // The old font is deleted only after the control has been switched to the new one.
  if (font_) DeleteObject(font_);
  font_ = font;
  const SIZE text = TextExtent();
  SetWindowPos(hwnd_, 0, 0, 0, text.cx + 1, text.cy + 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

VekComboBox::VekComboBox(HWND parent, int control_id, const RECT* rect, DWORD style)
    : hwnd_(createChild("COMBOBOX", parent, control_id, rect, style)) {}

VekComboBox::~VekComboBox() {
  if (hwnd_) DestroyWindow(hwnd_);
}

intptr_t VekComboBox::GetCurData() const {
  const LRESULT at = SendMessageA(hwnd_, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL answers CB_ERR, which is negative, when nothing is selected.
  if (at < 0) return 0;
  const LRESULT data = SendMessageA(hwnd_, CB_GETITEMDATA, at, 0);
  return data == CB_ERR ? 0 : static_cast<intptr_t>(data);
}
