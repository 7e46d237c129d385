/*
 * Applies a three-operand raster operation to a row of bytes. Common codes use direct loops or
 * memory calls, and any other code uses a bitwise sum of products.
 */
#include "platform/gdi/rop.h"

#include <cstring>

namespace gdi {
namespace {

template <typename F>
void Each(uint8_t* d, const uint8_t* s, size_t n, F f) {
  for (size_t i = 0; i < n; ++i) d[i] = f(s[i], d[i]);
}

// Each set bit m of rop adds the term where P, S and D match bits 2, 1 and 0 of m. A null P or S
// reads as 0. Example: 0x88 has bits 3 and 7, the terms ~P&S&D and P&S&D, which together give S&D.
void Generic(uint8_t rop, const uint8_t* p, const uint8_t* s, uint8_t* d, size_t n) {
  uint8_t terms[8];
  int count = 0;
  for (int m = 0; m < 8; ++m)
    if ((rop >> m) & 1) terms[count++] = static_cast<uint8_t>(m);
  for (size_t i = 0; i < n; ++i) {
    uint8_t pv = p ? p[i] : 0, sv = s ? s[i] : 0, dv = d[i];
    uint8_t r = 0;
    for (int k = 0; k < count; ++k) {
      uint8_t m = terms[k];
      r |= static_cast<uint8_t>(((m & 4) ? pv : ~pv) & ((m & 2) ? sv : ~sv) & ((m & 1) ? dv : ~dv));
    }
    d[i] = r;
  }
}

}  // namespace

void ApplyRop3(uint8_t rop, const uint8_t* p, const uint8_t* s, uint8_t* d, size_t n) {
  // Each passes the source or pattern byte first and the destination byte second. memmove lets s
  // and d overlap.
  switch (rop) {
    case 0xCC: std::memmove(d, s, n); return;                                   // SRCCOPY
    case 0x88: Each(d, s, n, [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a & b); }); return;
    case 0xEE: Each(d, s, n, [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a | b); }); return;
    case 0x66: Each(d, s, n, [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a ^ b); }); return;
    case 0x22: Each(d, s, n, [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(~a & b); }); return;
    case 0x33: Each(d, s, n, [](uint8_t a, uint8_t) { return static_cast<uint8_t>(~a); }); return;
    case 0xF0: std::memcpy(d, p, n); return;                                    // PATCOPY
    case 0x5A: Each(d, p, n, [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a ^ b); }); return;
    case 0x00: std::memset(d, 0, n); return;                                    // BLACKNESS
    case 0xFF: std::memset(d, 0xFF, n); return;                                 // WHITENESS
    case 0x55: for (size_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(~d[i]); return;
    case 0xAA: return;
    default: Generic(rop, p, s, d, n);
  }
}

}  // namespace gdi
