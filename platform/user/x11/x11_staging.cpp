/*
 * Writes clip their box to the image and copy it row by row into the lent buffer or the private
 * pixels, or, while the server reads, into a held copy whose whole boxes EndRead copies back in
 * the order written. Resize forgets any lent buffer and held writes and starts a white, fully
 * damaged picture. Lend moves the picture into an outside buffer and TakeBack brings it back,
 * ending any read first. Each accepted write also adds its box to the damage.
 */
#include "platform/user/x11/x11_staging.h"

#include <algorithm>
#include <cstring>

namespace x11 {
namespace {

bool Contains(const RECT& outer, const RECT& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

}  // namespace

// Source and target share the stride width_, so one offset serves both; the box must already lie
// inside the image. Example: width 10, box left 2 to 5, row 3 copies 3 pixels (12 bytes) from
// offset 32.
void Staging::CopyBox(const RECT& box, const uint32_t* from, uint32_t* to) const {
  const size_t count = static_cast<size_t>(box.right - box.left);
  for (int y = box.top; y < box.bottom; ++y) {
    const size_t at = static_cast<size_t>(y) * width_ + box.left;
    std::memcpy(to + at, from + at, count * 4);
  }
}

void Staging::Resize(int w, int h) {
  width_ = std::max(1, w);
  height_ = std::max(1, h);
  lent_ = nullptr;
  reading_ = false;
  std::vector<uint32_t>().swap(held_);
  heldBoxes_.clear();
  pixels_.assign(static_cast<size_t>(width_) * height_, 0xFFFFFFFFu);
  damage.Reset(width_, height_);
  damage.AddAll();
}

void Staging::Write(const RECT& box, const uint32_t* surface) {
  RECT b{std::max<LONG>(box.left, 0), std::max<LONG>(box.top, 0), std::min<LONG>(box.right, width_),
         std::min<LONG>(box.bottom, height_)};
  // A box wholly off the image clips to nothing, e.g. left -5, right -1 becomes left 0, right -1,
  // and nothing is copied or damaged.
  if (b.left >= b.right || b.top >= b.bottom) return;
  if (reading_) {
    // held_ is allocated at full size on the first write of a read and reused after that.
    if (held_.size() != static_cast<size_t>(width_) * height_)
      held_.assign(static_cast<size_t>(width_) * height_, 0);
    // Only whole written boxes are copied back later: a box within a newer
    // one is dropped, never joined into pixels nobody wrote.
    heldBoxes_.erase(std::remove_if(heldBoxes_.begin(), heldBoxes_.end(),
                                    [&](const RECT& old) { return Contains(b, old); }),
                     heldBoxes_.end());
    heldBoxes_.push_back(b);
    CopyBox(b, surface, held_.data());
  } else {
    CopyBox(b, surface, lent_ ? lent_ : pixels_.data());
  }
  damage.Add(b);
}

void Staging::Lend(uint32_t* buffer) {
  if (buffer == nullptr) return;
  std::memcpy(buffer, Picture(), static_cast<size_t>(width_) * height_ * 4);
  lent_ = buffer;
  reading_ = false;
  // The picture lives in the buffer now; private memory is not kept twice.
  std::vector<uint32_t>().swap(pixels_);
}

void Staging::TakeBack() {
  if (lent_ == nullptr) return;
  EndRead();
  // The held writes land in the lent buffer before it is copied back, so none are lost.
  pixels_.assign(lent_, lent_ + static_cast<size_t>(width_) * height_);
  lent_ = nullptr;
}

void Staging::EndRead() {
  reading_ = false;
  if (lent_ != nullptr)
    for (const RECT& b : heldBoxes_) CopyBox(b, held_.data(), lent_);
  heldBoxes_.clear();
}

}  // namespace x11
