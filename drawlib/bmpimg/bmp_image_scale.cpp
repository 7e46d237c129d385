/*
 * Bilinear scaling of a 24-bit DIB into a new zeroed global block. SampleAt maps each output row
 * and column back to two neighbouring source rows and columns and a weight between them. Each
 * channel then blends four source bytes and is truncated to 0..255. The old block is freed and the
 * width, height and image size are updated only after the whole new image is written.
 */
#include <cmath>

#include "drawlib/bmp_files.h"
#include "drawlib/bmp_layout.h"
#include "drawlib/bmpimg/bmp_image.h"
#include "drawlib/global_mem.h"
#include "toolframe/mem_blocks.h"

namespace {

// Source position of output index i: i x n / (N + s - 1), its lower
// neighbour (kept inside the source) and the fraction towards the next.
struct Sample {
  int64_t lo, hi;
  double f;
};

Sample SampleAt(int64_t i, int64_t n, int64_t out, double scale) {
  // The divisor is the output length plus scale minus 1: 2 source columns at scale 2 give 4
  // outputs at j x 2 / 5, that is 0, 0.4, 0.8, 1.2.
  double pos = static_cast<double>(i) * static_cast<double>(n) / (static_cast<double>(out) + scale - 1);
  auto lo = static_cast<int64_t>(pos);
  if (lo > n - 1) lo = n - 1;  // a scale above 1 may reach just past the last one
  if (lo < 0) lo = 0;
  // At the last source index hi equals lo, so 1.2 gives lo 1, hi 1 and f 0.2, which is plainly
  // pixel 1.
  return {lo, lo == n - 1 ? lo : lo + 1, pos - static_cast<double>(lo)};
}

}  // namespace

int BmpImg_ScaleBilinear(BITMAPINFO* header, void** bits, double sx, double sy) {
  // This test comes before any argument check, so a scale near 1 returns 0 even with a null
  // header.
  if (std::fabs(sx - 1) <= 0.00001 && std::fabs(sy - 1) <= 0.00001) return 0;
  const int check = Dib_CheckHeader(header ? &header->bmiHeader : nullptr);
  if (check != 0) return check;
  if (!bits || !*bits) return -9000;
  BITMAPINFOHEADER& h = header->bmiHeader;
  if (h.biBitCount != 24) return -9179;
  const int64_t w = h.biWidth;
  const int64_t hgt = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  // Sizes round to nearest: 2 columns x 0.2 gives 0.4 + 0.5 = 0.9, which truncates to 0 and is
  // refused below.
  const double newW = std::trunc(sx * static_cast<double>(w) + 0.5);
  const double newH = std::trunc(sy * static_cast<double>(hgt) + 0.5);
  // The negated comparisons also refuse NaN sizes.
  if (w < 1 || hgt < 1 || !(newW >= 1) || !(newH >= 1)) return -9180;
  if (newW > 0x7FFFFFFF || newH > 0x7FFFFFFF) return -9181;
  const auto W = static_cast<int64_t>(newW), H = static_cast<int64_t>(newH);
  const uint64_t srcRow = Bmp_RowBytes64(w, 24), dstRow = Bmp_RowBytes64(W, 24);
  // Dividing the limit by H keeps the size check itself from overflowing.
  if (dstRow == 0 || dstRow > kDibMaxBytes / static_cast<uint64_t>(H)) return -9181;
  auto* out = static_cast<uint8_t*>(Mem_GlobalAllocZero(1, dstRow * static_cast<uint64_t>(H)));
  if (!out) return -9181;
  const auto* in = static_cast<const uint8_t*>(*bits);
  for (int64_t i = 0; i < H; ++i) {
    const Sample y = SampleAt(i, hgt, H, sy);
    const uint8_t* r0 = in + static_cast<uint64_t>(y.lo) * srcRow;
    const uint8_t* r1 = in + static_cast<uint64_t>(y.hi) * srcRow;
    uint8_t* d = out + static_cast<uint64_t>(i) * dstRow;
    for (int64_t j = 0; j < W; ++j, d += 3) {
      const Sample x = SampleAt(j, w, W, sx);
      for (int c = 0; c < 3; ++c) {
        const double top = (1 - x.f) * r0[x.lo * 3 + c] + x.f * r0[x.hi * 3 + c];
        const double bottom = (1 - x.f) * r1[x.lo * 3 + c] + x.f * r1[x.hi * 3 + c];
        double v = std::trunc((1 - y.f) * top + y.f * bottom);
        d[c] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
      }
    }
  }
  Mem_Free(*bits);
  *bits = out;
  h.biWidth = static_cast<LONG>(W);
  // Scaling keeps the block's row order, so the height keeps its sign.
  h.biHeight = static_cast<LONG>(h.biHeight < 0 ? -H : H);
  h.biSizeImage = static_cast<DWORD>(dstRow * static_cast<uint64_t>(H));
  return 0;
}
