#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/common/bmp_file_ops.h"
#include "driver/common/bmp_mapped.h"
#include "platform/kernel/files.h"

struct BmpRegion {
  int tag = 0;  // kRegionTag while open
  BmpMapped map;
  int mode = kBmpRegionRead;
  int left = 0, top = 0, width = 0, height = 0;  // clipped, y from the top
  int bits = 0;
  int next = 0;  // rows delivered
  std::vector<uint8_t> bytes;  // a file row below 8 bits
};

namespace {

constexpr int kRegionTag = 0x52474E42;

bool Open(const BmpRegion* r) { return r && r->tag == kRegionTag; }

int GetPixel(const uint8_t* row, int64_t x, int bits) { return Bmp_PaletteIndex(row, static_cast<uint64_t>(x), bits); }

void SetPixel(uint8_t* row, int64_t x, int bits, int value) {
  Bmp_SetPaletteIndex(row, static_cast<uint64_t>(x), bits, value);
}

// The file bytes of the region's row r (0 its top row).
uint8_t* FileRow(const BmpRegion* r, int row) {
  const BmpLayout& l = r->map.layout;
  int64_t image_y_from_bottom = l.header.biHeight - 1 - (r->top + row);
  return r->map.Bytes() + l.RowOffset(image_y_from_bottom);
}

// Bytes of the file at an offset, read through its handle.
bool ReadAt(const BmpRegion* r, uint64_t offset, void* out, size_t count) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  DWORD read = 0;
  return SetFilePointerEx(r->map.file->file, at, nullptr, FILE_BEGIN) &&
         ReadFile(r->map.file->file, out, static_cast<DWORD>(count), &read, nullptr) && read == count;
}

}  // namespace

BmpRegion* BmpFile_RegionOpen(const char* path, POINT origin, SIZE size, int mode, uint64_t* row_bytes) {
  if (mode != kBmpRegionRead && mode != kBmpRegionWrite) return nullptr;
  auto r = std::make_unique<BmpRegion>();
  if (BmpMapped_Open(path, mode == kBmpRegionWrite, &r->map) != 0) return nullptr;
  const BITMAPINFOHEADER& h = r->map.layout.header;
  // Clip in 64 bits: origin + size may pass the int range.
  int64_t x1 = std::max<int64_t>(origin.x, 0), y1 = std::max<int64_t>(origin.y, 0);
  int64_t x2 = std::min<int64_t>(int64_t{origin.x} + std::max<int64_t>(size.cx, 0), h.biWidth);
  int64_t y2 = std::min<int64_t>(int64_t{origin.y} + std::max<int64_t>(size.cy, 0), h.biHeight);
  if (x2 <= x1 || y2 <= y1) x1 = y1 = x2 = y2 = 0;
  r->left = static_cast<int>(x1);
  r->top = static_cast<int>(y1);
  r->width = static_cast<int>(x2 - x1);
  r->height = static_cast<int>(y2 - y1);
  r->bits = h.biBitCount;
  r->mode = mode;
  r->tag = kRegionTag;
  if (row_bytes) *row_bytes = r->width ? Bmp_RowBytes64(r->width, r->bits) : 0;
  return r.release();
}

void BmpFile_RegionRect(const BmpRegion* r, RECT* out, int* bits) {
  if (!Open(r)) return;
  if (out) *out = RECT{r->left, r->top, r->left + r->width, r->top + r->height};
  if (bits) *bits = r->bits;
}

int BmpFile_RegionGetRow(uint8_t* row, BmpRegion* r) {
  if (!Open(r) || !row) return kBmpRegionBadHandle;
  if (r->next >= r->height) return 0;
  // Rows are read from the file, not through the mapping: a region narrower
  // than the image (a band of a large picture) touches every row, and each
  // page fault maps the pages around it, so the whole file would become
  // resident in the reading process.
  const BmpLayout& l = r->map.layout;
  const uint64_t offset = l.RowOffset(l.header.biHeight - 1 - (r->top + r->next++));
  if (r->bits >= 8) {
    const int bpp = r->bits / 8;
    if (!ReadAt(r, offset + static_cast<uint64_t>(r->left) * bpp, row, static_cast<size_t>(r->width) * bpp))
      return kBmpRegionUnreadable;
    return 1;
  }
  r->bytes.resize(l.fileRowBytes);
  if (!ReadAt(r, offset, r->bytes.data(), r->bytes.size())) return kBmpRegionUnreadable;
  std::memset(row, 0, Bmp_RowBytes64(r->width, r->bits));
  for (int x = 0; x < r->width; ++x) SetPixel(row, x, r->bits, GetPixel(r->bytes.data(), r->left + x, r->bits));
  return 1;
}

int BmpFile_RegionPutRow(const uint8_t* row, BmpRegion* r) {
  if (!Open(r) || !row || r->mode != kBmpRegionWrite) return kBmpRegionBadHandle;
  if (r->next >= r->height) return 0;
  uint8_t* dst = FileRow(r, r->next++);
  if (r->bits >= 8) {
    const int bpp = r->bits / 8;
    std::memcpy(dst + static_cast<size_t>(r->left) * bpp, row, static_cast<size_t>(r->width) * bpp);
    return 1;
  }
  // Pixels of other regions share these bytes: only the region's bits change.
  for (int x = 0; x < r->width; ++x) SetPixel(dst, r->left + x, r->bits, GetPixel(row, x, r->bits));
  return 1;
}

int BmpFile_RegionClose(BmpRegion* r) {
  if (!r) return kBmpRegionNone;
  if (!Open(r)) return kBmpRegionBadHandle;
  r->tag = 0;
  delete r;
  return 0;
}
