#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "drawlib/bmp_files.h"
#include "drawlib/bmp_kind.h"
#include "driver/common/bmp_file_ops.h"
#include "platform/kernel/files.h"

// A region reaches its file through the handle alone, never a mapping: a
// band is a narrow slice of a large picture, and a mapping of the whole file
// costs a fault for every page written and a walk of the mapping when it
// goes, each more than the row's copy on a busy machine.
struct BmpRegion {
  int tag = 0;  // kRegionTag while open
  HANDLE file = INVALID_HANDLE_VALUE;
  BmpLayout layout;
  int mode = kBmpRegionRead;
  int left = 0, top = 0, width = 0, height = 0;  // clipped, y from the top
  int bits = 0;
  int next = 0;  // rows delivered
  std::vector<uint8_t> bytes;  // a file row below 8 bits
  ~BmpRegion() {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
};

namespace {

constexpr int kRegionTag = 0x52474E42;

bool Open(const BmpRegion* r) { return r && r->tag == kRegionTag; }

int GetPixel(const uint8_t* row, int64_t x, int bits) { return Bmp_PaletteIndex(row, static_cast<uint64_t>(x), bits); }

void SetPixel(uint8_t* row, int64_t x, int bits, int value) {
  Bmp_SetPaletteIndex(row, static_cast<uint64_t>(x), bits, value);
}

// The file offset of the region's row r (0 its top row), at its first pixel
// when pixel_bytes is given, else at the start of the file row.
uint64_t RowAt(const BmpRegion* r, int row, uint64_t pixel_bytes) {
  const BmpLayout& l = r->layout;
  return l.RowOffset(l.header.biHeight - 1 - (r->top + row)) + static_cast<uint64_t>(r->left) * pixel_bytes;
}

bool Seek(HANDLE file, uint64_t offset) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
}

bool ReadAt(const BmpRegion* r, uint64_t offset, void* out, size_t count) {
  DWORD read = 0;
  return Seek(r->file, offset) && ReadFile(r->file, out, static_cast<DWORD>(count), &read, nullptr) && read == count;
}

bool WriteAt(const BmpRegion* r, uint64_t offset, const void* in, size_t count) {
  DWORD written = 0;
  return Seek(r->file, offset) && WriteFile(r->file, in, static_cast<DWORD>(count), &written, nullptr) &&
         written == count;
}

// Whole rows of the file: a run of them lies in one span of its bytes.
bool WholeRows(const BmpRegion* r) {
  return r->left == 0 && r->width == r->layout.header.biWidth &&
         Bmp_RowBytes64(r->width, r->bits) == r->layout.fileRowBytes;
}

}  // namespace

BmpRegion* BmpFile_RegionOpen(const char* path, POINT origin, SIZE size, int mode, uint64_t* row_bytes) {
  if (!path || (mode != kBmpRegionRead && mode != kBmpRegionWrite)) return nullptr;
  auto r = std::make_unique<BmpRegion>();
  const bool write = mode == kBmpRegionWrite;
  // The sharing of the mapped files this replaced: a writer alone.
  r->file = CreateFile(path, write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ, write ? 0 : FILE_SHARE_READ, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
  if (r->file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER file_size{};
  if (!GetFileSizeEx(r->file, &file_size) || file_size.QuadPart <= 0) return nullptr;
  const uint64_t size_bytes = static_cast<uint64_t>(file_size.QuadPart);
  std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(kBmpHeadBytes, size_bytes)));
  if (!ReadAt(r.get(), 0, head.data(), head.size())) return nullptr;
  BmpLayout& l = r->layout;
  if (Bmp_ParseLayoutStart(head.data(), head.size(), size_bytes, &l) != 0 || l.kind != kBmpWindows ||
      Dib_CheckHeader(&l.header) != 0)
    return nullptr;
  const BITMAPINFOHEADER& h = l.header;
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
  const int k = r->next++;
  if (r->bits >= 8) {
    const uint64_t bpp = static_cast<uint64_t>(r->bits / 8);
    if (!ReadAt(r, RowAt(r, k, bpp), row, static_cast<size_t>(r->width) * bpp)) return kBmpRegionUnreadable;
    return 1;
  }
  r->bytes.resize(r->layout.fileRowBytes);
  if (!ReadAt(r, RowAt(r, k, 0), r->bytes.data(), r->bytes.size())) return kBmpRegionUnreadable;
  std::memset(row, 0, Bmp_RowBytes64(r->width, r->bits));
  for (int x = 0; x < r->width; ++x) SetPixel(row, x, r->bits, GetPixel(r->bytes.data(), r->left + x, r->bits));
  return 1;
}

