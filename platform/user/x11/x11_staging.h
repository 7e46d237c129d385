// A shown window's staging image: the picture the presenter puts, written
// by the owning thread as it paints. In the layer's own pixel layout the
// presenter lends it the image it puts from (a MIT-SHM segment, or the
// memory XPutImage sends), so damage is copied once, from the surface
// straight into what the server reads. While a put from that image is
// under way, writes go aside and land when it is done, so the owner never
// waits for the server and the server never reads a half-drawn picture.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/user/user_types.h"
#include "platform/user/x11/x11_damage.h"

namespace x11 {

class Staging {
 public:
  // Every member below is used under mu.
  std::mutex mu;
  DamageList damage;

  int width() const { return width_; }
  int height() const { return height_; }
  // A new picture (white), all damaged; a lent buffer is given back unread.
  void Resize(int w, int h);
  // Copies box of a surface of this image's size (0x00RRGGBB, top-down)
  // and damages it.
  void Write(const RECT& box, const uint32_t* surface);
  // The picture's row y as the server should see it.
  const uint32_t* Row(int y) const { return Picture() + static_cast<size_t>(y) * width_; }

  // Lends a buffer of this image's size (stride width): the picture is
  // copied into it and lives there until TakeBack or Resize.
  void Lend(uint32_t* buffer);
  uint32_t* Lent() const { return lent_; }
  // The picture returns into private memory (before the buffer goes).
  void TakeBack();
  // The server reads the lent buffer from now until EndRead.
  void BeginRead() { reading_ = lent_ != nullptr; }
  void EndRead();
  bool Reading() const { return reading_; }

 private:
  const uint32_t* Picture() const { return lent_ ? lent_ : pixels_.data(); }
  void CopyBox(const RECT& box, const uint32_t* from, uint32_t* to) const;

  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;  // the picture while nothing is lent
  uint32_t* lent_ = nullptr;
  bool reading_ = false;
  // Writes made while the server reads: whole boxes of held_, in order.
  std::vector<uint32_t> held_;
  std::vector<RECT> heldBoxes_;
};

}  // namespace x11
