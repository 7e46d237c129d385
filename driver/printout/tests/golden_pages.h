// The golden script's pages against testdata/golden-N.png: pixels of two
// renderings compared with a tolerance, as the golden tests of the file
// printer and of the test scheduler both check them.
#pragma once

#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

struct GoldenImage {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

inline bool Golden_LoadPng(const std::string& path, GoldenImage* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out->width = int(image.width), out->height = int(image.height);
  out->rgb.resize(PNG_IMAGE_SIZE(image));
  bool ok = png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

// The share of pixels that differ by more than 64 in a channel (1.0 for
// images of other sizes).
inline double Golden_Differing(const GoldenImage& a, const GoldenImage& b) {
  if (a.width != b.width || a.height != b.height) return 1.0;
  size_t bad = 0, n = size_t(a.width) * a.height;
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(a.rgb[i * 3 + c]) - int(b.rgb[i * 3 + c])) > 64) {
        ++bad;
        break;
      }
  return double(bad) / double(n);
}

inline std::string Golden_Png(int page) {
  return std::string(PRINTOUT_TESTDATA) + "/golden-" + std::to_string(page) + ".png";
}