int BmpFile_RegionPutRow(const uint8_t* row, BmpRegion* r) {
  if (!Open(r) || !row || r->mode != kBmpRegionWrite) return kBmpRegionBadHandle;
  if (r->next >= r->height) return 0;
  const int k = r->next++;
  if (r->bits >= 8) {
    const uint64_t bpp = static_cast<uint64_t>(r->bits / 8);
    return WriteAt(r, RowAt(r, k, bpp), row, static_cast<size_t>(r->width) * bpp) ? 1 : kBmpRegionUnreadable;
  }
  // Pixels of other regions share these bytes: only the region's bits change.
  r->bytes.resize(r->layout.fileRowBytes);
  const uint64_t at = RowAt(r, k, 0);
  if (!ReadAt(r, at, r->bytes.data(), r->bytes.size())) return kBmpRegionUnreadable;
  for (int x = 0; x < r->width; ++x) SetPixel(r->bytes.data(), r->left + x, r->bits, GetPixel(row, x, r->bits));
  return WriteAt(r, at, r->bytes.data(), r->bytes.size()) ? 1 : kBmpRegionUnreadable;
}

int BmpFile_RegionCopyRows(BmpRegion* from, BmpRegion* to, int rows) {
  if (!Open(from) || !Open(to) || to->mode != kBmpRegionWrite) return kBmpRegionBadHandle;
  if (from->bits != to->bits || from->bits < 8 || from->width != to->width) return kBmpRegionNoDirectCopy;
  rows = std::min({rows, from->height - from->next, to->height - to->next});
  if (rows <= 0) return 0;
  const uint64_t bpp = static_cast<uint64_t>(from->bits / 8), bytes = static_cast<uint64_t>(from->width) * bpp;
  // Rows one after another in both files, stored in the same direction:
  // the block is one span in each, padding included.
  const BmpLayout &sl = from->layout, &tl = to->layout;
  const bool one_span = WholeRows(from) && WholeRows(to) && sl.fileRowBytes == tl.fileRowBytes &&
                        sl.topDown == tl.topDown;
  // Only a first copy can find the files unfit; after it, a failure leaves
  // rows half written.
  auto failed = [](bool first) {
    return first && GetLastError() == ERROR_NOT_SUPPORTED ? kBmpRegionNoDirectCopy : kBmpRegionUnreadable;
  };
  if (one_span) {
    const int last = rows - 1;
    const uint64_t s = std::min(RowAt(from, from->next, bpp), RowAt(from, from->next + last, bpp));
    const uint64_t t = std::min(RowAt(to, to->next, bpp), RowAt(to, to->next + last, bpp));
    if (!Kernel_CopyFileRange(from->file, s, to->file, t, sl.fileRowBytes * static_cast<uint64_t>(rows)))
      return failed(true);
  } else {
    for (int k = 0; k < rows; ++k)
      if (!Kernel_CopyFileRange(from->file, RowAt(from, from->next + k, bpp), to->file, RowAt(to, to->next + k, bpp),
                                bytes))
        return failed(k == 0);
  }
  from->next += rows;
  to->next += rows;
  return 1;
}

int BmpFile_RegionClose(BmpRegion* r) {
  if (!r) return kBmpRegionNone;
  if (!Open(r)) return kBmpRegionBadHandle;
  r->tag = 0;
  delete r;
  return 0;
}
