// The three measures of `vekrast compare`, on pictures already brought to the
// render's pixel grid: the monitor's render of a sheet's drawing (its ink and
// its images) against the raster the raster road made of it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct RastCompareInput {
  int width = 0, height = 0;  // the render's size; rows top first
  std::vector<uint8_t> ink;        // 1 where the render draws vectors or text
  std::vector<uint8_t> image;      // 1 inside a pasted or background image
  std::vector<uint8_t> image_rgb;  // the render's image colours, 3 bytes a pixel
  // The raster's images keep their colours only roughly (plain mode: an
  // 8-bit target whose palette the images fill): ink is then compared
  // outside the images alone, more than 2 pixels from them.
  bool ink_outside_images = false;
  // The raster's colour (3 bytes) at render pixel (x, y); null where the
  // raster's page does not reach, or within 2 pixels of its edge.
  std::function<const uint8_t*(int x, int y)> raster;
  int ink_reach = 1;  // half the widest pen plus 1, pixels
  bool keep_misses = false;  // fill RastCompareResult::misses
};

// What a pixel of the render missed, for a picture of the differences.
enum : uint8_t { kRastMissNone = 0, kRastMissImage = 1, kRastMissRenderInk = 2, kRastMissRasterInk = 3 };

struct RastCompareFraction {
  uint64_t matched = 0, counted = 0;
  // Nothing to count matches: a sheet without images has no image to miss.
  double Value() const { return counted ? static_cast<double>(matched) / static_cast<double>(counted) : 1.0; }
};

struct RastCompareResult {
  // Image pixels (more than 2 pixels from an image's edge and from the
  // render's ink) whose raster colour is within 2 per channel.
  RastCompareFraction image;
  // The render's ink pixels with raster ink within 1 pixel.
  RastCompareFraction render_ink;
  // The raster's ink pixels with the render's ink within ink_reach pixels.
  RastCompareFraction raster_ink;
  // With keep_misses: per render pixel, kRastMiss*.
  std::vector<uint8_t> misses;
  bool Holds() const {
    return image.Value() >= 0.995 && render_ink.Value() >= 0.99 && raster_ink.Value() >= 0.99;
  }
};

// Raster ink: a pixel whose colour differs by more than 48 in a channel from
// the paper (white) and from the render's images at every pixel within 2 of
// it: vector ink, on the paper or drawn over an image, and not an image or
// an image's edge a pixel or two off.
RastCompareResult RastCompare_Measure(const RastCompareInput& in);
