#include "raster/rastctl/pen_colours.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/kernel/crt.h"
#include "raster/rastimg/rast_image.h"

namespace {

constexpr size_t kPaletteEntries = 256;

bool Same(const RGBQUAD& a, const RGBQUAD& b) {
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

bool RastCtl_PenColours(const char* primitive_path, std::vector<RGBQUAD>* colours, std::string* why) {
  colours->clear();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(crt_fopen(primitive_path, "rb"), std::fclose);
  if (!file) {
    if (why) *why = std::string("cannot read the primitive file ") + primitive_path;
    return false;
  }
  // Texts may be long; a line longer than the buffer goes on in the next
  // read, which is never taken for the start of a record.
  char line[4096];
  bool line_start = true, have_pen = false, pen_counted = false;
  RGBQUAD pen{};
  for (int head = 0; std::fgets(line, sizeof line, file.get());) {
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
      for (const RGBQUAD& q : *colours) known = known || Same(q, pen);
      if (!known) colours->push_back(pen);
      if (colours->size() == kPaletteEntries) break;
    }
  }
  if (std::ferror(file.get())) {
    if (why) *why = std::string("cannot read the primitive file ") + primitive_path;
    return false;
  }
  return true;
}

bool RastCtl_AddPenColours(const char* target_path, int target_bits, const char* primitive_path, std::string* why) {
  if (target_bits > 8) return true;
  std::vector<RGBQUAD> colours;
  if (!RastCtl_PenColours(primitive_path, &colours, why)) return false;
  if (colours.empty()) return true;
  const int rc = RastImg_AddColours(target_path, colours.data(), static_cast<int>(colours.size()));
  if (rc < 0 && why) *why = std::string("the pens' colours cannot join the palette of ") + target_path + ": " + std::to_string(rc);
  return rc >= 0;
}
