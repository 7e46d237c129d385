// Reading back the HP-RTL the raster road writes (dib2rtl's subset): the
// rasters of a file with their places on the paper, and a white page that
// shows them as the device would print them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RtlRaster {
  long x = 0, y = 0;  // the lower-left corner on the paper, pixels, y up
  long width = 0, height = 0;
  long dpi = 0;
  bool mono = true;          // 1-bit rows: 1 is ink (black), 0 leaves the paper
  std::vector<uint8_t> rgb;  // width x height x 3, top row first
};

// The rasters of one file's bytes, in order. False with why for anything
// beyond the subset: an unknown command, a compression other than 0 or 2,
// a row beyond the raster's height or running past the data, a row before
// the raster's size.
bool Rtl_Decode(const std::string& bytes, std::vector<RtlRaster>* out, std::string* why);

// A white page holding the paper's origin and every raster; later rasters
// paint over earlier ones (monochrome ones only where they have ink).
struct RtlPage {
  long left = 0, bottom = 0;  // the paper position of the page's lower-left pixel
  long width = 0, height = 0;
  std::vector<uint8_t> rgb;  // top row first
};
bool Rtl_Compose(const std::vector<RtlRaster>& rasters, RtlPage* page, std::string* why);
