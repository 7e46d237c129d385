/*
 * Reads a rectangle of a BMP file into a new info block and pixel buffer, which the caller frees.
 * The header comes from the file's first bytes, the rectangle is limited to the image, and the
 * zeroed output rows are padded like a DIB's. Each row is reached by a seek, and only the bytes
 * that cover the tile's columns are read. The pixels are then shifted so the tile starts at bit 0
 * of each output row. On failure both outputs stay null.
 */
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "drawlib/bmp_layout.h"
#include "drawlib/bmp_rect.h"
#include "drawlib/global_mem.h"
#include "platform/kernel/crt.h"
#include "raster/pasteimg/paste_image.h"
#include "raster/rastimg/file_handles.h"
#include "raster/rastimg/paste_rows.h"

namespace {
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
}  // namespace

// Rows are read from the file, not mapped: a mapping of a page-sized picture
// would count every page the tiles touch (and their neighbours) as the
// process's memory.
int PasteImg_LoadTile(const char* path, const BmpPoint& from, const BmpPoint& to, BITMAPINFO** info, void** pixels) {
  *info = nullptr;
  *pixels = nullptr;
  // The closer shuts the file on every return.
  std::unique_ptr<FILE, FileCloser> f(crt_fopen(path, "rb"));
  if (!f) return -9133;
  crt_stat_t st{};
  if (crt_stat(path, &st) != 0) return -9133;
  // Reads no more than kBmpHeadBytes, and fewer for a shorter file.
  std::vector<uint8_t> head(static_cast<size_t>(std::min<int64_t>(st.size, kBmpHeadBytes)));
  if (std::fread(head.data(), 1, head.size(), f.get()) != head.size()) return -9133;
  BmpLayout l;
  if (Bmp_ParseLayoutStart(head.data(), head.size(), static_cast<uint64_t>(st.size), &l) != 0) return -9005;
  BmpPoint s{}, e{};
  // This code is one of the three that PasteImg_NothingToPaste lists.
  if (Dib_ClipRect(&l.header, &from, &to, &s, &e) != 0) return -9309;
  const int bits = l.header.biBitCount;
  const int64_t width = e.x - s.x + 1, rows = e.y - s.y + 1;
  const uint64_t out_row = Bmp_RowBytes64(width, bits);
  BITMAPINFOHEADER h = l.header;
  h.biWidth = static_cast<LONG>(width);
  h.biHeight = static_cast<LONG>(rows);
  h.biSizeImage = static_cast<DWORD>(out_row * static_cast<uint64_t>(rows));
  rastimg::InfoPtr block(Dib_NewInfoBlock(h, l.palette.data(), static_cast<int>(l.palette.size())));
  // The buffer is zeroed, so the pad bytes at the end of each row are zero.
  rastimg::BitsPtr px(Mem_GlobalAllocZero(1, out_row * static_cast<uint64_t>(rows)));
  if (!block || !px) return -9133;
  // The bytes of a row that hold the tile's pixels.
  const uint64_t first = static_cast<uint64_t>(s.x) * bits / 8;
  // For 1 bit with x from 3 to 29, the bytes are 0 to 3 (last is 4). For 4 bits they are 1 to 14
  // (last is 15).
  const uint64_t last = (static_cast<uint64_t>(e.x + 1) * bits + 7) / 8;
  std::vector<uint8_t> row(last - first + 4);
  for (int64_t y = 0; y < rows; ++y) {
    // RowOffset gives each image row's place in the file.
    if (std::fseek(f.get(), static_cast<long>(l.RowOffset(s.y + y) + first), SEEK_SET) != 0 ||
        std::fread(row.data(), 1, last - first, f.get()) != last - first)
      return -9133;
    // Counts the pixels to drop from the first byte. For example, 1 bit from x 3 drops 3, and 4
    // bits from x 3 drops 1. Depths of 8 or more always start on a byte.
    const int64_t skip = bits >= 8 ? 0 : s.x - static_cast<int64_t>(first * 8 / bits);
    rastimg::ExtractPixels(row.data(), skip, width, bits,
                           static_cast<uint8_t*>(px.get()) + static_cast<uint64_t>(y) * out_row);
  }
  *info = block.release();
  *pixels = px.release();
  return 0;
}
