#include "drawlib/images/image_type.h"

#include <cstdio>
#include <cstring>

#include "drawlib/bmp_files.h"
#include "drawlib/bmp_layout.h"
#include "drawlib/meta_files.h"
#include "drawlib/programs.h"
#include "maker/imagefile/imagefile.h"
#include "platform/kernel/crt.h"

namespace {

uint32_t U32(const uint8_t* b) { return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24; }
uint16_t U16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | b[1] << 8); }

// Up to n bytes of the open file's start, the rest zero, and its size: the
// bytes read, or -1 when it cannot be measured.
int ReadStartAndSize(FILE* f, uint8_t* out, int n, uint64_t* size) {
  std::memset(out, 0, static_cast<size_t>(n));
  const size_t got = fread(out, 1, static_cast<size_t>(n), f);
  const bool sized = fseeko(f, 0, SEEK_END) == 0;
  const off_t end = sized ? ftello(f) : -1;
  if (end < 0) return -1;
  *size = static_cast<uint64_t>(end);
  return static_cast<int>(got);
}

// The same from a path: -1 also when it cannot be opened.
int ReadStartAndSize(const char* path, uint8_t* out, int n, uint64_t* size) {
  std::memset(out, 0, static_cast<size_t>(n));
  FILE* f = path && *path ? crt_fopen(path, "rb") : nullptr;
  if (!f) return -1;
  const int got = ReadStartAndSize(f, out, n, size);
  fclose(f);
  return got;
}

// A TIFF's header: its byte order, 42, and a first directory that lies in
// the file and names at least one entry (read at its offset when the start
// does not reach it).
bool IsTiffHead(FILE* f, const uint8_t* b, size_t have, uint64_t size) {
  const bool intel = b[0] == 'I' && b[1] == 'I', motorola = b[0] == 'M' && b[1] == 'M';
  if (have < 8 || !(intel || motorola)) return false;
  auto u16 = [intel](const uint8_t* p) { return intel ? U16(p) : static_cast<uint16_t>(p[0] << 8 | p[1]); };
  auto u32 = [intel](const uint8_t* p) {
    return intel ? U32(p) : static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  };
  if (u16(b + 2) != 42) return false;
  const uint64_t directory = u32(b + 4);
  if (directory < 8 || directory + 2 > size) return false;
  uint8_t count[2] = {0, 0};
  if (directory + 2 <= have) {
    std::memcpy(count, b + directory, 2);
  } else if (fseeko(f, static_cast<off_t>(directory), SEEK_SET) != 0 || fread(count, 1, 2, f) != 2) {
    return false;
  }
  return u16(count) > 0;
}

// A JPEG's header up to its frame header (SOF), walked over the markers in
// the start: 1 found, 0 not a JPEG, -1 the start ends first.
int JpegFrameIn(const uint8_t* b, size_t have) {
  size_t at = 2;
  while (at + 4 <= have) {
    if (b[at] != 0xFF) return 0;
    const uint8_t marker = b[at + 1];
    if (marker == 0xFF) {
      ++at;  // fill byte
      continue;
    }
    if ((marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC))
      return at + 9 <= have && (b[at + 5] << 8 | b[at + 6]) > 0 && (b[at + 7] << 8 | b[at + 8]) > 0 ? 1 : -1;
    if (marker == 0xD9 || marker == 0xDA) return 0;  // the end, or a scan, before any frame
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    const size_t length = b[at + 2] << 8 | b[at + 3];
    if (length < 2) return 0;
    at += 2 + length;
  }
  return -1;
}

// A Windows bitmap of 4 bits per pixel whose rows are run-length encoded
// (RLE4): one plane, bottom-up, its palette and the start of its runs in
// the file. The suite draws no runs; the converter reads them.
bool IsRle4Head(const uint8_t* b, size_t have, uint64_t size) {
  constexpr uint32_t kRle4 = 2;
  if (have < 54 || U32(b + 14) != 40 || U16(b + 26) != 1 || U16(b + 28) != 4 || U32(b + 30) != kRle4) return false;
  const int32_t width = static_cast<int32_t>(U32(b + 18)), height = static_cast<int32_t>(U32(b + 22));
  const uint32_t used = U32(b + 46);
  const uint64_t palette_end = 54 + 4ull * (used == 0 || used > 16 ? 16 : used);
  const uint64_t rows = U32(b + 10);
  return width > 0 && height > 0 && rows >= palette_end && rows < size;
}

