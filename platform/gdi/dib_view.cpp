/*
 * Turns a packed DIB (header, colour table, pixels) into a Surface that the rest of the layer can
 * read. ViewDib checks the header, builds the palette table and then takes one of three paths. RLE
 * data is decoded by DecodeRle into zeroed storage. 16-bit and bit-field pixels are unpacked
 * through Channel into 32-bit top-down storage. Any other format is borrowed straight from the
 * caller's bits. CopyRowConverted moves a run of pixels between two surfaces, copying bytes when
 * both store colours alike and going through colours otherwise.
 */
#include "platform/gdi/dib_view.h"

#include <cstring>

namespace gdi {
namespace {

// Counts trailing zero bits, so the channel can be shifted down to bit 0. A zero mask returns 0 at
// once; the loop would never end on it.
int MaskShift(DWORD m) {
  int s = 0;
  if (!m) return 0;
  while (!(m & 1)) { m >>= 1; ++s; }
  return s;
}
int MaskBits(DWORD m) {
  int n = 0;
  while (m) { n += m & 1; m >>= 1; }
  return n;
}
// Widens or narrows one masked channel to 8 bits. Wider channels keep their top 8 bits. Narrower
// ones are scaled with rounding: a 5-bit value of 31 gives (31*255+15)/31 = 255, and 16 gives
// 4095/31 = 132.
BYTE Channel(DWORD v, DWORD mask) {
  if (!mask) return 0;
  int sh = MaskShift(mask), bits = MaskBits(mask);
  DWORD c = (v & mask) >> sh;
  if (bits >= 8) return static_cast<BYTE>(c >> (bits - 8));
  return static_cast<BYTE>((c * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
}

// RLE8/RLE4 into a bottom-up surface; every read and write is checked.
bool DecodeRle(const uint8_t* data, size_t size, int bpp, Surface& s) {
  // put turns y into the row index SetStored takes (s.height - 1 - y). It drops pixels past the
  // width or height but still advances x.
  int x = 0, y = 0;  // y counts stored rows from the bottom
  size_t i = 0;
  auto put = [&](int v) {
    if (x < s.width && y < s.height) SetStored(s, x, s.height - 1 - y, static_cast<uint32_t>(v));
    ++x;
  };
  // Each code is a byte pair, so a trailing odd byte is ignored.
  while (i + 1 < size) {
    uint8_t a = data[i], b = data[i + 1];
    i += 2;
    if (a > 0) {
      // In encoded mode RLE4 alternates the high and the low nibble of b. A run of 5 with b = 0x12
      // gives 1,2,1,2,1.
      for (int k = 0; k < a; ++k) put(bpp == 8 ? b : ((k & 1) ? (b & 0xF) : (b >> 4)));
    } else if (b == 0) {
      x = 0;
      ++y;
    } else if (b == 1) {
      return true;
    } else if (b == 2) {
      // A delta needs two more bytes; a truncated one fails the decode.
      if (i + 1 >= size) return false;
      x += data[i];
      y += data[i + 1];
      i += 2;
    } else {
      // Absolute runs are padded to an even byte count. RLE8 with b = 3 reads 3 bytes and skips 4;
      // RLE4 with b = 5 reads 3 bytes and also skips 4.
      size_t bytes = bpp == 8 ? b : (b + 1u) / 2;
      if (i + bytes > size) return false;
      for (int k = 0; k < b; ++k)
        put(bpp == 8 ? data[i + k] : ((k & 1) ? (data[i + k / 2] & 0xF) : (data[i + k / 2] >> 4)));
      i += (bytes + 1) & ~size_t{1};
    }
    // Stops once rows past the surface are reached, which also honours ViewDib's row limit.
    if (y >= s.height) return true;
  }
  return true;
}

}  // namespace

// Formats above 8 bits carry no table. A biClrUsed of 0, or one at or above 1 << bpp, means the
// full table: 8 bits with biClrUsed 16 gives 16, and with 0 gives 256.
int DibColorCount(const BITMAPINFOHEADER& h) {
  if (h.biBitCount > 8) return 0;
  int full = 1 << h.biBitCount;
  return (h.biClrUsed && h.biClrUsed < static_cast<DWORD>(full)) ? static_cast<int>(h.biClrUsed) : full;
}

bool ViewDib(const BITMAPINFO* bmi, const void* bits, UINT usage, const DcObject* dc, DibView& out,
             int64_t rows) {
  if (!bmi) return false;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  // biSize is capped so the colour table's offset stays bounded. A zero height and INT32_MIN are
  // both rejected.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 4096 || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biHeight == INT32_MIN)
    return false;
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  DWORD comp = h.biCompression;
  if (!(comp == BI_RGB || (comp == BI_BITFIELDS && (bpp == 16 || bpp == 32)) ||
        (comp == BI_RLE8 && bpp == 8) || (comp == BI_RLE4 && bpp == 4)))
    return false;
  bool rle = comp == BI_RLE8 || comp == BI_RLE4;
  // RLE bitmaps must be bottom-up; a negative height is refused for them.
  if (rle && h.biHeight < 0) return false;
  int64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  // rows only shrinks the height, so a partial bits buffer is never read beyond its stored rows.
  if (rows >= 0 && rows < height) height = rows;
  uint64_t stride = DibRowBytes(h.biWidth, bpp);
  // The stride times height bound is checked before any storage is sized from it.
  if (!stride || stride * static_cast<uint64_t>(height) > kMaxPixelBytes) return false;
  Surface& s = out.surface;
  s = Surface();
  s.width = h.biWidth;
  s.height = static_cast<int>(height);
  s.topDown = h.biHeight < 0;
  const uint8_t* colors = reinterpret_cast<const uint8_t*>(bmi) + h.biSize;
  if (bpp <= 8) {
    int n = DibColorCount(h);
    s.hasTable = true;
    // The table always has 1 << bpp entries, zero-filled, so pixel indexes beyond the header's
    // count read as black.
    s.table.resize(static_cast<size_t>(1) << bpp, RGBQUAD{0, 0, 0, 0});
    std::vector<PALETTEENTRY> pal;
    if (usage == DIB_PAL_COLORS && dc) {
      auto p = FindAs<PaletteObject>(dc->st.palette, OBJ_PAL);
      if (p) pal = p->entries;
    }
    for (int i = 0; i < n; ++i) {
      // DIB_PAL_COLORS entries are WORD indexes into the DC's selected palette. Indexes outside
      // it, or any index with no DC or palette, keep the zero entry.
      if (usage == DIB_PAL_COLORS) {
        WORD idx;
        std::memcpy(&idx, colors + 2 * i, 2);
        if (idx < pal.size()) s.table[i] = RGBQUAD{pal[idx].peBlue, pal[idx].peGreen, pal[idx].peRed, 0};
      } else {
        std::memcpy(&s.table[i], colors + 4 * i, 4);
      }
    }
  }
  // Without bits only the format and table are filled in; the surface has no pixels.
  if (!bits) {
    s.bpp = bpp;
    s.stride = static_cast<size_t>(stride);
    return true;
  }
  if (rle) {
    s.bpp = bpp;
    s.stride = static_cast<size_t>(stride);
    out.storage.assign(static_cast<size_t>(stride * height), 0);
    s.bits = out.storage.data();
    s.topDown = false;
    // Zeroed storage leaves pixels skipped by deltas or an early end at index 0. A zero
    // biSizeImage fails the view even though the storage is already set up.
    if (!h.biSizeImage) return false;
    return DecodeRle(static_cast<const uint8_t*>(bits), h.biSizeImage, bpp, s);
  }
  if (bpp == 16 || comp == BI_BITFIELDS) {
    // The default masks are 5-5-5 for 16 bits and 8-8-8 for 32. BI_BITFIELDS replaces them with
    // the three DWORDs that follow the header.
    DWORD rm = 0x7C00, gm = 0x03E0, bm = 0x001F;
    if (bpp == 32) { rm = 0xFF0000; gm = 0xFF00; bm = 0xFF; }
    if (comp == BI_BITFIELDS) {
      std::memcpy(&rm, colors, 4);
      std::memcpy(&gm, colors + 4, 4);
      std::memcpy(&bm, colors + 8, 4);
    }
    s.bpp = 32;
    s.stride = static_cast<size_t>(s.width) * 4;
    out.storage.assign(s.stride * static_cast<size_t>(height), 0);
    s.bits = out.storage.data();
    bool topDown = s.topDown;
    s.topDown = true;
    for (int64_t r = 0; r < height; ++r) {
      const uint8_t* src = static_cast<const uint8_t*>(bits) +
                           static_cast<size_t>(topDown ? r : height - 1 - r) * stride;
      for (int x = 0; x < s.width; ++x) {
        DWORD v = 0;
        std::memcpy(&v, src + x * (bpp / 8), static_cast<size_t>(bpp / 8));
        uint32_t c = Channel(v, bm) | (Channel(v, gm) << 8) | (static_cast<uint32_t>(Channel(v, rm)) << 16);
        SetStored(s, x, static_cast<int>(r), c);
      }
    }
    return true;
  }
  s.bpp = bpp;
  s.stride = static_cast<size_t>(stride);
  // The surface borrows the caller's pixels with no copy, so they must outlive the view.
  s.bits = const_cast<uint8_t*>(static_cast<const uint8_t*>(bits));
  return true;
}

void CopyRowConverted(const Surface& src, int sx, int sy, const Surface& dst, int dx, int dy, int w) {
  // Two surfaces store colours alike when their depths match and they are 24 or 32 bits, both
  // monochrome, or share byte-identical tables.
  bool same = src.bpp == dst.bpp &&
              (src.bpp >= 24 || (src.IsMono() && dst.IsMono()) ||
               (src.hasTable && dst.hasTable && src.table.size() == dst.table.size() &&
                std::memcmp(src.table.data(), dst.table.data(), src.table.size() * 4) == 0));
  // Matching formats of 8 bits or more copy whole bytes. Matching sub-byte formats still go pixel
  // by pixel below, but copy the stored values as they are.
  if (same && src.bpp >= 8) {
    std::memcpy(dst.Row(dy) + static_cast<size_t>(dx) * (dst.bpp / 8),
                src.Row(sy) + static_cast<size_t>(sx) * (src.bpp / 8), static_cast<size_t>(w) * (src.bpp / 8));
    return;
  }
  // Converts only when the source value changes from the last one. lastS starts at a value no
  // pixel can match, since sub-24-bit values are small and deeper ones are masked to 24 bits
  // first.
  uint32_t lastS = 0xFFFFFFFFu, lastD = 0;
  for (int i = 0; i < w; ++i) {
    uint32_t v = GetStored(src, sx + i, sy);
    if (!same) {
      if (src.bpp >= 24) v &= 0xFFFFFF;
      if (v != lastS) {
        lastS = v;
        lastD = ColorToStored(dst, StoredToColor(src, v));
      }
      v = lastD;
    }
    SetStored(dst, dx + i, dy, v);
  }
}

}  // namespace gdi
