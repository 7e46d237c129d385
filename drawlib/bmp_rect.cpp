/*
 * Reads a clipped rectangle of a mapped BMP file one row at a time. BmpRect_Open maps the file,
 * parses and checks its layout, clips the corners with Dib_ClipRect and keeps the mapping in the
 * reader. Each BmpRect_ReadRow copies the next row's slice straight from the view, and
 * BmpRect_Close unmaps the file and frees the reader. Reads and closes are refused unless the tag
 * equals kOpenTag.
 */
#include "drawlib/bmp_rect.h"

#include <algorithm>
#include <cstring>

#include "drawlib/bmp_files.h"

namespace {
constexpr int kOpenTag = 100;
}

int Dib_ClipRect(const BITMAPINFOHEADER* h, const BmpPoint* c1, const BmpPoint* c2, BmpPoint* start, BmpPoint* end) {
  if (!h) return -9128;
  // The height's magnitude is taken in 64 bits, so negating the most negative height cannot
  // overflow.
  int64_t w = h->biWidth, ht = h->biHeight < 0 ? -static_cast<int64_t>(h->biHeight) : h->biHeight;
  int64_t x1 = c1 ? c1->x : 0, y1 = c1 ? c1->y : 0;
  int64_t x2 = c2 ? c2->x : w - 1, y2 = c2 ? c2->y : ht - 1;
  // Corners may come in either order: corners (5, 2) and (1, 7) give x 1..5 and y 2..7.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Only a rectangle wholly outside is refused; a partial overlap is clamped below, e.g. x 3..20
  // on width 10 becomes 3..9.
  if (x1 >= w || y1 >= ht || x2 < 0 || y2 < 0) return -9309;
  BmpPoint s{static_cast<int>(std::max<int64_t>(x1, 0)), static_cast<int>(std::max<int64_t>(y1, 0))};
  BmpPoint e{static_cast<int>(std::min(x2, w - 1)), static_cast<int>(std::min(y2, ht - 1))};
  if (start) *start = s;
  if (end) *end = e;
  return 0;
}

BmpRect* BmpRect_Open(const char* path, const BmpPoint* c1, const BmpPoint* c2, uint64_t* row_bytes) {
  MapFile* file = MapFile_Open(path, kMapFileRead);
  if (!file) return nullptr;
  BmpLayout l;
  if (Bmp_ParseLayout(file->view, file->size, &l) != 0 || Dib_CheckHeader(&l.header) != 0) {
    MapFile_Close(file);
    return nullptr;
  }
  BmpPoint start{}, end{};
  if (Dib_ClipRect(&l.header, c1, c2, &start, &end) != 0) {
    MapFile_Close(file);
    return nullptr;
  }
  auto* r = new BmpRect{};
  r->tag = kOpenTag;
  r->file = file;
  r->left = start.x;
  r->bottom = start.y;
  r->right = end.x;
  r->top = end.y;
  r->width = r->right - r->left + 1;
  r->outRowBytes = Bmp_RowBytes64(r->width, l.header.biBitCount);
  r->nextRow = r->bottom;
  r->layout = std::move(l);
  if (row_bytes) *row_bytes = r->outRowBytes;
  return r;
}

int BmpRect_ReadRow(uint8_t* out, BmpRect* r) {
  // nextRow starts at bottom and rises by one per call, so after top - bottom + 1 rows every
  // further call returns 0.
  if (!r || r->tag != kOpenTag || !out || r->nextRow > r->top) return 0;
  const BmpLayout& l = r->layout;
  const uint8_t* row = r->file->view + l.RowOffset(r->nextRow);
  // The OR in the unaligned case below relies on this zero fill.
  std::memset(out, 0, r->outRowBytes);
  int bits = l.header.biBitCount;
  uint64_t left = static_cast<uint64_t>(r->left);
  if (bits >= 8) {
    int bytes = bits / 8;
    std::memcpy(out, row + left * bytes, static_cast<size_t>(r->width) * bytes);
  } else if ((left * bits) % 8 == 0) {
    std::memcpy(out, row + left * bits / 8, (static_cast<uint64_t>(r->width) * bits + 7) / 8);
  } else {
    // Not on a byte boundary: move the pixels one by one to the row's start.
    int perByte = 8 / bits;
    for (int i = 0; i < r->width; ++i) {
      int v = Bmp_PaletteIndex(row, left + i, bits);
      out[i / perByte] |= static_cast<uint8_t>(v << (8 - bits - (i % perByte) * bits));
    }
  }
  ++r->nextRow;
  return 1;
}

int BmpRect_Close(BmpRect* r) {
  if (!r) return -9037;
  if (r->tag != kOpenTag) return -9038;
  MapFile_Close(r->file);
  r->tag = 0;
  delete r;
  return 0;
}
