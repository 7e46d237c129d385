/*
 * Pastes a block into an uncompressed BMP file on disk, either from a DIB held in memory or from a
 * rectangle of another BMP file. Each entry point reads the target's info header and lets
 * Dib_FitRect place the block, giving the target origin and the inclusive source corners
 * start..end, with y counted from the bottom. It then fills a PasteSource with the depth, palette,
 * block size and a fetch callback that yields rows top first. Last, it turns the origin into a
 * top-counted row and hands everything to rastimg::PasteRows. The file path can also replace
 * palette entries or apply a gamma, and it exposes its read region so unchanged bytes can move
 * from file to file.
 */
#include <cmath>
#include <memory>

#include "drawlib/bmp_files.h"
#include "drawlib/bmp_layout.h"
#include "drawlib/dib_ops.h"
#include "driver/common/bmp_file_ops.h"
#include "raster/rastimg/file_handles.h"
#include "raster/rastimg/paste_rows.h"
#include "raster/rastimg/rast_image.h"
#include "toolframe/mem_blocks.h"
#include "tools/images/dib_image.h"

using rastimg::PasteSource;

using rastimg::Height;

namespace {

// Copies as many entries as Dib_ColorCount reports for the header, straight from the colour table
// that follows it.
std::vector<RGBQUAD> PaletteOf(const BITMAPINFO* info) {
  const int n = Dib_ColorCount(&info->bmiHeader);
  return std::vector<RGBQUAD>(info->bmiColors, info->bmiColors + n);
}

}  // namespace

int RastImg_PasteDib(const char* path, const BmpPoint* position, const BITMAPINFO* header, const void* bits,
                     const COLORREF* transparent) {
  // Missing arguments share -9152 with the first depth-pair code.
  if (!path || !position || !header || !bits) return -9152;
  BITMAPINFOHEADER th{};
  int rc = Bmp_ReadInfoHeader(path, &th);
  if (rc != 0) return rc;
  const BITMAPINFOHEADER& sh = header->bmiHeader;
  BmpPoint origin{}, start{}, end{};
  // The null from/to pair makes the whole DIB the rectangle to fit; start and end are inclusive
  // source corners.
  rc = Dib_FitRect(&th, position, &origin, &sh, nullptr, nullptr, &start, &end, 1, 1, 0);
  if (rc != 0) return rc;
  PasteSource src;
  src.bits = sh.biBitCount;
  src.palette = PaletteOf(header);
  // The corners are inclusive: start.x 3 and end.x 10 give 8 pixels.
  src.width = end.x - start.x + 1;
  src.height = end.y - start.y + 1;
  const uint64_t row_bytes = Bmp_RowBytes64(sh.biWidth, sh.biBitCount);
  const int rows = Height(sh);
  const auto* base = static_cast<const uint8_t*>(bits);
  // The lambda captures locals by reference, so it is valid only while PasteRows below runs.
  src.fetch = [&](int k, uint8_t* out) {
    // Row k from the block's top; the DIB's rows are stored bottom first
    // unless its height is negative.
    const int y = end.y - k;
    // With Height 100 and k 0, y is end.y, say 99: row 99 of a bottom-first buffer, or row 0 when
    // the height is negative.
    const int stored = sh.biHeight < 0 ? rows - 1 - y : y;
    // ExtractPixels shifts the row so pixel start.x lands at bit 0 of the buffer.
    rastimg::ExtractPixels(base + static_cast<uint64_t>(stored) * row_bytes, start.x, src.width, src.bits, out);
    return true;
  };
  // The block's top row is origin.y + height - 1, counted from the bottom. A target of height 50
  // with origin.y 10 and a block of 5 rows gives 50 - 1 - 14 = 35 rows from the top.
  const int top = Height(th) - 1 - (origin.y + src.height - 1);
  // With base -9152, refused depth pairs come back as -9152 to -9155.
  return rastimg::PasteRows(path, origin.x, top, src, transparent, -9152);
}

int RastImg_PasteFile(const char* target, const BmpPoint* position, const char* source, const BmpPoint* from,
                      const BmpPoint* to, const COLORREF* transparent, const void* palette, int count) {
  if (!target || !position || !source) return -9095;
  rastimg::InfoPtr info;
  // info holds the source's BITMAPINFO, header and palette, until the function returns.
  int rc = rastimg::LoadInfo(source, &info);
  if (rc != 0) return rc;
  BITMAPINFOHEADER th{};
  rc = Bmp_ReadInfoHeader(target, &th);
  if (rc != 0) return rc;
  const BITMAPINFOHEADER& sh = info->bmiHeader;
  BmpPoint origin{}, start{}, end{};
  rc = Dib_FitRect(&th, position, &origin, &sh, from, to, &start, &end, 1, 1, 0);
  if (rc != 0) return rc;

  PasteSource src;
  src.bits = sh.biBitCount;
  src.palette = PaletteOf(info.get());
  double gamma = 1;
  // Count 500 means palette points to one double. Counts 1 to 256 replace only as many leading
  // entries as the source palette has, so extra entries are ignored.
  if (count == kRastImgGammaCount && palette) {
    gamma = *static_cast<const double*>(palette);
  } else if (count >= 1 && count <= 256 && palette) {
    const auto* entries = static_cast<const RGBQUAD*>(palette);
    for (size_t i = 0; i < src.palette.size() && i < static_cast<size_t>(count); ++i) src.palette[i] = entries[i];
  }
  // A gamma of 1 leaves every colour as it is: no table at all.
  uint8_t table[256];
  // The gamma touches the palette in place, and the 256-byte table serves 24-bit pixels. src.gamma
  // points at the local table, which stays alive through PasteRows.
  if (std::fabs(gamma - 1) > 0.00001) {
    for (RGBQUAD& q : src.palette) {
      rc = Dib_GammaRGB(&q.rgbRed, &q.rgbGreen, &q.rgbBlue, gamma);
      if (rc != 0) return rc;
    }
    rc = Dib_GammaTable(gamma, table);
    if (rc != 0) return rc;
    src.gamma = table;
  }
  src.width = end.x - start.x + 1;
  src.height = end.y - start.y + 1;
  // The region counts rows from the top: a source of height 40 with end.y 29 starts at row 10.
  const int source_top = Height(sh) - 1 - end.y;
  rastimg::Region rows(BmpFile_RegionOpen(
      source, POINT{start.x, source_top}, SIZE{src.width, src.height}, kBmpRegionRead, nullptr));
  if (!rows) return -9151;
  // fetch ignores k and relies on PasteRows asking for rows in order, top to bottom, once each, as
  // the read region hands them out sequentially.
  src.fetch = [&](int, uint8_t* out) { return BmpFile_RegionGetRow(out, rows.get()) == 1; };
  // Exposing the region lets PasteRows try a direct file-to-file copy when bytes pass unchanged.
  src.region = rows.get();
  const int top = Height(th) - 1 - (origin.y + src.height - 1);
  return rastimg::PasteRows(target, origin.x, top, src, transparent, -9095);
}
