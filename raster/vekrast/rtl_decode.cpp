/*
 * Parses the HP-RTL bytes back into rasters and lays them on one white page. Rtl_Decode walks the
 * escape commands, keeping the last size, position, dpi, compression and colour mode in locals.
 * `*rA` opens a raster from those values, each `*bW` row is unpacked into its RGB buffer, and
 * `*rC` appends it to the output. Rtl_Compose then bounds the paper origin and every raster, and
 * copies the rasters in order onto top-row-first page rows.
 */
#include "raster/vekrast/rtl_decode.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// Rasters and pages are bounded so that a corrupt size cannot ask for
// gigabytes: 2 x 10^9 pixels.
constexpr uint64_t kMaxPixels = 2000000000ull;

// Cursor over the bytes; Peek does no bounds check, so callers test More() first.
struct Reader {
  const std::string& bytes;
  size_t at = 0;
  bool More() const { return at < bytes.size(); }
  int Peek() const { return static_cast<unsigned char>(bytes[at]); }
};

// Method 0 copies the data as it is: short data leaves zeros and long data is cut. Method 2 is
// PackBits: n >= 0 copies n+1 literal bytes, n from -1 to -127 repeats the next byte 1-n times,
// and -128 is skipped. For example, FE 55 gives 55 55 55. Output past row_bytes is dropped, not
// refused.
bool Unpack(const std::string& data, int method, size_t row_bytes, std::vector<uint8_t>* row) {
  row->assign(row_bytes, 0);
  if (method == 0) {
    std::copy_n(data.begin(), std::min(data.size(), row_bytes), row->begin());
    return true;
  }
  size_t o = 0;
  for (size_t i = 0; i < data.size();) {
    const int n = static_cast<int8_t>(data[i++]);
    if (n >= 0) {
      const size_t count = static_cast<size_t>(n) + 1;
      // A literal run must lie wholly inside the data, or the row fails.
      if (i + count > data.size()) return false;
      for (size_t k = 0; k < count; ++k, ++o)
        if (o < row_bytes) (*row)[o] = static_cast<uint8_t>(data[i + k]);
      i += count;
    } else if (n != -128) {
      if (i >= data.size()) return false;
      const size_t count = static_cast<size_t>(1 - n);
      for (size_t k = 0; k < count; ++k, ++o)
        if (o < row_bytes) (*row)[o] = static_cast<uint8_t>(data[i]);
      ++i;
    }
  }
  return true;
}

}  // namespace

