#include <cstdio>
#include <cstring>
#include <vector>

#include "drawlib/bmp_files.h"
#include "drawlib/bmp_layout.h"
#include "drawlib/bmpimg/bmp_image.h"
#include "drawlib/bmpimg/file_guard.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/crt.h"

namespace {

struct FullInfo {
  BITMAPINFOHEADER h;
  RGBQUAD colors[256];
};


}  // namespace

int BmpImg_SaveHBitmap(HDC dc, HBITMAP bitmap, const char* path) {
  if (!dc || !bitmap || !path) return -9052;
  BITMAP bm{};
  if (!GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth < 1 || bm.bmHeight < 1) return -9052;
  FullInfo info{};
  info.h.biSize = 40;
  info.h.biWidth = bm.bmWidth;
  info.h.biHeight = bm.bmHeight;  // rows are fetched and stored bottom row first
  info.h.biPlanes = 1;
  const int depth = bm.bmPlanes * bm.bmBitsPixel;
  // Depths the suite's readers do not take are saved as 24-bit rows.
  info.h.biBitCount = static_cast<WORD>(depth == 1 || depth == 4 || depth == 8 ? depth : 24);
  info.h.biCompression = BI_RGB;
  // Without rows this fills the colour table.
  if (!GetDIBits(dc, bitmap, 0, static_cast<UINT>(bm.bmHeight), nullptr,
                 reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS))
    return -9058;
  info.h.biClrUsed = 0;
  info.h.biClrImportant = 0;
  const uint64_t rowBytes = Bmp_RowBytes64(info.h.biWidth, info.h.biBitCount);
  info.h.biSizeImage = static_cast<DWORD>(rowBytes * static_cast<uint64_t>(info.h.biHeight));

  const int head = BmpImg_SaveHeader(reinterpret_cast<BITMAPINFO*>(&info), path);
  if (head != 0) return head;
  BmpFileGuard guard{path};
  guard.file = crt_fopen(path, "ab");
  if (!guard.file) return -9056;
  std::vector<uint8_t> row;
  try {
    row.resize(rowBytes);
  } catch (const std::bad_alloc&) {
    return -9053;
  }
  for (LONG y = 0; y < info.h.biHeight; ++y) {
    // Each call gets its own copy of the header: GetDIBits writes into it.
    FullInfo rowInfo = info;
    if (GetDIBits(dc, bitmap, static_cast<UINT>(y), 1, row.data(), reinterpret_cast<BITMAPINFO*>(&rowInfo),
                  DIB_RGB_COLORS) != 1)
      return -9058;
    if (std::fwrite(row.data(), 1, row.size(), guard.file) != row.size()) return -9059;
  }
  if (!guard.Close()) return -9059;
  guard.keep = true;
  return 0;
}
