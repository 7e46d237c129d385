// Helpers of the STEP/SXF library's tests: a scratch folder and a 24-bit
// page in memory to draw into and read back by pixel.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_ext.h"

class StepScratch {
 public:
  StepScratch() {
    char pattern[] = "/tmp/vek-stepfile-XXXXXX";
    dir_ = mkdtemp(pattern) ? pattern : "";
    EXPECT_FALSE(dir_.empty());
  }
  ~StepScratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

// A white top-down 24-bit page.
class StepPage {
 public:
  StepPage(int width, int height, COLORREF fill = RGB(255, 255, 255)) : w_(width), h_(height) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    dc_ = CreateCompatibleDC(0);
    bmp_ = CreateDIBSection(dc_, &bmi, DIB_RGB_COLORS, &bits_, 0, 0);
    old_ = SelectObject(dc_, bmp_);
    const RECT all{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }
  ~StepPage() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bmp_);
  }
  HDC dc() const { return dc_; }
  int width() const { return w_; }
  int height() const { return h_; }
  COLORREF At(int x, int y) const {
    const int stride = (w_ * 3 + 3) & ~3;
    const auto* p = static_cast<const uint8_t*>(bits_) + y * stride + x * 3;
    return RGB(p[2], p[1], p[0]);
  }
  // Pixels within [x0, x1) × [y0, y1), cut to the page, that are not `c`.
  int CountNot(COLORREF c, int x0, int y0, int x1, int y1) const {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, w_), y1 = std::min(y1, h_);
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(x, y) != c;
    return n;
  }
  int CountNot(COLORREF c) const { return CountNot(c, 0, 0, w_, h_); }
  bool Save(const std::string& path) const { return gdi::WritePng(bmp_, path); }

 private:
  int w_, h_;
  HDC dc_ = 0;
  HBITMAP bmp_ = 0;
  HGDIOBJ old_ = 0;
  void* bits_ = nullptr;
};