// Bmp_Check's codes on the file's first 54 bytes and its size.
int CheckBmpHead(const uint8_t* b, uint64_t size) {
  if (U16(b) != 0x4D42) return BMP_CHECK_NOT_BM;
  if (U32(b + 14) != 40) return BMP_CHECK_HEADER_SIZE;
  if (U32(b + 30) != 0) return BMP_CHECK_COMPRESSED;
  const int bits = U16(b + 28);
  if (bits != 1 && bits != 8 && bits != 24) return BMP_CHECK_BIT_COUNT;
  if (U16(b + 26) != 1) return BMP_CHECK_PLANES;
  BITMAPINFOHEADER header;
  std::memcpy(&header, b + 14, sizeof header);
  // In 64 bits: a width near 2^31 must not wrap into a small size.
  if (size < Bmp_ExpectedFileSize(&header)) return BMP_CHECK_SHORT;
  return BMP_CHECK_OK;
}

}  // namespace

uint64_t Bmp_ExpectedFileSize(const BITMAPINFOHEADER* header) {
  if (!header) return 0;
  const uint64_t bits = header->biBitCount;
  const uint64_t width = static_cast<uint32_t>(header->biWidth), height = static_cast<uint32_t>(header->biHeight);
  uint64_t palette = 0;
  if (bits != 24) palette = 4ull * (header->biClrUsed ? header->biClrUsed : bits < 64 ? 1ull << bits : 0);
  return 54 + palette + (width * bits + 31) / 32 * 4 * height;
}

int Bmp_Check(const char* path) {
  uint8_t b[54];
  uint64_t size = 0;
  if (ReadStartAndSize(path, b, sizeof b, &size) < 0) return BMP_CHECK_OPEN;
  return CheckBmpHead(b, size);
}

void Bmp_DefaultResolution(BITMAPINFOHEADER* header) {
  if (!header) return;
  const LONG fallback = header->biBitCount == 24 ? 2953 : 11811;
  if (header->biXPelsPerMeter == 0) header->biXPelsPerMeter = fallback;
  if (header->biYPelsPerMeter == 0) header->biYPelsPerMeter = fallback;
}

int Tiff_Check(const char* path) { return GetTiffFileInfo(path, nullptr, nullptr, nullptr, nullptr, nullptr); }

int Img_QueryType(const char* path) {
  // The first bytes name the format; only that format's check reads on, and
  // each reads its headers alone (a type check of a picture of hundreds of
  // MB costs a few small reads, not several reads of the whole file).
  uint8_t start[kBmpHeadBytes];
  uint64_t size = 0;
  FILE* file = path && *path ? crt_fopen(path, "rb") : nullptr;
  if (!file) return IMG_TYPE_UNKNOWN;
  const int got = ReadStartAndSize(file, start, sizeof start, &size);
  // A TIFF's first directory is read through the same open.
  const bool tiff = got >= 0 && IsTiffHead(file, start, static_cast<size_t>(got), size);
  fclose(file);
  if (got < 0) return IMG_TYPE_UNKNOWN;
  const uint16_t first = U16(start);
  if (first == 0x4D42) {
    BmpLayout layout;
    if (Bmp_ParseLayoutStart(start, static_cast<uint64_t>(got), size, &layout) == 0) {
      if (layout.kind == kBmpWindows && layout.header.biBitCount == 4) return IMG_TYPE_BMP4;
      if (layout.kind == kBmpOs2Core || layout.kind == kBmpOs2V2) return IMG_TYPE_OS2BMP;
    } else if (IsRle4Head(start, static_cast<size_t>(got), size)) {
      return IMG_TYPE_BMP4;
    }
    return CheckBmpHead(start, size) == BMP_CHECK_OK ? IMG_TYPE_BMP : IMG_TYPE_UNKNOWN;
  }
  const size_t have = static_cast<size_t>(got);
  if (first == 0x4949 || first == 0x4D4D) return tiff ? IMG_TYPE_TIFF : IMG_TYPE_UNKNOWN;
  if (start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF) {
    const int frame = JpegFrameIn(start, have);
    // Records longer than the start before the frame: the image library
    // reads on to it.
    if (frame < 0)
      return GetJpegFileInfo(path, nullptr, nullptr, nullptr, nullptr, nullptr) == 0 ? IMG_TYPE_JPEG : IMG_TYPE_UNKNOWN;
    return frame ? IMG_TYPE_JPEG : IMG_TYPE_UNKNOWN;
  }
  // A GIF's signature and a screen of at least one pixel.
  if (have >= 10 && (std::memcmp(start, "GIF87a", 6) == 0 || std::memcmp(start, "GIF89a", 6) == 0))
    return U16(start + 6) > 0 && U16(start + 8) > 0 ? IMG_TYPE_GIF : IMG_TYPE_UNKNOWN;
  // A PNG's signature and its first chunk, the image header, of at least
  // one pixel.
  static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (have >= 8 && std::memcmp(start, kPng, 8) == 0) {
    auto be32 = [](const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; };
    const bool header = have >= 8 + 8 + 13 && be32(start + 8) == 13 && std::memcmp(start + 12, "IHDR", 4) == 0;
    return header && be32(start + 16) > 0 && be32(start + 20) > 0 ? IMG_TYPE_PNG : IMG_TYPE_UNKNOWN;
  }
  return Meta_CheckHead(start, have, size) == 0 ? IMG_TYPE_META : IMG_TYPE_UNKNOWN;
}

