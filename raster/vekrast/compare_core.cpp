/*
 * Measures how closely a raster matches a render on the same pixel grid, giving three match
 * fractions and, on request, a per-pixel map of misses. Spread grows or shrinks 0/1 masks so that
 * the checks tolerate a pixel or two of misplacement, and ChannelDistance gives the largest
 * per-channel colour difference. RastCompare_Measure builds its masks once, then walks every pixel
 * the raster reaches.
 */
#include "raster/vekrast/compare_core.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Chebyshev growth (max) or shrinking (min) of a 0/1 mask by r pixels, in two
// separable passes; pixels past the picture's edge count as `outside`.
std::vector<uint8_t> Spread(const std::vector<uint8_t>& mask, int w, int h, int r, bool grow, uint8_t outside) {
  // rows holds the horizontal pass and out the vertical pass over rows, so each pass costs (2r+1)
  // reads per pixel.
  std::vector<uint8_t> rows(mask.size()), out(mask.size());
  auto pick = [grow](uint8_t a, uint8_t b) { return grow ? std::max(a, b) : std::min(a, b); };
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = mask.data() + static_cast<size_t>(y) * w;
    uint8_t* dst = rows.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      uint8_t v = src[x];
      // For example, with r=2, growing and outside 0, a lone 1 at x=5 sets x=3..7; shrinking with
      // outside 0 clears every pixel within 2 of the picture's edge.
      for (int k = x - r; k <= x + r; ++k) v = pick(v, k < 0 || k >= w ? outside : src[k]);
      dst[x] = v;
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t v = rows[static_cast<size_t>(y) * w + x];
      for (int k = y - r; k <= y + r; ++k) v = pick(v, k < 0 || k >= h ? outside : rows[static_cast<size_t>(k) * w + x]);
      out[static_cast<size_t>(y) * w + x] = v;
    }
  }
  return out;
}

int ChannelDistance(const uint8_t* a, const uint8_t* b) {
  // For example, (10,200,30) against (40,190,30) gives 30.
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

}  // namespace

RastCompareResult RastCompare_Measure(const RastCompareInput& in) {
  RastCompareResult result;
  const int w = in.width, h = in.height;
  // An empty size leaves every fraction uncounted, so each Value() is 1 and Holds() is true.
  if (w <= 0 || h <= 0) return result;
  auto at = [w](int x, int y) { return static_cast<size_t>(y) * w + static_cast<size_t>(x); };
  // Raster ink: a colour that neither the paper nor an image of the render
  // has within 2 pixels, so a raster a pixel or two off is no ink.
  static const uint8_t kWhite[3] = {255, 255, 255};
  const std::vector<uint8_t> near_image =
      in.ink_outside_images ? Spread(in.image, w, h, 2, true, 0) : std::vector<uint8_t>();
  auto raster_ink = [&](int x, int y) -> int {  // -1 where the raster does not reach
    const uint8_t* p = in.raster(x, y);
    if (!p || (in.ink_outside_images && near_image[at(x, y)])) return -1;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const size_t q = at(nx, ny);
        // A colour within 48 of the paper or of any nearby image colour is taken for paper or a
        // shifted image, not ink.
        if (ChannelDistance(p, in.image[q] ? in.image_rgb.data() + q * 3 : kWhite) <= 48) return 0;
      }
    return 1;
  };
  if (in.keep_misses) result.misses.assign(static_cast<size_t>(w) * h, kRastMissNone);
  auto miss = [&](size_t i, uint8_t what) {
    if (in.keep_misses) result.misses[i] = what;
  };
  // image_core keeps image pixels more than 2 from the image's edge and from the picture's edge;
  // near_ink later drops those within 2 of the render's ink.
  const std::vector<uint8_t> image_core = Spread(in.image, w, h, 2, false, 0);
  const std::vector<uint8_t> near_ink = Spread(in.ink, w, h, 2, true, 0);
  // A negative ink_reach is clamped to 0, so raster ink must then fall on a render ink pixel
  // itself.
  const std::vector<uint8_t> ink_reach = Spread(in.ink, w, h, std::max(in.ink_reach, 0), true, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t i = at(x, y);
      const uint8_t* p = in.raster(x, y);
      if (!p) continue;
      if (image_core[i] && !near_ink[i]) {
        ++result.image.counted;
        if (ChannelDistance(p, in.image_rgb.data() + i * 3) <= 2) ++result.image.matched;
        else miss(i, kRastMissImage);
      }
      if (in.ink[i] && !(in.ink_outside_images && near_image[i])) {
        ++result.render_ink.counted;
        bool found = false;
        // Each raster_ink call scans 5x5 neighbours, so this 3x3 search can make up to 225 colour
        // checks for one render ink pixel.
        for (int dy = -1; dy <= 1 && !found; ++dy)
          for (int dx = -1; dx <= 1 && !found; ++dx) {
            const int nx = x + dx, ny = y + dy;
            found = nx >= 0 && ny >= 0 && nx < w && ny < h && raster_ink(nx, ny) == 1;
          }
        if (found) ++result.render_ink.matched;
        else miss(i, kRastMissRenderInk);
      }
      // A pixel can count in all three measures, and each later miss overwrites the earlier one,
      // so a raster-ink miss wins in misses.
      if (raster_ink(x, y) == 1) {
        ++result.raster_ink.counted;
        if (ink_reach[i]) ++result.raster_ink.matched;
        else miss(i, kRastMissRasterInk);
      }
    }
  }
  return result;
}
