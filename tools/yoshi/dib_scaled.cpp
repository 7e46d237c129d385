/*
 * Loads an uncompressed BMP into two global blocks, an info header with a full palette and
 * bottom-up pixel rows, shrinking it by nearest-pixel choice when a side exceeds the preview size.
 * Dib_LoadScaledTo640 checks the headers and the file size before it reads any pixels. It then
 * reads only the source rows that are used, through readAt, and places pixels with copyPixel.
 * FileCloser and GlobalBlock release the file and the blocks on every early return, so the
 * caller's outputs are set only on success.
 */
#include "tools/yoshi/dib_scaled.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "drawlib/global_mem.h"
#include "platform/kernel/files.h"
#include "toolframe/mem_blocks.h"

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;

struct FileCloser {
  HANDLE file;
  ~FileCloser() {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
};

// Seeks to an absolute offset and counts a short read as a failure, so a truncated file fails
// instead of leaving stale bytes in the buffer.
bool readAt(HANDLE file, int64_t offset, void* buffer, size_t bytes) {
  LARGE_INTEGER at{};
  at.QuadPart = offset;
  DWORD got = 0;
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ReadFile(file, buffer, DWORD(bytes), &got, nullptr) &&
         got == bytes;
}

// Header fields are little-endian and read byte by byte, so alignment and host byte order do not
// matter.
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// A row's bytes in 64 bits: a header may give any width up to 2^31 - 1.
uint64_t rowBytes(int bits, int64_t width) { return uint64_t((bits * width + 31) / 32 * 4); }

// The source index of target index i: round(i / factor), within the side.
int sourceIndex(int i, double factor, int side) { return std::min(int(std::lround(i / factor)), side - 1); }

// For 1 bit, only set bits are ORed in, which relies on the target row starting zeroed. Bits run
// from the most significant bit of each byte.
void copyPixel(int bits, const uint8_t* from, int sx, uint8_t* to, int tx) {
  if (bits == 24) {
    std::memcpy(to + 3 * size_t(tx), from + 3 * size_t(sx), 3);
  } else if (bits == 8) {
    to[tx] = from[sx];
  } else if ((from[sx >> 3] >> (7 - (sx & 7))) & 1) {
    to[tx >> 3] |= uint8_t(0x80 >> (tx & 7));
  }
}

struct GlobalBlock {
  void* block = nullptr;
  ~GlobalBlock() {
    if (block) Mem_Free(block);
  }
  // The block is handed to the caller only here; any earlier return frees it.
  void* release() { return std::exchange(block, nullptr); }
};

}  // namespace

