#include "drawlib/images/image_type.h"

#include <cstdio>
#include <cstring>

#include "drawlib/bmp_files.h"
#include "drawlib/meta_files.h"
#include "drawlib/programs.h"
#include "maker/imagefile/imagefile.h"
#include "platform/kernel/crt.h"

namespace {

// Up to n bytes of the file's start, the rest zero; -1 when it cannot be
// opened, else the bytes read.
int ReadStart(const char* path, uint8_t* out, int n) {
  std::memset(out, 0, static_cast<size_t>(n));
  if (!path || !*path) return -1;
  FILE* f = crt_fopen(path, "rb");
  if (!f) return -1;
  const size_t got = fread(out, 1, static_cast<size_t>(n), f);
  fclose(f);
  return static_cast<int>(got);
}

uint32_t U32(const uint8_t* b) { return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24; }
uint16_t U16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | b[1] << 8); }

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
  if (ReadStart(path, b, sizeof b) < 0) return BMP_CHECK_OPEN;
  if (U16(b) != 0x4D42) return BMP_CHECK_NOT_BM;
  if (U32(b + 14) != 40) return BMP_CHECK_HEADER_SIZE;
  if (U32(b + 30) != 0) return BMP_CHECK_COMPRESSED;
  const int bits = U16(b + 28);
  if (bits != 1 && bits != 8 && bits != 24) return BMP_CHECK_BIT_COUNT;
  if (U16(b + 26) != 1) return BMP_CHECK_PLANES;
  BITMAPINFOHEADER header;
  std::memcpy(&header, b + 14, sizeof header);
  crt_stat_t st{};
  if (crt_stat(path, &st) != 0) return BMP_CHECK_OPEN;
  // In 64 bits: a width near 2^31 must not wrap into a small size.
  if (static_cast<uint64_t>(st.size) < Bmp_ExpectedFileSize(&header)) return BMP_CHECK_SHORT;
  return BMP_CHECK_OK;
}

void Bmp_DefaultResolution(BITMAPINFOHEADER* header) {
  if (!header) return;
  const LONG fallback = header->biBitCount == 24 ? 2953 : 11811;
  if (header->biXPelsPerMeter == 0) header->biXPelsPerMeter = fallback;
  if (header->biYPelsPerMeter == 0) header->biYPelsPerMeter = fallback;
}

int Tiff_Check(const char* path) { return GetTiffFileInfo(path, nullptr, nullptr, nullptr, nullptr, nullptr); }

int Img_QueryType(const char* path) {
  uint8_t start[2];
  if (ReadStart(path, start, 2) < 0) return IMG_TYPE_UNKNOWN;
  BITMAPINFOHEADER header;
  if (Bmp_ReadInfoHeader(path, &header) == 0) {
    const int kind = Bmp_QueryHeaderKind(path);
    if (kind == kBmpWindows && header.biBitCount == 4) return IMG_TYPE_BMP4;
    if (kind == kBmpOs2Core || kind == kBmpOs2V2) return IMG_TYPE_OS2BMP;
  }
  const uint16_t first = U16(start);
  if ((first == 0x4949 || first == 0x4D4D) && Tiff_Check(path) == 0) return IMG_TYPE_TIFF;
  if (first == 0x4D42 && Bmp_Check(path) == 0) return IMG_TYPE_BMP;
  if (GetJpegFileInfo(path, nullptr, nullptr, nullptr, nullptr, nullptr) == 0) return IMG_TYPE_JPEG;
  if (GetGifFileInfo(path, nullptr, nullptr, nullptr, nullptr, nullptr) == 0) return IMG_TYPE_GIF;
  if (Meta_Check(path) == 0) return IMG_TYPE_META;
  return IMG_TYPE_UNKNOWN;
}

int Img_QueryClass(const char* path) {
  switch (Img_QueryType(path)) {
    case IMG_TYPE_BMP: return IMG_CLASS_BMP;
    case IMG_TYPE_BMP4: case IMG_TYPE_TIFF: case IMG_TYPE_JPEG: return IMG_CLASS_CONVERT;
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