bool Rtl_Decode(const std::string& bytes, std::vector<RtlRaster>* out, std::string* why) {
  out->clear();
  Reader r{bytes};
  RtlRaster cur;
  long dpi = 0, width = 0, height = 0, px = 0, py = 0, row_at = -1;
  int method = 0;
  bool mono = true;
  std::vector<uint8_t> row;
  auto fail = [&](const std::string& what) {
    *why = what + " at byte " + std::to_string(r.at);
    return false;
  };
  // Each command is ESC, a character from 0x21 to 0x2F, a group character, then parameters: an
  // optional number and a terminator letter.
  while (r.More()) {
    if (r.Peek() != 0x1B) return fail("data outside a command");
    ++r.at;
    if (!r.More()) return fail("a command cut short");
    const int c1 = r.Peek();
    ++r.at;
    if (c1 == 'E') {  // reset
      // dpi and the open `cur` survive a reset; only the mode, sizes, position and row state
      // return to their start values.
      mono = true, method = 0, width = height = px = py = 0, row_at = -1;
      continue;
    }
    if (c1 < 0x21 || c1 > 0x2F || !r.More()) return fail("an unknown command");
    const int group = r.Peek();
    ++r.at;
    for (;;) {
      size_t start = r.at;
      while (r.More() && (std::isdigit(r.Peek()) || r.Peek() == '-' || r.Peek() == '+' || r.Peek() == '.')) ++r.at;
      const std::string number = bytes.substr(start, r.at - start);
      if (!r.More()) return fail("a command cut short");
      const int term = r.Peek();
      ++r.at;
      // A lowercase terminator chains another parameter in the same group (`ESC*r1s2T`), so the
      // key is built from the uppercased letter; see the break below.
      const char final = static_cast<char>(std::toupper(term));
      const long value = number.empty() ? 0 : std::strtol(number.c_str(), nullptr, 10);
      const std::string key = {static_cast<char>(c1), static_cast<char>(group), final};
      if (final == 'W') {
        // A W parameter's number is the count of data bytes that follow its terminator; the check
        // keeps the substr inside the file.
        if (value < 0 || static_cast<size_t>(value) > bytes.size() - r.at) return fail("data past the end");
        const std::string data = bytes.substr(r.at, static_cast<size_t>(value));
        r.at += static_cast<size_t>(value);
        if (key == "*vW") {
          // Only the 6-byte RGB-by-pixel configuration is accepted. It affects rasters opened
          // after it, and ESC E turns it back to mono.
          if (data.size() != 6 || data[1] != 3) return fail("a colour configuration other than RGB by pixel");
          mono = false;
        } else if (key == "*bW") {
          if (row_at < 0) return fail("a row outside a raster");
          if (row_at >= cur.height) return fail("a row beyond the raster's height");
          // A row's packed width: 12 mono pixels take (12+7)/8 = 2 bytes, and 12 RGB pixels take
          // 36.
          const size_t row_bytes = cur.mono ? static_cast<size_t>((cur.width + 7) / 8) : static_cast<size_t>(cur.width) * 3;
          if (!Unpack(data, method, row_bytes, &row)) return fail("a packed row running past its data");
          uint8_t* dst = cur.rgb.data() + static_cast<size_t>(row_at) * static_cast<size_t>(cur.width) * 3;
          for (long x = 0; x < cur.width; ++x, dst += 3) {
            if (!cur.mono) {
              std::copy_n(row.data() + x * 3, 3, dst);
            } else if (row[static_cast<size_t>(x >> 3)] & (0x80 >> (x & 7))) {
              dst[0] = dst[1] = dst[2] = 0;
            }
          }
          ++row_at;
        } else {
          return fail("an unknown data command");
        }
      } else if (key == "&uD") {
        dpi = value;
      } else if (key == "*tR") {
        dpi = value;
      } else if (key == "*rS") {
        width = value;
      } else if (key == "*rT") {
        height = value;
      } else if (key == "*pX") {
        px = value;
      } else if (key == "*pY") {
        py = value;
      } else if (key == "*bM") {
        if (value != 0 && value != 2) return fail("compression method " + std::to_string(value));
        method = static_cast<int>(value);
      } else if (key == "*rA") {
        if (width <= 0 || height <= 0 || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPixels)
          return fail("a raster without a usable size");
        // The raster takes the settings current at `*rA`; later size or position commands only
        // affect the next raster.
        cur = RtlRaster{px, py, width, height, dpi, mono, {}};
        // Mono rows paint only ink: the rest is paper, white.
        cur.rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 255);
        row_at = 0;
      } else if (key == "*rC") {
        if (row_at < 0) return fail("the end of a raster that was not started");
        out->push_back(std::move(cur));
        cur = RtlRaster{};
        row_at = -1;
      } else {
        return fail(std::string("an unknown command ESC ") + key);
      }
      if (std::isupper(term)) break;
    }
  }
  // A raster opened but never closed by `*rC` fails the whole file.
  if (row_at >= 0) return fail("a raster without its end");
  return true;
}

bool Rtl_Compose(const std::vector<RtlRaster>& rasters, RtlPage* page, std::string* why) {
  // The bounds start at zero, so the page always holds the paper's origin.
  long left = 0, bottom = 0, right = 0, top = 0;
  for (const RtlRaster& r : rasters) {
    left = std::min(left, r.x), bottom = std::min(bottom, r.y);
    right = std::max(right, r.x + r.width), top = std::max(top, r.y + r.height);
  }
  page->left = left, page->bottom = bottom, page->width = right - left, page->height = top - bottom;
  if (page->width <= 0 || page->height <= 0 ||
      static_cast<uint64_t>(page->width) * static_cast<uint64_t>(page->height) > kMaxPixels) {
    *why = "the page of the rasters has no usable size";
    return false;
  }
  page->rgb.assign(static_cast<size_t>(page->width) * static_cast<size_t>(page->height) * 3, 255);
  for (const RtlRaster& r : rasters) {
    for (long i = 0; i < r.height; ++i) {
      // Converts y-up raster rows to top-first page rows. For example, with top=100, r.y=10,
      // height=20 and i=0, the row is 100-1-29=70.
      const long page_row = top - 1 - (r.y + r.height - 1 - i);
      const uint8_t* src = r.rgb.data() + static_cast<size_t>(i) * static_cast<size_t>(r.width) * 3;
      uint8_t* dst = page->rgb.data() + (static_cast<size_t>(page_row) * static_cast<size_t>(page->width) +
                                         static_cast<size_t>(r.x - left)) * 3;
      for (long x = 0; x < r.width; ++x, src += 3, dst += 3) {
        // White mono pixels are paper, not ink, so they leave earlier rasters visible. RGB rasters
        // overwrite everything they cover.
        if (r.mono && src[0] == 255 && src[1] == 255 && src[2] == 255) continue;
        std::copy_n(src, 3, dst);
      }
    }
  }
  return true;
}
