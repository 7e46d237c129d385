// Damage of one window waiting to be put, and the conversion of the
// layer's pixels to a visual's layout.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/user/user_types.h"

namespace x11 {

// Rectangles joined per window: overlapping or touching boxes merge, and
// when they cover most of the window (or grow many) the whole window goes
// as one put, which is cheaper than many small ones.
class DamageList {
 public:
  void Reset(int width, int height);
  void Add(RECT box);
  void AddAll() { Add(RECT{0, 0, width_, height_}); }
  bool Empty() const { return boxes_.empty(); }
  // Takes the boxes out, leaving the list empty.
  std::vector<RECT> Take();
  const std::vector<RECT>& Boxes() const { return boxes_; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<RECT> boxes_;
};

// How a visual lays out a 32-bit pixel: its masks and byte order. The
// layer's pixels are 0x00RRGGBB words in this machine's order.
struct PixelFormat {
  uint32_t red = 0xFF0000, green = 0xFF00, blue = 0xFF;
  bool msbFirst = false;  // the image's byte order
  int bitsPerPixel = 32;  // 32 or 24 (packed)
};
// True when the layer's words go to the image as they are.
bool IsNativeLayout(const PixelFormat& format);
// Converts count pixels of one row into dst (count * bitsPerPixel / 8 bytes).
void ConvertRow(const uint32_t* src, uint8_t* dst, int count, const PixelFormat& format);

}  // namespace x11
