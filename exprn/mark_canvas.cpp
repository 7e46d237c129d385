/*
 * A white square 24-bit DIB section in its own memory DC, with the black stock pen and a hollow
 * brush selected, for drawing marks through dc(); the destructor reselects the DC's earlier
 * objects before deleting it, and Take hands the bitmap out so it is not deleted.
 */
#include "exprn/mark_canvas.h"

MarkCanvas::MarkCanvas(int size) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
  if (!bitmap_) return;
  dc_ = CreateCompatibleDC(0);
  old_bitmap_ = SelectObject(dc_, bitmap_);
  PatBlt(dc_, 0, 0, size, size, WHITENESS);
  old_pen_ = SelectObject(dc_, GetStockObject(BLACK_PEN));
  old_brush_ = SelectObject(dc_, GetStockObject(NULL_BRUSH));
}

MarkCanvas::~MarkCanvas() {
  if (dc_) {
    SelectObject(dc_, old_brush_);
    SelectObject(dc_, old_pen_);
    if (old_bitmap_) SelectObject(dc_, old_bitmap_);
    DeleteDC(dc_);
  }
  if (bitmap_) DeleteObject(bitmap_);
}

HBITMAP MarkCanvas::Take() {
  if (dc_) {
    SelectObject(dc_, old_bitmap_);
    old_bitmap_ = 0;
  }
  HBITMAP bitmap = bitmap_;
  bitmap_ = 0;
  return bitmap;
}
