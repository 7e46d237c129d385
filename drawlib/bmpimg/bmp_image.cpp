/*
 * Expands palette images to 24 bits. Each source index comes from Bmp_PaletteIndex and is looked
 * up in the header's palette, and its colour is written as blue, green, red into a new zeroed
 * block. The old block is freed and the header rewritten only after every row is converted, so a
 * failure leaves both as they were.
 */
#include "drawlib/bmpimg/bmp_image.h"

#include <cstring>

#include "drawlib/bmp_files.h"
#include "drawlib/bmp_layout.h"
#include "drawlib/global_mem.h"
#include "toolframe/mem_blocks.h"

int BmpImg_To24Bit(BITMAPINFO* header, void** bits) {
  if (!header || !bits || !*bits) return -9150;
  BITMAPINFOHEADER& h = header->bmiHeader;
  int depth = h.biBitCount;
  if (depth >= 24) return 0;
  if ((depth != 1 && depth != 4 && depth != 8) || h.biWidth < 1 || h.biHeight == 0) return -9150;
  int64_t rows = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  uint64_t srcRow = Bmp_RowBytes64(h.biWidth, depth), dstRow = Bmp_RowBytes64(h.biWidth, 24);
  // Width 13 at 8 bits reads 16-byte rows and writes 40-byte rows, since 39 pads to 40.
  uint64_t bytes = dstRow * static_cast<uint64_t>(rows);
  if (bytes > kDibMaxBytes) return -9149;
  auto* out = static_cast<uint8_t*>(Mem_GlobalAllocZero(1, bytes));
  if (!out) return -9149;
  int entries = Dib_ColorCount(&h);
  const auto* in = static_cast<const uint8_t*>(*bits);
  for (int64_t y = 0; y < rows; ++y) {
    const uint8_t* s = in + static_cast<uint64_t>(y) * srcRow;
    uint8_t* d = out + static_cast<uint64_t>(y) * dstRow;
    for (int64_t x = 0; x < h.biWidth; ++x, d += 3) {
      int index = Bmp_PaletteIndex(s, static_cast<uint64_t>(x), depth);
      // Skipping leaves the zero fill, so the pixel stays black.
      if (index >= entries) continue;  // black
      const RGBQUAD& q = header->bmiColors[index];
      d[0] = q.rgbBlue;
      d[1] = q.rgbGreen;
      d[2] = q.rgbRed;
    }
  }
  Mem_Free(*bits);
  *bits = out;
  h.biBitCount = 24;
  h.biClrUsed = 0;
  h.biClrImportant = 0;
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(bytes);
  return 0;
}
