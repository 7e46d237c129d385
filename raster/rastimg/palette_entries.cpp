#include <cstdio>
#include <memory>

#include "drawlib/bmp_files.h"
#include "platform/kernel/crt.h"
#include "raster/rastimg/file_handles.h"
#include "raster/rastimg/rast_image.h"
#include "toolframe/mem_blocks.h"

using rastimg::LoadInfo;
using Info = rastimg::InfoPtr;

int RastImg_PaletteIndexOf(const char* path, int red, int green, int blue) {
  Info info;
  if (LoadInfo(path, &info) != 0 || info->bmiHeader.biBitCount > 23) return -1;
  const int n = Dib_ColorCount(&info->bmiHeader);
  for (int i = 0; i < n; ++i) {
    const RGBQUAD& q = info->bmiColors[i];
    if (q.rgbRed == red && q.rgbGreen == green && q.rgbBlue == blue) return i;
  }
  return -1;
}

int RastImg_GetPaletteEntry(const char* path, int index, int* red, int* green, int* blue) {
  Info info;
  int rc = LoadInfo(path, &info);
  if (rc != 0) return rc;
  if (info->bmiHeader.biBitCount > 23) return -9046;
  if (index < 0 || index >= Dib_ColorCount(&info->bmiHeader)) return -9047;
  const RGBQUAD& q = info->bmiColors[index];
  if (red) *red = q.rgbRed;
  if (green) *green = q.rgbGreen;
  if (blue) *blue = q.rgbBlue;
  return 0;
}

int RastImg_SetPaletteEntry(const char* path, int index, int red, int green, int blue) {
  Info info;
  int rc = LoadInfo(path, &info);
  if (rc != 0) return rc;
  const int bits = info->bmiHeader.biBitCount;
  if (bits == 24) return 0;
  if (bits != 1 && bits != 4 && bits != 8) return -9049;
  if (index < 0 || index >= Dib_ColorCount(&info->bmiHeader)) return -9048;
  long offset;
  int entry_bytes;
  switch (Bmp_QueryHeaderKind(path)) {
    case kBmpWindows: offset = 54; entry_bytes = 4; break;
    case kBmpOs2Core: offset = 26; entry_bytes = 3; break;
    case kBmpOs2V2: offset = 78; entry_bytes = 4; break;
    default: return -9052;
  }
  FILE* f = crt_fopen(path, "r+b");
  if (!f) return -9080;
  const unsigned char bgr[3] = {static_cast<unsigned char>(blue), static_cast<unsigned char>(green),
                                static_cast<unsigned char>(red)};
  bool ok = std::fseek(f, offset + static_cast<long>(index) * entry_bytes, SEEK_SET) == 0 &&
            std::fwrite(bgr, 1, 3, f) == 3;
  ok = std::fclose(f) == 0 && ok;
  return ok ? 0 : -9080;
}

int RastImg_SwapBW(const char* path) {
  if (!path) return -9085;
  int r0, g0, b0, r1, g1, b1;
  BITMAPINFOHEADER h{};
  int rc = Bmp_ReadInfoHeader(path, &h);
  if (rc != 0) return rc;
  if (h.biBitCount != 1) return -9086;
  if ((rc = RastImg_GetPaletteEntry(path, 0, &r0, &g0, &b0)) != 0) return rc;
  if ((rc = RastImg_GetPaletteEntry(path, 1, &r1, &g1, &b1)) != 0) return rc;
  if ((rc = RastImg_SetPaletteEntry(path, 0, r1, g1, b1)) != 0) return rc;
  return RastImg_SetPaletteEntry(path, 1, r0, g0, b0);
}

int RastImg_InkColor(const char* path, int red, int green, int blue) {
  BITMAPINFOHEADER h{};
  int rc = Bmp_ReadInfoHeader(path, &h);
  if (rc != 0) return rc;
  if (h.biBitCount != 1) return -1;
  const int white = RastImg_PaletteIndexOf(path, 255, 255, 255);
  if (white < 0) return -2;
  return RastImg_SetPaletteEntry(path, 1 - white, red, green, blue);
}
