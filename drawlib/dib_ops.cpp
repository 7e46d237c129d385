/*
 * Loads whole or partial BMP files into global DIB blocks, reduces a rectangle by nearest-pixel
 * sampling, and scales through GDI StretchDIBits. Palette images are scaled on a copy whose
 * palette is sorted darkest first, with indices remapped to match; the result's indices are then
 * mapped back, so the caller's palette still fits. Dib_Scale replaces the caller's blocks only
 * after every step has succeeded; the loaders clear their outputs and free what they allocated on
 * failure.
 */
#include "drawlib/dib_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "drawlib/bmp_files.h"
#include "drawlib/bmp_layout.h"
#include "drawlib/global_mem.h"
#include "drawlib/map_file.h"
#include "drawlib/mem_dc.h"
#include "platform/gdi/gdi.h"
#include "toolframe/mem_blocks.h"

namespace {
// Writes palette index v at pixel x for 1-, 4- and 8-bit rows; other depths are left untouched.
// 1-bit rows hold the leftmost pixel in the high bit: x = 10 is byte 1, mask 0x80 >> 2 = 0x20.
// 4-bit rows hold even x in the high nibble.
void PutPixel(uint8_t* row, int64_t x, int bits, int v) {
  switch (bits) {
    case 1: row[x / 8] = static_cast<uint8_t>((row[x / 8] & ~(0x80 >> x % 8)) | (v & 1) << (7 - x % 8)); break;
    case 4: {
      int shift = x % 2 ? 0 : 4;
      row[x / 2] = static_cast<uint8_t>((row[x / 2] & ~(0xF << shift)) | (v & 0xF) << shift);
      break;
    }
    case 8: row[x] = static_cast<uint8_t>(v); break;
  }
}
// Palette depths go through the index, so a pixel may land at a different bit position than in its
// source row.
void CopyPixel(const uint8_t* src, int64_t sx, uint8_t* dst, int64_t dx, int bits) {
  if (bits == 24)
    std::memcpy(dst + dx * 3, src + sx * 3, 3);
  else
    PutPixel(dst, dx, bits, Bmp_PaletteIndex(src, static_cast<uint64_t>(sx), bits));
}

// A new size: trunc(size x factor + 0.5), 0 when below 1 or too large.
int64_t NewSize(int64_t size, double factor) {
  // Example: 101 x 0.5 + 0.5 = 51.0, giving 51. The negated test also rejects NaN.
  double v = std::trunc(static_cast<double>(size) * factor + 0.5);
  if (!(v >= 1) || v > 0x7FFFFFFF) return 0;
  return static_cast<int64_t>(v);
}

// Replaces every palette index of the rows through map.
void RemapIndices(uint8_t* px, int64_t width, int64_t height, int bits, const std::vector<int>& map) {
  // map needs an entry for every index the depth can hold; Dib_Scale passes 256-entry tables.
  uint64_t rowBytes = Bmp_RowBytes64(width, bits);
  for (int64_t y = 0; y < height; ++y) {
    uint8_t* row = px + static_cast<uint64_t>(y) * rowBytes;
    for (int64_t x = 0; x < width; ++x)
      PutPixel(row, x, bits, map[Bmp_PaletteIndex(row, static_cast<uint64_t>(x), bits)]);
  }
}
}  // namespace

int Dib_LoadBmpInfo(const char* path, BITMAPINFO** info) { return Bmp_LoadInfo(path, info); }

