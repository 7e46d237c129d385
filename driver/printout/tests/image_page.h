// A page for the image placement's tests: the output state's device over a
// white 24-bit raster DC (or a recording DC), one pixel per 1/100 mm, and
// small BMP files written from pixel rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/printout/prn_device.h"
#include "driver/printout/prn_output.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/recording_dc.h"

class ImagePage {
 public:
  // raster: a 24-bit DIB section of width x height; else a recording DC.
  ImagePage(int width, int height, bool raster) : width_(width), height_(height) {
    if (raster) {
      dc_ = CreateCompatibleDC(0);
      BITMAPINFO bi{};
      bi.bmiHeader.biSize = 40;
      bi.bmiHeader.biWidth = width;
      bi.bmiHeader.biHeight = -height;
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = 24;
      bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), 0, 0);
      old_ = SelectObject(dc_, bitmap_);
      PatBlt(dc_, 0, 0, width, height, WHITENESS);
    } else {
      dc_ = gdi::CreateRecordingDC(width, height);
    }
    dev_ = DrvDev_OpenOnDc(dc_, width, height);
    DrvOutState& s = out;
    s.device = dev_;
    s.pixelsPerMetreX = s.pixelsPerMetreY = 100000;
    if (!raster) gdi::RecordingClear(dc_);
  }
  ~ImagePage() {
    out.device = nullptr;
    DrvDev_Release(dev_);
    if (bitmap_) {
      SelectObject(dc_, old_);
      DeleteObject(bitmap_);
    }
    DeleteDC(dc_);
  }
  DrvDevice* dev() const { return dev_; }
  DrvOutState out;  // the run's output state over the page
  HDC dc() const { return dc_; }
  // The colour at column x, y counted up from the bottom (as the page's
  // positions are), 0xRRGGBB.
  uint32_t At(int x, int y_up) const {
    const uint8_t* p = bits_ + size_t(height_ - 1 - y_up) * Stride() + size_t(x) * 3;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  std::string Recorded() const { return gdi::RecordingText(dc_); }

 private:
  size_t Stride() const { return (size_t(width_) * 3 + 3) / 4 * 4; }
  int width_, height_;
  HDC dc_ = 0;
  HBITMAP bitmap_ = 0;
  HGDIOBJ old_ = 0;
  uint8_t* bits_ = nullptr;
  DrvDevice* dev_ = nullptr;
};

// Writes a BMP of `bits` (1 or 24) whose rows are given top row first as
// 0xRRGGBB values (1-bit: 0 white, anything else black).
inline bool WriteTestBmp(const std::string& path, const std::vector<std::vector<uint32_t>>& rows, int bits) {
  int h = int(rows.size()), w = h ? int(rows[0].size()) : 0;
  size_t stride = (size_t(w) * bits + 31) / 32 * 4;
  uint32_t palette = bits == 1 ? 8 : 0, offset = 14 + 40 + palette;
  std::vector<uint8_t> f(offset + stride * h, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
  };
  f[0] = 'B', f[1] = 'M';
  put32(2, uint32_t(f.size()));
  put32(10, offset);
  put32(14, 40);
  put32(18, uint32_t(w));
  put32(22, uint32_t(h));
  f[26] = 1, f[28] = uint8_t(bits);
  put32(34, uint32_t(stride * h));
  put32(38, 3780), put32(42, 3780);
  if (bits == 1) put32(54, 0xFFFFFF), put32(58, 0);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = &f[offset + stride * size_t(h - 1 - y)];
    for (int x = 0; x < w; ++x) {
      uint32_t c = rows[y][x];
      if (bits == 1) {
        if (c) row[x / 8] |= uint8_t(0x80 >> (x % 8));
      } else {
        row[x * 3] = uint8_t(c), row[x * 3 + 1] = uint8_t(c >> 8), row[x * 3 + 2] = uint8_t(c >> 16);
      }
    }
  }
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  bool ok = std::fwrite(f.data(), 1, f.size(), out) == f.size();
  return std::fclose(out) == 0 && ok;
}
