// Small drawing steps the controls share (classic look).
#pragma once

#include <string>

#include "platform/user/ctl_common.h"

namespace ctl {

// Selects the control's font into the DC for the lifetime of the object.
class FontScope {
 public:
  FontScope(HDC hdc, HFONT font) : hdc_(hdc), old_(SelectObject(hdc, font)) {}
  ~FontScope() { SelectObject(hdc_, old_); }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  HDC hdc_;
  HGDIOBJ old_;
};

// A memory DC with the control's font, for measuring without a window DC
// (a window DC would give a headless window a surface).
class MeasureDC {
 public:
  explicit MeasureDC(HFONT font) : hdc_(CreateCompatibleDC(0)), old_(hdc_ ? SelectObject(hdc_, font) : 0) {}
  ~MeasureDC() {
    if (hdc_ != 0) {
      SelectObject(hdc_, old_);
      DeleteDC(hdc_);
    }
  }
  MeasureDC(const MeasureDC&) = delete;
  MeasureDC& operator=(const MeasureDC&) = delete;
  HDC dc() const { return hdc_; }

 private:
  HDC hdc_;
  HGDIOBJ old_;
};

std::string WindowText(HWND hwnd);
int TextHeight(HDC hdc);
// The height of one line of text in the font, at least 1, measured without
// a window DC (an item's default height in the lists).
int LineHeight(HFONT font);
int TextWidth(HDC hdc, const std::string& text);
void FillColour(HDC hdc, const RECT& rect, COLORREF colour);
// A polygon filled and outlined in one colour (arrow marks).
void FillPolygonColour(HDC hdc, const POINT* points, int count, COLORREF colour);
// A bitmap drawn with its top-left corner at (x, y).
void DrawBitmapAt(HDC hdc, HBITMAP bitmap, int x, int y);
SIZE BitmapSize(HBITMAP bitmap);
// BM_SETIMAGE / STM_SETIMAGE: the picture takes the slot of its kind (a
// cursor counts as an icon where cursors is true) and the control is
// redrawn; answers the picture replaced, 0 for a kind without a slot.
LRESULT SetImageSlot(HWND hwnd, HBITMAP* bitmap, HICON* icon, WPARAM kind, LPARAM image, bool cursors);
// Draws an image (IMAGE_BITMAP / IMAGE_ICON) centred in rect.
void DrawImageCentred(HDC hdc, UINT kind, UINT handle, const RECT& rect);

}  // namespace ctl