int Dib_LoadBmpRect(const char* path, const BmpPoint* c1, const BmpPoint* c2, void** pixels, BITMAPINFO** info) {
  if (!pixels || !info) return -9132;
  *pixels = nullptr;
  *info = nullptr;
  BITMAPINFO* bi = nullptr;
  int rc = Bmp_LoadInfo(path, &bi);
  if (rc != 0) return rc;
  const BITMAPINFOHEADER& h = bi->bmiHeader;
  BmpPoint s{}, e{};
  rc = Dib_ClipRect(&h, c1, c2, &s, &e);
  // A rectangle covering the whole image goes to Bmp_Load, which reads the file in one go instead
  // of row by row.
  const bool whole = rc == 0 && s.x == 0 && s.y == 0 && e.x == h.biWidth - 1 && e.y == h.biHeight - 1;
  if (rc != 0 || whole) {
    Mem_Free(bi);
    return whole ? Bmp_Load(path, pixels, info) : rc;
  }
  uint64_t rowBytes = 0;
  // The reader is set to the clipped rectangle and reports the padded byte length of one output
  // row, used for both allocation and row stepping.
  BmpRect* reader = BmpRect_Open(path, &s, &e, &rowBytes);
  if (!reader) {
    Mem_Free(bi);
    return -9133;
  }
  int64_t rows = static_cast<int64_t>(e.y) - s.y + 1;
  auto* px = static_cast<uint8_t*>(Mem_GlobalAlloc(rowBytes * rows));
  if (!px) {
    BmpRect_Close(reader);
    Mem_Free(bi);
    return -9133;
  }
  for (int64_t y = 0; y < rows; ++y) {
    if (BmpRect_ReadRow(px + static_cast<uint64_t>(y) * rowBytes, reader) != 1) {
      BmpRect_Close(reader);
      Mem_Free(bi);
      Mem_Free(px);
      return -9133;
    }
  }
  BmpRect_Close(reader);
  // The file's palette and depth are kept; only the size fields change to the rectangle's.
  bi->bmiHeader.biWidth = e.x - s.x + 1;
  bi->bmiHeader.biHeight = static_cast<LONG>(rows);
  bi->bmiHeader.biSizeImage = static_cast<DWORD>(rowBytes * rows);
  *pixels = px;
  *info = bi;
  return 0;
}

int Dib_LoadBmpReduced(const char* path, const BmpPoint* c1, const BmpPoint* c2, BITMAPINFO** info, void** pixels,
                       double xf, double yf) {
  if (!info || !pixels) return -9132;
  *info = nullptr;
  *pixels = nullptr;
  // Only reduction: a factor above 1 is refused before the file is touched.
  if (xf > 1 || yf > 1) return -9190;
  BITMAPINFOHEADER h{};
  // Only the header is read first, so clipping and the size limit are checked before the file is
  // mapped.
  int rc = Bmp_ReadInfoHeader(path, &h);
  if (rc != 0) return rc;
  BmpPoint s{}, e{};
  rc = Dib_ClipRect(&h, c1, c2, &s, &e);
  if (rc != 0) return rc;
  int64_t ew = static_cast<int64_t>(e.x) - s.x + 1, eh = static_cast<int64_t>(e.y) - s.y + 1;
  if (ew < 1 || eh < 1) return -9191;
  int64_t nw = NewSize(ew, xf), nh = NewSize(eh, yf);
  int bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return -9194;
  uint64_t outRow = Bmp_RowBytes64(nw, bits);
  if (!nw || !nh || outRow * static_cast<uint64_t>(nh) > kDibMaxBytes) return -9419;
  MapFile* file = MapFile_Open(path, kMapFileRead);
  if (!file) return -9193;
  BmpLayout l;
  rc = Bmp_ParseLayout(file->view, file->size, &l);
  if (rc != 0) {
    MapFile_Close(file);
    // Positive parse codes become -9005, so the caller always gets a negative code.
    return rc < 0 ? rc : -9005;
  }
  // Zeroed so row padding, which no pixel write reaches, is 0.
  auto* px = static_cast<uint8_t*>(Mem_GlobalAllocZero(outRow, static_cast<size_t>(nh)));
  // The parsed header is reused, so the output keeps the source's palette and other fields with
  // the new size.
  l.header.biWidth = static_cast<LONG>(nw);
  l.header.biHeight = static_cast<LONG>(nh);
  l.header.biSizeImage = static_cast<DWORD>(outRow * nh);
  BITMAPINFO* bi = px ? Dib_NewInfoBlock(l.header, l.palette.data(), static_cast<int>(l.palette.size())) : nullptr;
  if (!bi) {
    Mem_Free(px);
    MapFile_Close(file);
    return -9419;
  }
  for (int64_t y = 0; y < nh; ++y) {
    // Nearest source row: trunc(y / yf + 0.5) from the rectangle start, clamped to its last row.
    // Example: yf = 0.5 and y = 3 give 6.5, so row s.y + 6.
    int64_t sy = std::min<int64_t>(static_cast<int64_t>(y / yf + 0.5) + s.y, e.y);
    const uint8_t* src = file->view + l.RowOffset(sy);
    uint8_t* dst = px + static_cast<uint64_t>(y) * outRow;
    for (int64_t x = 0; x < nw; ++x) {
      int64_t sx = std::min<int64_t>(static_cast<int64_t>(x / xf + 0.5) + s.x, e.x);
      CopyPixel(src, sx, dst, x, bits);
    }
  }
  MapFile_Close(file);
  *info = bi;
  *pixels = px;
  return 0;
}

