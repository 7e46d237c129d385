/*
 * Works on BMP files on disk through stdio or a whole-file mapping. It creates a file filled with
 * one byte, reads the 14-byte file header, and reads, merges and rewrites palettes and info
 * headers. Creation streams pixels after the headers and removes a partial file on any failure.
 * Header and palette writes go through BmpMapped_Open, which lays out the file before any mapped
 * byte changes.
 */
#include "driver/common/bmp_file_ops.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "drawlib/bmp_files.h"
#include "drawlib/bmp_kind.h"
#include "driver/common/bmp_mapped.h"
#include "platform/kernel/crt.h"

namespace {
// Stores the low n bytes of v little-endian, as BMP header fields are kept: v 0x1234 with n 4
// gives 34 12 00 00.
void PutLe(uint8_t* p, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

int BmpFile_CreateFilled(const char* path, const BITMAPINFOHEADER* header, int fill) {
  if (!path || !header || header->biWidth < 1 || header->biHeight == 0) return kBmpCreateBadArgs;
  const int bits = header->biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return kBmpCreateBadArgs;
  // A negative height marks a top-down image, and the row count is its magnitude. The value is
  // widened first, so negating the minimum int cannot overflow.
  const int64_t height = header->biHeight < 0 ? -int64_t{header->biHeight} : header->biHeight;
  const uint64_t row = Bmp_RowBytes64(header->biWidth, bits);
  const uint64_t image = row * static_cast<uint64_t>(height);
  // Palette entries: 2 at 1 bit, 16 at 4, 256 at 8, none at 24.
  const uint64_t colours = bits < 24 ? uint64_t{1} << bits : 0;
  // Pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per colour:
  // 1078 at 8 bits.
  const uint64_t offset = 14 + 40 + 4 * colours;
  // Every size of the file's headers is a 32-bit field: a larger file could
  // be written but not read back as what it claims.
  if (image > kDibMaxBytes - offset) return kBmpCreateBadArgs;
  uint8_t head[54] = {'B', 'M'};
  PutLe(head + 2, offset + image, 4);
  PutLe(head + 10, offset, 4);
  BITMAPINFOHEADER h = *header;
  h.biSize = 40;
  h.biPlanes = 1;
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(image);
  h.biClrUsed = static_cast<DWORD>(colours);
  h.biClrImportant = 0;
  std::memcpy(head + 14, &h, 40);
  FILE* f = crt_fopen(path, "wb");
  if (!f) return kBmpCreateOpen;
  int rc = 0;
  if (std::fwrite(head, 1, sizeof head, f) != sizeof head) rc = kBmpCreateHeader;
  std::vector<uint8_t> zeros(4 * colours);
  if (rc == 0 && !zeros.empty() && std::fwrite(zeros.data(), 1, zeros.size(), f) != zeros.size())
    rc = kBmpCreatePalette;
  // One buffer of the fill byte, capped at 1 MiB, serves every write: a 3 MiB image takes three
  // writes.
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min<uint64_t>(image, 1 << 20)), static_cast<uint8_t>(fill));
  for (uint64_t left = image; rc == 0 && left > 0;) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
    if (std::fwrite(chunk.data(), 1, n, f) != n) rc = kBmpCreatePixels;
    left -= n;
  }
  // A failed close can lose buffered pixels, so it counts as a pixel error unless an earlier error
  // is already kept.
  if (std::fclose(f) != 0 && rc == 0) rc = kBmpCreatePixels;
  // A partly written file is removed, so no truncated BMP is left behind.
  if (rc != 0) crt_remove(path);
  return rc;
}

int BmpFile_ReadFileHeader(const char* path, uint8_t out[14]) {
  if (!path || !out) return kBmpHeadBadArgs;
  FILE* f = crt_fopen(path, "rb");
  if (!f) return kBmpHeadOpen;
  size_t got = std::fread(out, 1, 14, f);
  std::fclose(f);
  if (got != 14) return kBmpHeadShort;
  return out[0] == 'B' && out[1] == 'M' ? 0 : kBmpHeadNotBm;
}

int BmpFile_GetPalette(const char* path, RGBQUAD* buffer) {
  if (!path) return kBmpPaletteNoPath;
  BmpMapped m;
  if (BmpMapped_Open(path, false, &m) != 0) return -9005;
  if (m.layout.header.biBitCount >= 24) return kBmpPaletteFull;
  const auto& p = m.layout.palette;
  if (buffer) std::copy(p.begin(), p.end(), buffer);
  return static_cast<int>(p.size() * 4);
}

