/*
 * Writes a source block into a rectangle of a target BMP file under the colour rules of the depth
 * pair. PasteRows first refuses pairs PairCode rejects. For palette targets it merges the source
 * colours into the target palette and rewrites that palette if it changed. It then builds a Plan
 * mapping each source index, or each 24-bit pixel, to a target pixel. Last, it streams rows
 * through a write region, adding a read region on the same rectangle when skipped pixels must keep
 * the target's values. Rows go as a whole-region copy, as per-row copies or inversions, or pixel
 * by pixel.
 */
#include "raster/rastimg/paste_rows.h"

#include "raster/rastimg/file_handles.h"
#include "raster/rastimg/rast_image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "drawlib/bmp_files.h"
#include "drawlib/bmp_layout.h"
#include "drawlib/dib_ops.h"
#include "driver/common/bmp_file_ops.h"
#include "platform/kernel/crt.h"

namespace rastimg {
namespace {

void SetPixel(uint8_t* row, int64_t x, int bits, int value) {
  Bmp_SetPaletteIndex(row, static_cast<uint64_t>(x), bits, value);
}

// Only red, green and blue are compared; the reserved byte is ignored.
bool Same(const RGBQUAD& a, COLORREF c) {
  return a.rgbRed == GetRValue(c) && a.rgbGreen == GetGValue(c) && a.rgbBlue == GetBValue(c);
}

// The code of a depth pair that cannot be pasted, 0 for one that can.
int PairCode(int target_bits, int source_bits, int code_base) {
  // Target 1 and 24 take sources of 1, 8 or 24 bits, target 8 only 1 or 8, and other targets
  // nothing. With base -9152, target 8 and source 24 give -9153.
  const bool source_ok = source_bits == 1 || source_bits == 8 || source_bits == 24;
  switch (target_bits) {
    case 1: return source_ok ? 0 : code_base;
    case 8: return source_bits == 1 || source_bits == 8 ? 0 : code_base - 1;
    case 24: return source_ok ? 0 : code_base - 2;
    default: return code_base - 3;
  }
}

// What each source pixel becomes: for palette sources a table by index
// (-1 not written), for 24-bit sources a rule per pixel.
struct Plan {
  std::vector<int> index_to;     // palette sources into palette targets
  std::vector<RGBQUAD> colours;  // palette sources into 24-bit targets
  std::vector<bool> skip;        // palette sources: index not written
  // Target palette indices of the darker and the lighter of the two entries.
  int dark = 1, light = 0;       // one-bit targets
  // -1 when nothing is skipped by side.
  int skip_side = -1;            // one-bit targets: the entry a transparent colour keeps
  // copy_bytes moves source rows unchanged. invert_bytes flips every bit, for one-bit pairs whose
  // entries are swapped.
  bool copy_bytes = false, invert_bytes = false;
  // Set when some pixels are skipped and must keep what the target already has.
  bool reads_target = false;
};

}  // namespace

void ExtractPixels(const uint8_t* row, int64_t x, int64_t width, int bits, uint8_t* out) {
  if (bits >= 8) {
    // Pixels of 8 and 24 bits start on byte boundaries, so a plain byte copy suffices.
    std::memcpy(out, row + x * (bits / 8), static_cast<size_t>(width * (bits / 8)));
    return;
  }
  // The output is cleared first so padding bits past width come out 0.
  std::memset(out, 0, Bmp_RowBytes64(width, bits));
  for (int64_t i = 0; i < width; ++i) SetPixel(out, i, bits, Bmp_PaletteIndex(row, static_cast<uint64_t>(x + i), bits));
}

// Strict < keeps the first of equal distances, and a count of 0 returns 0. For (100,100,100)
// against black and white, the distances are 30000 and 72075, so entry 0 wins.
int NearestEntry(const RGBQUAD& c, const RGBQUAD* palette, int count) {
  int best = 0;
  long best_d = -1;
  for (int i = 0; i < count; ++i) {
    const long dr = c.rgbRed - palette[i].rgbRed, dg = c.rgbGreen - palette[i].rgbGreen,
               db = c.rgbBlue - palette[i].rgbBlue;
    const long d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

int PasteRows(const char* target, int left, int top, const PasteSource& src, const COLORREF* transparent,
              int code_base) {
  BITMAPINFOHEADER th{};
  int rc = Bmp_ReadInfoHeader(target, &th);
  if (rc != 0) return rc;
  const int tb = th.biBitCount, sb = src.bits;
  rc = PairCode(tb, sb, code_base);
  if (rc != 0) return rc;
  // An empty block succeeds without touching the file, not even its palette.
  if (src.width < 1 || src.height < 1) return 0;

  // The target's palette, with the source's colours merged in where they
  // may go; a merge that does not fit leaves colours for the nearest entry.
  std::vector<RGBQUAD> tpal;
  if (tb <= 8) {
    // The call with null gives the palette size in bytes, four per entry.
    rc = BmpFile_GetPalette(target, nullptr);
    if (rc < 0) return rc;
    tpal.resize(static_cast<size_t>(rc) / 4);
    if (!tpal.empty() && BmpFile_GetPalette(target, tpal.data()) < 0) return -9151;
    std::vector<RGBQUAD> add;
    // Sources no deeper than the target add their palette. 8- and 24-bit sources into one bit add
    // only black and white.
    if (sb <= tb) add = src.palette;
    else if (tb == 1) add = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    if (!add.empty()) {
      std::vector<RGBQUAD> merged(tpal.size() + add.size());
      // n counts the merged entries, the target's own first.
      int n = BmpFile_PaletteMerge(merged.data(), tpal.data(), static_cast<int>(tpal.size()), add.data(),
                                   static_cast<int>(add.size()));
      if (n < 0) return n;
      if (n > static_cast<int>(tpal.size())) {
        // New colours go into the file's room for palette entries: a target
        // made with one colour used has room for its whole depth. The
        // colours that do not fit take the nearest entry.
        const size_t room = std::max<size_t>(tpal.size(), std::max(0, RastImg_PaletteRoom(target)));
        // Colours past the room are dropped and later map to their nearest entry.
        const size_t used = std::min(room, static_cast<size_t>(n));
        bool changed = used != tpal.size();
        // Only the first three bytes of each entry are compared, so a reserved byte alone never
        // forces a rewrite.
        for (size_t i = 0; i < std::min(used, tpal.size()); ++i) changed |= std::memcmp(&merged[i], &tpal[i], 3) != 0;
        if (changed) {
          // tpal now matches the file, so the index mapping below uses the written palette.
          tpal.assign(merged.begin(), merged.begin() + static_cast<long>(used));
          rc = RastImg_WritePalette(target, tpal.data(), static_cast<int>(used));
          if (rc != 0) return rc;
        }
      }
    }
  }

  Plan plan;
  const int entries = static_cast<int>(src.palette.size());
  // full is 2 for one-bit sources, 256 for eight-bit ones and 0 for 24 bits.
  const int full = sb <= 8 ? 1 << sb : 0;
  if (tb == 1) {
    const int d0 = Dib_Darkness(tpal[0].rgbRed, tpal[0].rgbGreen, tpal[0].rgbBlue);
    const int d1 = tpal.size() > 1 ? Dib_Darkness(tpal[1].rgbRed, tpal[1].rgbGreen, tpal[1].rgbBlue) : d0;
    // The darker of the two target entries becomes dark. Equal darkness picks entry 0.
    plan.dark = d1 > d0 ? 1 : 0;
    plan.light = 1 - plan.dark;
    // A transparent colour of darkness below 51 falls on the light side, so every source pixel
    // mapped there is skipped. One-bit sources match the exact colour instead.
    if (transparent && sb > 1)
      plan.skip_side = Dib_Darkness(GetRValue(*transparent), GetGValue(*transparent), GetBValue(*transparent)) < 51
                           ? plan.light
                           : plan.dark;
  }
  if (sb <= 8) {
    // Indices beyond the source palette stay unmapped and skipped.
    plan.index_to.assign(static_cast<size_t>(full), -1);
    plan.skip.assign(static_cast<size_t>(full), true);  // beyond the palette
    plan.colours.resize(static_cast<size_t>(full));
    for (int i = 0; i < entries && i < full; ++i) {
      const RGBQUAD& c = src.palette[static_cast<size_t>(i)];
      // Exact-colour transparency applies only when the source is no deeper than the target; 8-bit
      // into 1-bit is decided by side below.
      plan.skip[static_cast<size_t>(i)] = transparent && sb <= tb ? Same(c, *transparent) : false;
      plan.colours[static_cast<size_t>(i)] = c;
      if (tb == 1 && sb > 1) {
        // Darkness 51 or more is dark, the same split as the 24-bit path's d > 50.
        const int side = Dib_Darkness(c.rgbRed, c.rgbGreen, c.rgbBlue) < 51 ? plan.light : plan.dark;
        plan.index_to[static_cast<size_t>(i)] = side;
        plan.skip[static_cast<size_t>(i)] = side == plan.skip_side;
      } else if (tb <= 8) {
        int found = BmpFile_PaletteFind(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue), tpal.data(), static_cast<int>(tpal.size()));
        // Colours the merge could not fit have no exact match and take the nearest entry.
        if (found == kBmpNoPaletteIndex) found = NearestEntry(c, tpal.data(), static_cast<int>(tpal.size()));
        plan.index_to[static_cast<size_t>(i)] = found;
      }
    }
    // Identity needs every index to map to itself, so a partly filled source palette, whose unused
    // indices are -1, never copies bytes.
    bool any_skip = false, identity = sb == tb, swapped = sb == 1 && tb == 1;
    for (int i = 0; i < full; ++i) {
      any_skip |= plan.skip[static_cast<size_t>(i)];
      identity &= plan.index_to[static_cast<size_t>(i)] == i;
      swapped &= plan.index_to[static_cast<size_t>(i)] == 1 - i;
    }
    // Any transparent colour, even one that matches nothing, forces the per-pixel path.
    plan.copy_bytes = !transparent && !any_skip && identity;
    plan.invert_bytes = !transparent && !any_skip && swapped;
    plan.reads_target = any_skip;
  } else {
    // 24-bit sources copy only into 24-bit targets with no transparency and no gamma. 24 into 1
    // always converts.
    plan.copy_bytes = tb == 24 && !transparent && !src.gamma;
    plan.reads_target = transparent != nullptr;
  }

  const SIZE size{src.width, src.height};
  uint64_t row_bytes = 0;
  // row_bytes receives the size of a target row in the region.
  Region out(BmpFile_RegionOpen(target, POINT{left, top}, size, kBmpRegionWrite, &row_bytes));
  if (!out) return -9151;
  Region in;
  if (plan.reads_target) {
    // A second region on the same rectangle reads the target's rows before they are overwritten.
    in.reset(BmpFile_RegionOpen(target, POINT{left, top}, size, kBmpRegionRead, nullptr));
    if (!in) return -9151;
  }
  RECT got{};
  BmpFile_RegionRect(out.get(), &got, nullptr);
  // The loops use the rectangle the region actually opened.
  const int width = got.right - got.left, height = got.bottom - got.top;
  // Four bytes of slack beyond each row's size.
  std::vector<uint8_t> srow(Bmp_RowBytes64(src.width, sb) + 4), trow(row_bytes + 4);
  const uint8_t* g = src.gamma;
  if (plan.copy_bytes && src.region) {
    rc = BmpFile_RegionCopyRows(src.region, out.get(), height);
    // 1 means every row moved. kBmpRegionNoDirectCopy falls back to fetching rows, and any other
    // result is a failure.
    if (rc == 1) return 0;
    if (rc != kBmpRegionNoDirectCopy) return -9151;
  }
  for (int k = 0; k < height; ++k) {
    if (!src.fetch(k, srow.data())) return -9151;
    if (plan.copy_bytes || plan.invert_bytes) {
      // Flipping each byte turns index 0 into 1 and 1 into 0 for every pixel of a one-bit row.
      if (plan.invert_bytes) BmpFile_InvertBytes(srow.data(), Bmp_RowBytes64(width, sb));
      if (BmpFile_RegionPutRow(srow.data(), out.get()) != 1) return -9151;
      continue;
    }
    if (in) {
      if (BmpFile_RegionGetRow(trow.data(), in.get()) != 1) return -9151;
    } else {
      // Without a read region nothing is skipped, so every pixel is written and the zeros only
      // fill padding.
      std::memset(trow.data(), 0, trow.size());
    }
    uint8_t* t = trow.data();
    const uint8_t* s = srow.data();
    if (sb <= 8) {
      for (int x = 0; x < width; ++x) {
        const auto i = static_cast<size_t>(Bmp_PaletteIndex(s, static_cast<uint64_t>(x), sb));
        if (plan.skip[i]) continue;
        if (tb == 24) {
          const RGBQUAD& c = plan.colours[i];
          // File pixels are stored blue, green, red.
          t[x * 3] = c.rgbBlue;
          t[x * 3 + 1] = c.rgbGreen;
          t[x * 3 + 2] = c.rgbRed;
        } else {
          SetPixel(t, x, tb, plan.index_to[i]);
        }
      }
    } else {
      const uint8_t tr = transparent ? GetRValue(*transparent) : 0, tg = transparent ? GetGValue(*transparent) : 0,
                    tbl = transparent ? GetBValue(*transparent) : 0;
      for (int x = 0; x < width; ++x, s += 3) {
        if (tb == 24) {
          // Source bytes are blue, green, red, so the comparison runs in that order; tbl holds
          // blue because tb already names the target depth.
          if (transparent && s[0] == tbl && s[1] == tg && s[2] == tr) continue;
          t[x * 3] = g ? g[s[0]] : s[0];
          t[x * 3 + 1] = g ? g[s[1]] : s[1];
          t[x * 3 + 2] = g ? g[s[2]] : s[2];
        } else {  // one-bit target by darkness
          // The gamma is applied before darkness is judged.
          const int d = g ? Dib_Darkness(g[s[2]], g[s[1]], g[s[0]]) : Dib_Darkness(s[2], s[1], s[0]);
          const int side = d > 50 ? plan.dark : plan.light;
          if (side != plan.skip_side) SetPixel(t, x, 1, side);
        }
      }
    }
    if (BmpFile_RegionPutRow(trow.data(), out.get()) != 1) return -9151;
  }
  return 0;
}

}  // namespace rastimg
