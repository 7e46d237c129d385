// Raster operations on rows of stored pixel bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gdi {

inline bool RopUsesPattern(uint8_t rop) { return (((rop >> 4) ^ rop) & 0x0F) != 0; }
inline bool RopUsesSource(uint8_t rop) { return (((rop >> 2) ^ rop) & 0x33) != 0; }
inline bool RopUsesDest(uint8_t rop) { return (((rop >> 1) ^ rop) & 0x55) != 0; }

// D = rop(P, S, D) byte by byte over n bytes; P or S may be null when the
// operation does not use them. Bit (4P + 2S + D) of rop is the result.
void ApplyRop3(uint8_t rop, const uint8_t* p, const uint8_t* s, uint8_t* d, size_t n);

// One value under a ROP2 code (1..16): bit (2P + D) of (code - 1).
inline uint32_t ApplyRop2(int rop2, uint32_t p, uint32_t d) {
  unsigned t = static_cast<unsigned>(rop2 - 1) & 15;
  uint32_t r = 0;
  if (t & 1) r |= ~p & ~d;
  if (t & 2) r |= ~p & d;
  if (t & 4) r |= p & ~d;
  if (t & 8) r |= p & d;
  return r;
}

}  // namespace gdi