int BmpFile_PaletteFind(COLORREF colour, const RGBQUAD* palette, int count) {
  if (!palette) return kBmpNoPaletteIndex;
  for (int i = 0; i < count; ++i)
    if (palette[i].rgbRed == GetRValue(colour) && palette[i].rgbGreen == GetGValue(colour) &&
        palette[i].rgbBlue == GetBValue(colour))
      return i;
  return kBmpNoPaletteIndex;
}

int BmpFile_PaletteMerge(RGBQUAD* target, const RGBQUAD* a, int count_a, const RGBQUAD* b, int count_b) {
  if (count_a < 0 || count_b < 0 || (count_a && !a) || (count_b && !b)) return kBmpMergeBadArgs;
  // Entries of b already in the merged list are skipped, including ones just added from b, so
  // duplicates within b collapse too.
  std::vector<RGBQUAD> merged(a, a + count_a);
  for (int i = 0; i < count_b; ++i) {
    COLORREF c = RGB(b[i].rgbRed, b[i].rgbGreen, b[i].rgbBlue);
    if (BmpFile_PaletteFind(c, merged.data(), static_cast<int>(merged.size())) == kBmpNoPaletteIndex)
      merged.push_back(b[i]);
  }
  // target must have room for count_a plus count_b entries, since the final count is known only
  // after merging.
  if (target) std::copy(merged.begin(), merged.end(), target);
  return static_cast<int>(merged.size());
}

int BmpFile_WriteHeader(const char* path, const BITMAPINFO* info) {
  if (!path || !info) return -9099;
  BmpMapped m;
  int rc = BmpMapped_Open(path, true, &m, true);
  if (rc == -1) return -9100;
  if (rc != 0) return -9101;
  const BITMAPINFOHEADER& now = m.layout.header;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // The rows stay where and what they are: only what describes them changes.
  int64_t height = h.biHeight < 0 ? -int64_t{h.biHeight} : h.biHeight;
  // Width, height, depth and row direction must match the file, and only uncompressed 40-byte
  // headers are accepted.
  if (h.biSize != 40 || h.biWidth != now.biWidth || height != now.biHeight || h.biBitCount != now.biBitCount ||
      (h.biHeight < 0) != m.layout.topDown || h.biCompression != BI_RGB)
    return -9102;
  uint8_t* bytes = m.Bytes();
  const size_t entries = m.layout.palette.size();
  if (m.layout.kind == kBmpOs2Core) {
    // The 12-byte core header holds only the size and depth, which stay;
    // its colours are three bytes each.
    for (size_t i = 0; i < entries; ++i) {
      const RGBQUAD& c = info->bmiColors[i];
      uint8_t* e = bytes + 14 + 12 + 3 * i;
      e[0] = c.rgbBlue;
      e[1] = c.rgbGreen;
      e[2] = c.rgbRed;
    }
    return 0;
  }
  // The 64-byte OS/2 header begins with the 40 bytes of the Windows one;
  // its own last 24 bytes stay as they are.
  const uint32_t header_size = m.layout.kind == kBmpOs2V2 ? 64 : 40;
  BITMAPINFOHEADER out = h;
  out.biSize = header_size;
  // The colour count and image size come from the file's layout, not the caller, so the header
  // keeps describing the bytes that are there.
  out.biClrUsed = static_cast<DWORD>(entries);
  out.biSizeImage = static_cast<DWORD>(m.layout.imageBytes);
  std::memcpy(bytes + 14, &out, 40);
  if (entries) std::memcpy(bytes + 14 + header_size, info->bmiColors, 4 * entries);
  return 0;
}

int BmpFile_SetPalette(const char* path, const RGBQUAD* palette, int count) {
  if (!path || !palette || count < 0) return -9105;
  BmpMapped m;
  if (BmpMapped_Open(path, true, &m) != 0 || m.layout.palette.empty()) return -9105;
  size_t n = std::min(m.layout.palette.size(), static_cast<size_t>(count));
  // At most the file's entry count is copied, and extra entries in the caller's palette are
  // ignored.
  std::memcpy(m.Bytes() + 54, palette, 4 * n);
  return 0;
}

int BmpFile_InvertBytes(uint8_t* buffer, uint64_t length) {
  if (!buffer) return kBmpInvertBadArgs;
  // Complementing each byte flips every index bit of paletted rows and gives the negative colour
  // of 24-bit rows.
  for (uint64_t i = 0; i < length; ++i) buffer[i] = static_cast<uint8_t>(~buffer[i]);
  return 0;
}
