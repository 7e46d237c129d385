/*
 * Writes the pixels of a DIB section into an existing BMP file and reads a DIB's colour table.
 * ReadDib fills a DibPixels with the DIB's header, its pixel buffer and its colour count, and
 * DibPixels::At turns any pixel into a COLORREF. BmpFile_PutDib then loads the DIB's colours
 * through Dib_GetPalette, lets the caller's palette override the leading entries, and opens the
 * file through BmpMapped. It clips the source part and the file area against each other and may
 * grow the file's palette with the DIB's colours. It then converts each pixel to the file's depth
 * and writes it straight into the file's bytes.
 */
#include "driver/common/dib_put.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "drawlib/bmp_layout.h"
#include "drawlib/dib_ops.h"
#include "drawlib/mem_dc.h"
#include "driver/common/bmp_file_ops.h"
#include "driver/common/bmp_mapped.h"
#include "toolframe/mem_blocks.h"

namespace {

// BITMAPINFO with room for a full colour table.
struct InfoBlock {
  // Header first and the table right behind it, so the block can be passed wherever a BITMAPINFO
  // is expected; 256 entries hold the largest table, that of 8 bits.
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

// Deleter that returns the pixel buffer from Dib_GetBits to Mem_Free when the owning DibPixels
// goes away.
struct PixelsFree {
  void operator()(void* p) const { Mem_Free(p); }
};

struct DibPixels {
  InfoBlock info{};
  std::unique_ptr<void, PixelsFree> rows;
  // Stride of one pixel row from Bmp_RowBytes64, kept 64-bit so that row times stride cannot
  // overflow for tall or wide DIBs.
  uint64_t row_bytes = 0;
  // Table entries for palette depths (2 to the bit count, e.g. 16 for 4 bits); 0 for 24 and 32
  // bits.
  int colours = 0;
  // Colour of pixel (x, y), y from the top.
  COLORREF At(int x, int y) const {
    const BITMAPINFOHEADER& h = info.header;
    // Rows are stored bottom-up (ReadDib accepts only a positive height), so y 0 of a 10-row DIB
    // is stored row 9. x and y are not checked against the size.
    const auto* row = static_cast<const uint8_t*>(rows.get()) + (uint64_t(h.biHeight) - 1 - y) * row_bytes;
    switch (h.biBitCount) {
      // True-colour rows hold blue, green, red per pixel, which RGB takes in reverse order.
      case 24: return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
      case 32: return RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
      case 1: case 4: case 8: {
        int i = Bmp_PaletteIndex(row, static_cast<uint64_t>(x), h.biBitCount);
        const RGBQUAD& q = info.colours[i];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
      }
    }
    // Other depths give black; ReadDib has already refused them.
    return 0;
  }
};

int ReadDib(HDC dc, HBITMAP dib, DibPixels* out) {
  void* pixels = nullptr;
  if (Dib_GetBits(dc, dib, &pixels, reinterpret_cast<BITMAPINFO*>(&out->info)) != 0) return -9091;
  // The buffer is owned before the checks, so a rejected DIB still has its pixels freed.
  out->rows.reset(pixels);
  const BITMAPINFOHEADER& h = out->info.header;
  // Top-down DIBs (height 0 or less) and depths other than 1, 4, 8, 24 and 32 count as unreadable.
  if (h.biHeight <= 0 || (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24 &&
                          h.biBitCount != 32))
    return -9091;
  out->row_bytes = Bmp_RowBytes64(h.biWidth, h.biBitCount);
  out->colours = h.biBitCount <= 8 ? 1 << h.biBitCount : 0;
  return 0;
}

// Index of the entry with the smallest squared RGB distance; the first of equal distances wins
// because of the strict comparison, and an empty palette gives 0.
int Nearest(COLORREF c, const std::vector<RGBQUAD>& palette) {
  int best = 0;
  long best_d = LONG_MAX;
  for (size_t i = 0; i < palette.size(); ++i) {
    long dr = palette[i].rgbRed - GetRValue(c), dg = palette[i].rgbGreen - GetGValue(c),
         db = palette[i].rgbBlue - GetBValue(c);
    long d = dr * dr + dg * dg + db * db;
    if (d < best_d) best_d = d, best = static_cast<int>(i);
  }
  return best;
}

// Packs index pixels from the most significant bit down. For 4 bits and x 3: 2 pixels a byte,
// shift 8 - 4 - 1*4 = 0, mask 0x0F in byte 1. Bits of value outside the mask are dropped.
void SetIndex(uint8_t* row, int64_t x, int bits, int value) {
  const int per_byte = 8 / bits;
  const int shift = 8 - bits - static_cast<int>(x % per_byte) * bits;
  const int mask = ((1 << bits) - 1) << shift;
  row[x / per_byte] = static_cast<uint8_t>((row[x / per_byte] & ~mask) | ((value << shift) & mask));
}

}  // namespace

int Dib_GetPalette(HDC dc, HBITMAP dib, RGBQUAD* buffer) {
  if (!dc || !dib) return -9279;
  InfoBlock info{};
  // A null pixel pointer asks Dib_GetBits for the header and colour table only.
  if (Dib_GetBits(dc, dib, nullptr, reinterpret_cast<BITMAPINFO*>(&info)) != 0) return -9280;
  if (info.header.biBitCount > 8) return kBmpPaletteFull;
  int count = 1 << info.header.biBitCount;
  if (buffer) std::memcpy(buffer, info.colours, 4 * static_cast<size_t>(count));
  // Size in bytes, 4 per entry: 1024 for 8 bits.
  return 4 * count;
}

int BmpFile_PutDib(const char* path, POINT position, HDC dc, HBITMAP dib, const RECT* part,
                   const COLORREF* transparent, const RGBQUAD* palette, int palette_count) {
  if (!path || !dc || !dib || palette_count < 0 || (palette_count && !palette)) return -9090;
  DibPixels src;
  if (int rc = ReadDib(dc, dib, &src); rc != 0) return rc;
  // The DIB's own table must have exactly its 2^bits entries, or the DIB counts as unreadable.
  if (src.colours && Dib_GetPalette(dc, dib, src.info.colours) != 4 * src.colours) return -9091;
  // Only min(palette_count, 256, table size) entries are overridden; the rest keep the DIB's
  // colours.
  if (palette && src.colours) std::memcpy(src.info.colours, palette, 4 * std::min({palette_count, 256, src.colours}));
  BmpMapped file;
  if (BmpMapped_Open(path, true, &file) != 0) return -9092;
  const BmpLayout& l = file.layout;
  const int bits = l.header.biBitCount;

  // The DIB's part, then both rectangles clipped against each other.
  RECT s{0, 0, src.info.header.biWidth, src.info.header.biHeight};
  // The part is cut to the DIB's bounds; a part wholly outside gives an empty or inverted width,
  // which the test below turns into a return without writes.
  if (part) s = RECT{std::max(part->left, s.left), std::max(part->top, s.top), std::min(part->right, s.right),
                     std::min(part->bottom, s.bottom)};
  int64_t x0 = position.x, y0 = position.y;
  // A negative position hides the source's first columns: at x -3 with width 10 in a 5-wide file,
  // file columns 0..4 take source columns s.left + 3 onward, because the source column is s.left +
  // (fx - x0).
  int64_t fx1 = std::max<int64_t>(x0, 0), fy1 = std::max<int64_t>(y0, 0);
  int64_t fx2 = std::min<int64_t>(x0 + (s.right - s.left), l.header.biWidth);
  int64_t fy2 = std::min<int64_t>(y0 + (s.bottom - s.top), l.header.biHeight);
  if (fx2 <= fx1 || fy2 <= fy1) return 0;

  std::vector<RGBQUAD> pal(l.palette);
  if (bits <= 8 && bits > 1 && src.colours) {
    // The DIB's colours join the file's palette while the depth holds them.
    std::vector<RGBQUAD> merged(pal.size() + src.colours);
    int n = BmpFile_PaletteMerge(merged.data(), pal.data(), static_cast<int>(pal.size()), src.info.colours,
                                 src.colours);
    // The merge is kept only if it fits the file's depth and actually added entries; the grown
    // table is then written into the file so the new indices resolve.
    if (n > 0 && n <= (1 << bits) && n != static_cast<int>(pal.size())) {
      merged.resize(n);
      pal = merged;
      std::memcpy(file.Bytes() + 54, pal.data(), 4 * pal.size());
    }
  }
  int light = 0, dark = 0;
  // 1-bit files map by darkness instead of by palette; the lighter entry is the one with the lower
  // Dib_Darkness, entry 0 on a tie.
  if (bits == 1 && pal.size() == 2) {
    bool first_lighter = Dib_Darkness(pal[0].rgbRed, pal[0].rgbGreen, pal[0].rgbBlue) <=
                         Dib_Darkness(pal[1].rgbRed, pal[1].rgbGreen, pal[1].rgbBlue);
    light = first_lighter ? 0 : 1;
    dark = 1 - light;
  }

  for (int64_t fy = fy1; fy < fy2; ++fy) {
    // File rows are stored bottom-up, so file row fy is stored row height - 1 - fy.
    uint8_t* row = file.Bytes() + l.RowOffset(l.header.biHeight - 1 - fy);
    const int sy = static_cast<int>(s.top + (fy - y0));
    for (int64_t fx = fx1; fx < fx2; ++fx) {
      const COLORREF c = src.At(static_cast<int>(s.left + (fx - x0)), sy);
      // A transparent pixel leaves the file's pixel as it was.
      if (transparent && c == *transparent) continue;
      if (bits == 24) {
        uint8_t* p = row + 3 * fx;
        p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
      } else if (bits == 1) {
        SetIndex(row, fx, 1, Dib_Darkness(GetRValue(c), GetGValue(c), GetBValue(c)) < 51 ? light : dark);
      } else {
        // An exact palette match is used when there is one, otherwise the nearest entry.
        int i = BmpFile_PaletteFind(c, pal.data(), static_cast<int>(pal.size()));
        SetIndex(row, fx, bits, i == kBmpNoPaletteIndex ? Nearest(c, pal) : i);
      }
    }
  }
  return 0;
}
