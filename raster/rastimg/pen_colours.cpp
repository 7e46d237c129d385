#include "raster/rastimg/pen_colours.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drawlib/bmp_files.h"
#include "raster/rastimg/rast_image.h"

namespace {

constexpr size_t kPaletteEntries = 256;

bool SameColour(const RGBQUAD& a, const RGBQUAD& b) {
  return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

// "0 red green blue width": the colour, or false for any other record.
bool PenRecord(const char* line, RGBQUAD* colour) {
  if (line[0] != '0' || line[1] != ' ') return false;
  char* end = nullptr;
  long rgb[3];
  const char* at = line + 2;
  for (long& value : rgb) {
    value = std::strtol(at, &end, 10);
    if (end == at || value < 0 || value > 255) return false;
    at = end;
  }
  *colour = RGBQUAD{static_cast<BYTE>(rgb[2]), static_cast<BYTE>(rgb[1]), static_cast<BYTE>(rgb[0]), 0};
  return true;
}

// The head lines and the records that only set state (line types, faces,
// sizes, styles, modes) draw nothing.
bool Draws(const char* line) { return line[0] >= '1' && line[0] <= '9'; }

}  // namespace

bool RastImg_PenColours(std::FILE* primitives, std::vector<RGBQUAD>* colours) {
  colours->clear();
  // Texts may be long; a line longer than the buffer goes on in the next
  // read, which is never taken for the start of a record.
  char line[4096];
  bool line_start = true, have_pen = false, pen_counted = false;
  RGBQUAD pen{};
  for (int head = 0; std::fgets(line, sizeof line, primitives);) {
    const bool starts = line_start;
    line_start = std::strchr(line, '\n') != nullptr;
    if (!starts) continue;
    if (head < 4) {
      ++head;
      continue;
    }
    RGBQUAD colour;
    if (PenRecord(line, &colour)) {
      pen = colour;
      have_pen = true;
      pen_counted = false;
    } else if (have_pen && !pen_counted && Draws(line)) {
      pen_counted = true;
      bool known = false;
      for (const RGBQUAD& q : *colours) known = known || SameColour(q, pen);
      if (!known) colours->push_back(pen);
      if (colours->size() == kPaletteEntries) break;
    }
  }
  return !std::ferror(primitives);
}

int RastImg_AddPenColours(const char* target_path, std::FILE* primitives) {
  BITMAPINFOHEADER h{};
  const int rc = Bmp_ReadInfoHeader(target_path, &h);
  if (rc != 0) return rc;
  if (h.biBitCount > 8) return 0;
  std::vector<RGBQUAD> colours;
  if (!RastImg_PenColours(primitives, &colours)) return -9151;
  return colours.empty() ? 0 : RastImg_AddColours(target_path, colours.data(), static_cast<int>(colours.size()));
}