int Dib_LoadScaledTo640(const char* path, BITMAPINFO** info, void** pixels) {
  if (!path || !info || !pixels) return kDibUnusableFile;
  FileCloser f{CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0)};
  if (f.file == INVALID_HANDLE_VALUE) return kDibUnusableFile;
  uint8_t head[kFileHeaderBytes + kInfoHeaderBytes];
  if (!readAt(f.file, 0, head, sizeof head) || head[0] != 'B' || head[1] != 'M') return kDibUnusableFile;
  const uint8_t* h = head + kFileHeaderBytes;
  const uint32_t header_size = u32(h), pixel_offset = u32(head + 10), compression = u32(h + 16);
  const int32_t width = int32_t(u32(h + 4)), raw_height = int32_t(u32(h + 8));
  const int bits = u16(h + 14);
  // INT32_MIN is refused because negating it for the height would overflow.
  if (header_size < kInfoHeaderBytes || width < 1 || raw_height == 0 || raw_height == INT32_MIN ||
      compression != 0)
    return kDibUnusableFile;
  if (bits != 1 && bits != 8 && bits != 24) return kDibDepthRefused;
  const bool top_down = raw_height < 0;
  const int height = top_down ? -raw_height : raw_height;

  // The target size: the longer side at 640 when a side exceeds it.
  const int longer = std::max(width, height);
  // For example, 2000 x 1000 gives a factor of 0.32 and a target of 640 x 320. A 600 x 400 image
  // keeps a factor of 1.
  const double factor = longer > kDibPreviewSide ? double(kDibPreviewSide) / longer : 1.0;
  // The lower bound of 1 matters for thin images: 3000 x 1 gives 1 x 0.2133, which rounds to 0 and
  // becomes 1.
  const int tw = std::max(1, int(std::lround(width * factor))), th = std::max(1, int(std::lround(height * factor)));

  const int entries = bits == 24 ? 0 : 1 << bits;
  // A colours-used value of 0 means the full table. A larger value is clamped to 2^bits, for
  // example 256 for 8 bits.
  const uint32_t file_colours = bits == 24 ? 0 : (u32(h + 32) ? std::min<uint32_t>(u32(h + 32), entries) : entries);
  // This is allocated zeroed, so palette entries the file lacks stay black and colours-used stays
  // 0.
  GlobalBlock out_info{Mem_GlobalAllocZero(1, kInfoHeaderBytes + 4 * size_t(entries))};
  // Every source row must lie inside the file: a row too long for one read
  // or past the file's end makes the file unusable before anything is
  // allocated for it.
  const uint64_t source_row = rowBytes(bits, width), target_row = rowBytes(bits, tw);
  LARGE_INTEGER file_size{};
  // The end check subtracts the offset from the file size instead of adding it to the pixel size,
  // so the sum cannot overflow.
  if (!GetFileSizeEx(f.file, &file_size) || source_row > UINT32_MAX || pixel_offset > uint64_t(file_size.QuadPart) ||
      source_row * uint64_t(height) > uint64_t(file_size.QuadPart) - pixel_offset)
    return kDibUnusableFile;
  GlobalBlock out_pixels{Mem_GlobalAllocZero(size_t(target_row), size_t(th))};
  if (!out_info.block || !out_pixels.block) return kDibNoMemory;

  auto* bi = static_cast<BITMAPINFO*>(out_info.block);
  // The palette follows the info header at its declared size, which may be larger than 40 bytes.
  if (file_colours &&
      !readAt(f.file, int64_t(kFileHeaderBytes) + header_size, bi->bmiColors, 4 * size_t(file_colours)))
    return kDibUnusableFile;
  BITMAPINFOHEADER& out = bi->bmiHeader;
  out.biSize = kInfoHeaderBytes;
  out.biWidth = tw;
  out.biHeight = th;
  out.biPlanes = 1;
  out.biBitCount = WORD(bits);
  out.biCompression = 0;
  out.biSizeImage = DWORD(target_row * uint64_t(th));
  out.biXPelsPerMeter = LONG(u32(h + 24));
  out.biYPelsPerMeter = LONG(u32(h + 28));

  // Target rows bottom-up take source rows counted from the bottom in
  // ascending order, so the file is read forward, one taken row at a time.
  std::vector<uint8_t> row(source_row);
  // Each target column's source column, worked out once.
  std::vector<int> columns(static_cast<size_t>(tw));
  for (int tx = 0; tx < tw; ++tx) columns[size_t(tx)] = sourceIndex(tx, factor, width);
  auto* target = static_cast<uint8_t*>(out_pixels.block);
  // -1 matches no row, so the first target row always reads one.
  int loaded = -1;
  for (int ty = 0; ty < th; ++ty) {
    // sy never decreases as ty grows, so rows are read forward, and a source row taken twice is
    // read only once.
    const int sy = sourceIndex(ty, factor, height);
    if (sy != loaded) {
      // In a top-down file, source row sy (counted from the bottom) is stored at file row height -
      // 1 - sy; for example, with height 1000, sy 0 is file row 999.
      const int file_row = top_down ? height - 1 - sy : sy;
      if (!readAt(f.file, int64_t(pixel_offset) + int64_t(file_row) * int64_t(source_row), row.data(), source_row))
        return kDibUnusableFile;
      loaded = sy;
    }
    uint8_t* to = target + size_t(ty) * target_row;
    // With a factor of 1, the target has the source's width and row size, so the whole row is
    // copied as it is.
    if (factor == 1.0) {
      std::memcpy(to, row.data(), source_row);
      continue;
    }
    for (int tx = 0; tx < tw; ++tx) copyPixel(bits, row.data(), columns[size_t(tx)], to, tx);
  }
  *info = static_cast<BITMAPINFO*>(out_info.release());
  *pixels = out_pixels.release();
  return 0;
}
