/*
 * Collects one window's damaged rectangles, clipped to its size and merged so that no two boxes
 * touch, and hands them out with Take. Past 16 boxes, or past 60% of the window's area, the list
 * becomes one whole-window box. ConvertRow rewrites 0x00RRGGBB words into a visual's channel
 * masks, byte order and pixel width, and IsNativeLayout tells when that rewrite is not needed.
 */
#include "platform/user/x11/x11_damage.h"

#include <algorithm>

namespace x11 {
namespace {

constexpr size_t kMaxBoxes = 16;
// Above this share of the window's area the whole window goes at once.
constexpr double kWholeShare = 0.6;

// Edges compare inclusively, so {0,0,10,10} and {10,0,20,10} touch and join into {0,0,20,10}.
bool Touch(const RECT& a, const RECT& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

RECT Join(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

long long Area(const RECT& r) {
  return static_cast<long long>(r.right - r.left) * static_cast<long long>(r.bottom - r.top);
}

int ShiftOf(uint32_t mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

int WidthOf(uint32_t mask) {
  mask >>= ShiftOf(mask);
  int bits = 0;
  while (mask & 1) {
    mask >>= 1;
    ++bits;
  }
  return bits;
}

// An 8-bit channel placed in a mask of any width.
uint32_t Place(uint32_t value8, uint32_t mask) {
  int width = WidthOf(mask);
  // Scales the value to the mask's width: 0xFF into mask 0xF800 (5 bits at shift 11) gives 0x1F <<
  // 11 = 0xF800.
  uint32_t v = width >= 8 ? value8 << (width - 8) : value8 >> (8 - width);
  return (v << ShiftOf(mask)) & mask;
}

}  // namespace

void DamageList::Reset(int width, int height) {
  width_ = width;
  height_ = height;
  boxes_.clear();
}

void DamageList::Add(RECT box) {
  box.left = std::max<LONG>(box.left, 0);
  box.top = std::max<LONG>(box.top, 0);
  box.right = std::min<LONG>(box.right, width_);
  box.bottom = std::min<LONG>(box.bottom, height_);
  // Reset must set the size first: with a zero size every box clips to nothing and is dropped.
  if (box.left >= box.right || box.top >= box.bottom) return;
  // Merge with every box it meets, until none is met.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < boxes_.size(); ++i) {
      if (Touch(boxes_[i], box)) {
        box = Join(boxes_[i], box);
        boxes_.erase(boxes_.begin() + static_cast<long>(i));
        merged = true;
        // The scan starts over because the grown box may now touch boxes that were already passed.
        break;
      }
    }
  }
  boxes_.push_back(box);
  long long covered = 0;
  // No two boxes touch, so the summed areas are the exact covered area; an 800x600 window
  // collapses to one box once they pass 288000.
  for (const RECT& r : boxes_) covered += Area(r);
  long long whole = static_cast<long long>(width_) * height_;
  if (boxes_.size() > kMaxBoxes || static_cast<double>(covered) > kWholeShare * static_cast<double>(whole))
    boxes_.assign(1, RECT{0, 0, width_, height_});
}

std::vector<RECT> DamageList::Take() {
  std::vector<RECT> out;
  out.swap(boxes_);
  return out;
}

bool IsNativeLayout(const PixelFormat& f) {
  return f.bitsPerPixel == 32 && f.red == 0xFF0000 && f.green == 0xFF00 && f.blue == 0xFF && !f.msbFirst;
}

void ConvertRow(const uint32_t* src, uint8_t* dst, int count, const PixelFormat& f) {
  int bytes = f.bitsPerPixel / 8;
  for (int i = 0; i < count; ++i) {
    uint32_t v = src[i];
    uint32_t out = Place((v >> 16) & 0xFF, f.red) | Place((v >> 8) & 0xFF, f.green) | Place(v & 0xFF, f.blue);
    uint8_t* p = dst + static_cast<size_t>(i) * bytes;
    for (int b = 0; b < bytes; ++b) {
      int shift = f.msbFirst ? 8 * (bytes - 1 - b) : 8 * b;
      p[b] = static_cast<uint8_t>(out >> shift);
    }
  }
}

}  // namespace x11
