// Drawing icons, cursors and bitmaps by code: a small pixel canvas and the
// predefined IDI_/IDC_ images.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi.h"
#include "platform/user/resources.h"

namespace user {

// The header of 32-bit top-down rows (0xAARRGGBB pixels) for GetDIBits and
// CreateDIBSection.
inline BITMAPINFO TopDown32Info(int width, int height) {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = width;
  bmi.bmiHeader.biHeight = -height;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  return bmi;
}

// Draws into a UiPixelImage; colours are 0xAARRGGBB, coordinates in
// pixels, shapes clipped to the image.
class PixelCanvas {
 public:
  PixelCanvas(int width, int height, uint32_t fill = 0);
  void Set(int x, int y, uint32_t color);
  void FillRect(int left, int top, int right, int bottom, uint32_t color);  // right, bottom exclusive
  void FrameRect(int left, int top, int right, int bottom, uint32_t color);
  void Line(int x0, int y0, int x1, int y1, uint32_t color, int width = 1);
  void FillEllipse(int left, int top, int right, int bottom, uint32_t color);
  void FillPolygon(const POINT* points, int count, uint32_t color);
  const UiPixelImage& Image() const { return image_; }
  UiPixelImage Take() { return std::move(image_); }

 private:
  UiPixelImage image_;
};

// The predefined images at a square size; false for an unknown id.
bool PaintStockIcon(UINT id, int size, UiPixelImage* out);
bool PaintStockCursor(UINT id, int size, UiPixelImage* out, POINT* hot);

}  // namespace user
