/*
 * Two file-to-file helpers for the paste. The first copies a rectangle of a BMP into a new BMP,
 * writing the header first and then appending the pixel rows one by one, so the whole image is
 * never held in memory. The second loads a whole BMP, rescales it in memory and saves the result.
 */
#include <algorithm>
#include <cstdio>
#include <vector>

#include "drawlib/bmp_files.h"
#include "drawlib/bmp_layout.h"
#include "drawlib/bmpimg/bmp_image.h"
#include "drawlib/bmpimg/file_guard.h"
#include "drawlib/dib_ops.h"
#include "drawlib/global_mem.h"
#include "platform/kernel/crt.h"
#include "raster/pasteimg/paste_image.h"
#include "raster/rastimg/file_handles.h"
#include "tools/images/dib_image.h"

int PasteImg_CropFile(const char* source, const BmpPoint& from, const BmpPoint& to, const char* path) {
  rastimg::InfoPtr info;
  int rc = rastimg::LoadInfo(source, &info);
  if (rc != 0) return rc;
  BmpPoint start{}, end{};
  // The corners are clipped to the image; for example, (10,20) to (109,69) inside a larger image
  // gives a 100 by 50 file.
  if (Dib_ClipRect(&info->bmiHeader, &from, &to, &start, &end) != 0) return -9041;
  uint64_t row_bytes = 0;
  // BmpRect_Close runs on every return once the row reader is open.
  std::unique_ptr<BmpRect, int (*)(BmpRect*)> rows(BmpRect_Open(source, &start, &end, &row_bytes), &BmpRect_Close);
  if (!rows) return -9043;
  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biWidth = end.x - start.x + 1;
  h.biHeight = end.y - start.y + 1;
  // The header is rewritten for the clipped size before it is saved, so the appended rows match
  // it.
  h.biSizeImage = static_cast<DWORD>(Bmp_RowBytes64(h.biWidth, h.biBitCount) * static_cast<uint64_t>(h.biHeight));
  rc = BmpImg_SaveHeader(info.get(), path);
  if (rc != 0) return rc;
  BmpFileGuard file{path};
  file.file = crt_fopen(path, "ab");
  if (!file.file) return -9042;
  std::vector<uint8_t> row;
  try {
    // The buffer takes the larger of the reader's row size and the written row size, as each row
    // is read whole but only out_bytes of it are written.
    row.resize(std::max<uint64_t>(row_bytes, Bmp_RowBytes64(h.biWidth, h.biBitCount)));
  } catch (const std::bad_alloc&) {
    return -9044;
  }
  const size_t out_bytes = Bmp_RowBytes64(h.biWidth, h.biBitCount);
  for (int y = 0; y < h.biHeight; ++y) {
    if (BmpRect_ReadRow(row.data(), rows.get()) != 1) return -9043;
    if (std::fwrite(row.data(), 1, out_bytes, file.file) != out_bytes) return -9045;
  }
  if (!file.Close()) return -9045;
  // keep is set only after a successful close, so every earlier return leaves it false.
  file.keep = true;
  return 0;
}

int PasteImg_ScaleFile(const char* source, const char* target, double scale_x, double scale_y, int stretch_mode) {
  void* pixels = nullptr;
  BITMAPINFO* info = nullptr;
  int rc = Bmp_Load(source, &pixels, &info);
  if (rc != 0) return rc;
  // Always the library's own scaling: the GDI stretch through DIB sections
  // serves only systems without it (Windows 9x), which this suite never
  // runs on.
  rc = Dib_Scale(&info, &pixels, scale_x, scale_y, stretch_mode);
  if (rc == 0) rc = BmpImg_Save(info, pixels, target);
  // Both buffers are freed on every path after a successful load, whether scaling or saving
  // failed.
  Mem_Free(pixels);
  Mem_Free(info);
  return rc;
}
