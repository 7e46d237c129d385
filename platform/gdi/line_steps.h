// The pixels of a one-pixel line between pixel positions, as every raster
// path sets them (LineTo through the raster backend, and the cosmetic line
// drawer that skips the per-call set-up), and the store of a solid pixel on
// a 24-bit surface. One definition, so both paths set the same pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/region.h"
#include "platform/gdi/surface.h"

namespace gdi {

// The clip's bounding box within the surface (empty when they miss).
inline RECT ClipBoxOn(const Region& clip, const Surface& s) {
  RECT box = clip.Box();
  if (box.left < 0) box.left = 0;
  if (box.top < 0) box.top = 0;
  if (box.right > s.width) box.right = s.width;
  if (box.bottom > s.height) box.bottom = s.height;
  return box;
}

inline int64_t LineFloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Calls put(x, y, k) for each step k of the line from (ax, ay) to
// (bx, by) whose pixel lies in box (right and bottom exclusive). The line
// takes n steps along its longer axis (x when both are as long), its end
// left out; step k is at major0 + k there and, across, at the pixel nearest
// the true line, a tie going to the larger coordinate:
// minor0 + floor((2 k d + n) / 2n), d the line's extent across. Steps
// outside the box along the longer axis are not visited at all.
template <class Put>
inline void LinePixels(int64_t ax, int64_t ay, int64_t bx, int64_t by, const RECT& box, Put put) {
  // Copies: the pixel stores could otherwise alias the box and the writer's
  // fields, and each step would load them again.
  const int64_t left = box.left, top = box.top, right = box.right, bottom = box.bottom;
  const int64_t dx = bx - ax, dy = by - ay;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const int64_t n = adx > ady ? adx : ady;
  if (n == 0) return;
  const bool xMajor = adx >= ady;
  const int64_t sMaj = xMajor ? (dx < 0 ? -1 : 1) : (dy < 0 ? -1 : 1);
  const int64_t major0 = xMajor ? ax : ay;
  const int64_t lo = xMajor ? left : top, hi = xMajor ? right : bottom;
  int64_t kmin, kmax;
  if (sMaj > 0) {
    kmin = lo - major0 > 0 ? lo - major0 : 0;
    kmax = hi - major0 < n ? hi - major0 : n;
  } else {
    kmin = major0 - hi + 1 > 0 ? major0 - hi + 1 : 0;
    kmax = major0 - lo + 1 < n ? major0 - lo + 1 : n;
  }
  if (kmin >= kmax) return;
  const int64_t minorD = xMajor ? dy : dx, minor0 = xMajor ? ay : ax;
  // The numerator grows by 2 d (at most 2n either way) a step, so the
  // quotient moves by at most one and is carried exactly, without a
  // division for every pixel.
  const int64_t den = 2 * n, inc = 2 * minorD;
  // From the start (most lines) the quotient of n / 2n is 0, no division.
  int64_t quotient = kmin == 0 ? 0 : LineFloorDiv(2 * kmin * minorD + n, den);
  int64_t rest = 2 * kmin * minorD + n - quotient * den;
  for (int64_t k = kmin; k < kmax; ++k) {
    const int64_t mj = major0 + sMaj * k, mn = minor0 + quotient;
    rest += inc;
    if (rest >= den) {
      rest -= den;
      ++quotient;
    } else if (rest < 0) {
      rest += den;
      --quotient;
    }
    const int64_t x = xMajor ? mj : mn, y = xMajor ? mn : mj;
    if (x < left || x >= right || y < top || y >= bottom) continue;
    put(static_cast<int>(x), static_cast<int>(y), k);
  }
}

// Stores one stored value (ColorToStored) into pixels of a 24-bit surface:
// three byte stores, nothing read.
class Solid24Pixels {
 public:
  Solid24Pixels(const Surface& s, uint32_t value)
      : row0_(s.Row(0)),
        step_(s.topDown ? static_cast<ptrdiff_t>(s.stride) : -static_cast<ptrdiff_t>(s.stride)),
        value_(value) {}
  void operator()(int x, int y, int64_t = 0) const {
    uint8_t* out = row0_ + static_cast<ptrdiff_t>(y) * step_ + 3 * static_cast<ptrdiff_t>(x);
    out[0] = static_cast<uint8_t>(value_);
    out[1] = static_cast<uint8_t>(value_ >> 8);
    out[2] = static_cast<uint8_t>(value_ >> 16);
  }

 private:
  uint8_t* row0_;
  ptrdiff_t step_;
  uint32_t value_;
};

}  // namespace gdi