int Dib_Darkness(int r, int g, int b) {
  // Greys use one channel: 255 gives 0, 0 gives 100, 128 gives 100 - 12800 / 255 = 50.
  if (r == g && g == b) return 100 - r * 100 / 255;
  // The weights sum to 100, so the result stays in 0..100. Example: pure red (255, 0, 0) gives 100
  // - 30 = 70.
  return 100 - (30 * r + 59 * g + 11 * b) / 255;
}

int Dib_SortPalette(RGBQUAD* entries, int count, int darkest_first) {
  if (!entries) return -9445;
  if (count <= 0) return 0;
  auto dark = [](const RGBQUAD& q) { return Dib_Darkness(q.rgbRed, q.rgbGreen, q.rgbBlue); };
  // stable_sort keeps entries of equal darkness in their original order.
  std::stable_sort(entries, entries + count, [&](const RGBQUAD& a, const RGBQUAD& b) {
    return darkest_first ? dark(a) > dark(b) : dark(a) < dark(b);
  });
  return 0;
}

int Dib_Scale(BITMAPINFO** info, void** pixels, double xf, double yf, int mode) {
  if (!info || !*info || !pixels || !*pixels) return -9175;
  // Factors within 0.00001 of 1 leave both blocks as they are.
  if (std::fabs(xf - 1) <= 0.00001 && std::fabs(yf - 1) <= 0.00001) return 0;
  const BITMAPINFOHEADER& h = (*info)->bmiHeader;
  if (Dib_CheckHeader(&h) != 0 || h.biWidth < 1 || h.biHeight == 0) return -9175;
  int bits = h.biBitCount;
  // Top-down images (negative height) are measured by their absolute height.
  int64_t w = h.biWidth, ht = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  int64_t nw = NewSize(w, xf), nh = NewSize(ht, yf);
  uint64_t newRow = Bmp_RowBytes64(nw, bits);
  if (!nw || !nh || newRow * static_cast<uint64_t>(nh) > kDibMaxBytes) return -9291;
  if (mode < BLACKONWHITE || mode > HALFTONE) return -9313;

  // Stretch with the palette sorted darkest first (so BLACKONWHITE keeps the
  // darkest pixels) on a copy whose indices follow the sorted order.
  int count = Dib_ColorCount(&h);
  std::vector<RGBQUAD> sorted((*info)->bmiColors, (*info)->bmiColors + count);
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  auto dark = [&](int i) {
    const RGBQUAD& q = (*info)->bmiColors[i];
    return Dib_Darkness(q.rgbRed, q.rgbGreen, q.rgbBlue);
  };
  // order[i] becomes the original index of the i-th darkest entry.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return dark(a) > dark(b); });
  std::vector<int> toSorted(256), fromSorted(256);
  std::iota(toSorted.begin(), toSorted.end(), 0);
  std::iota(fromSorted.begin(), fromSorted.end(), 0);
  // toSorted maps an original index to its sorted position and fromSorted maps back; indices at or
  // past count stay unchanged in both. Example: palette {white, black} gives order {1, 0}, so
  // toSorted[1] = 0 and fromSorted[0] = 1.
  for (int i = 0; i < count; ++i) {
    sorted[i] = (*info)->bmiColors[order[i]];
    toSorted[order[i]] = i;
    fromSorted[i] = order[i];
  }
  BITMAPINFOHEADER sh = h;
  // The GDI copy is described by a plain 40-byte header followed by the sorted palette.
  sh.biSize = 40;
  BITMAPINFO* srcInfo = Dib_NewInfoBlock(sh, sorted.data(), count);
  uint64_t srcBytes = Dib_ImageSize(&h);
  std::vector<uint8_t> src;
  if (!srcInfo) return -9289;
  try {
    // The pixels are copied so the caller's block stays unchanged until scaling has succeeded;
    // assign may throw on allocation.
    src.assign(static_cast<const uint8_t*>(*pixels), static_cast<const uint8_t*>(*pixels) + srcBytes);
  } catch (...) {
    Mem_Free(srcInfo);
    return -9289;
  }
  if (bits <= 8) RemapIndices(src.data(), w, ht, bits, toSorted);

  BITMAPINFOHEADER dh = sh;
  dh.biWidth = static_cast<LONG>(nw);
  dh.biHeight = static_cast<LONG>(nh);
  dh.biSizeImage = static_cast<DWORD>(newRow * nh);
  BITMAPINFO* dstInfo = Dib_NewInfoBlock(dh, sorted.data(), count);
  HDC dc = 0;
  HBITMAP bm = 0;
  void* section = nullptr;
  // The destination section carries the sorted palette, so the stretched indices refer to the
  // sorted order.
  if (!dstInfo || Dib_CreateSection(0, dstInfo, &dc, &bm, &section) != 0) {
    Mem_Free(srcInfo);
    Mem_Free(dstInfo);
    return -9289;
  }
  SetStretchBltMode(dc, mode);
  int lines = StretchDIBits(dc, 0, 0, static_cast<int>(nw), static_cast<int>(nh), 0, 0, static_cast<int>(w),
                            static_cast<int>(ht), src.data(), srcInfo, DIB_RGB_COLORS, SRCCOPY);
  auto* px = lines ? static_cast<uint8_t*>(Mem_GlobalAlloc(newRow * nh)) : nullptr;
  // The section's bits must be copied out before the DC and bitmap are deleted; zero copied lines
  // counts as failure.
  if (px) std::memcpy(px, section, newRow * nh);
  Dib_DeleteMemDC(dc, bm);
  Mem_Free(srcInfo);
  Mem_Free(dstInfo);
  if (!px) return -9289;
  // Mapping back restores the caller's index order, so the original palette fits the result.
  if (bits <= 8) RemapIndices(px, nw, nh, bits, fromSorted);

  // Starts from the caller's header, keeping its size, depth and resolution; the height written is
  // always positive, so the result is bottom-up even from a top-down source.
  BITMAPINFOHEADER out = h;
  out.biWidth = dh.biWidth;
  out.biHeight = dh.biHeight;
  out.biSizeImage = dh.biSizeImage;
  BITMAPINFO* newInfo = Dib_NewInfoBlock(out, (*info)->bmiColors, count);
  if (!newInfo) {
    Mem_Free(px);
    return -9289;
  }
  // The old blocks are freed only now, after every allocation has succeeded.
  Mem_Free(*info);
  Mem_Free(*pixels);
  *info = newInfo;
  *pixels = px;
  return 0;
}