int Img_QueryClass(const char* path) {
  switch (Img_QueryType(path)) {
    case IMG_TYPE_BMP: return IMG_CLASS_BMP;
    case IMG_TYPE_BMP4: case IMG_TYPE_TIFF: case IMG_TYPE_JPEG: case IMG_TYPE_PNG: return IMG_CLASS_CONVERT;
    case IMG_TYPE_META: return IMG_CLASS_META;
    default: return IMG_CLASS_OTHER;
  }
}

int Img_CheckUsable(const char* path, int mode) {
  const int type = Img_QueryType(path);
  if (mode == 1) return type == IMG_TYPE_UNKNOWN || type == IMG_TYPE_OS2BMP || type == IMG_TYPE_GIF ? 2 : 0;
  if (mode == 2) return type == IMG_TYPE_BMP || type == IMG_TYPE_TIFF ? 0 : 2;
  return 1;
}

int Img_CheckUsable1(const char* path) { return Img_CheckUsable(path, 1); }

int VekDb_WinBmp_HeadDirectRead(const char* path, uint8_t out[54]) {
  crt_stat_t st{};
  if (!path || crt_stat(path, &st) != 0) {
    std::printf("VekDb_WinBmp_HeadDirectRead fstat Error[%s]\n", path ? path : "");
    return 0;
  }
  FILE* f = crt_fopen(path, "rb");
  if (!f) {
    std::printf("VekDb_WinBmp_HeadDirectRead fopen Error[%s]\n", path);
    return 0;
  }
  const size_t got = fread(out, 1, 54, f);
  fclose(f);
  // A short file has no whole header: nothing may be built from it.
  if (got != 54) {
    std::printf("VekDb_WinBmp_HeadDirectRead fread Error\n");
    return 0;
  }
  return 1;
}

double Img_PixelsToMm(double pixels, double pixels_per_metre) {
  return pixels_per_metre == 0 ? 0 : pixels * 1000.0 / pixels_per_metre;
}

int Img_GetInfoHeader(const char* path, BITMAPINFOHEADER* out) {
  int32_t width = 0, height = 0, bits = 0, x = 0, y = 0;
  if (GetImageFileInfo(path, &width, &height, &bits, &x, &y) != 0) return 0;
  if (out) {
    std::memset(out, 0, sizeof *out);
    out->biSize = 40;
    out->biWidth = width;
    out->biHeight = height;
    out->biPlanes = 1;
    out->biBitCount = static_cast<WORD>(bits);
    out->biXPelsPerMeter = x;
    out->biYPelsPerMeter = y;
    Bmp_DefaultResolution(out);
  }
  return 1;
}

int Img_ConvertToBmp(const char* source, const char* target) {
  if (!source || !target) return 0;
  return Exe_Spawn(0, "IMG2DIB.EXE", "IMG2DIB.EXE", source, target, nullptr) == 0 ? 1 : 0;
}
