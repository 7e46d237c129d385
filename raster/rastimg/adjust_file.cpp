/*
 * Changes the colours of a bitmap file in place. Images with a palette are changed by rewriting
 * only their palette, while deeper images have their pixels rewritten: gamma a row at a time
 * through a lookup table, hue, saturation and brightness in strips of rows sized by
 * RastImg_AdjustStripRows. RastImg_AdjustBySlot takes the settings for one job entry, copies the
 * source to the target first, and then adjusts the copy.
 */
#include <cmath>
#include <memory>

#include "drawlib/bmp_files.h"
#include "driver/common/bmp_file_ops.h"
#include "platform/kernel/files.h"
#include "raster/job/raster_job.h"
#include "raster/rastimg/file_handles.h"
#include "raster/rastimg/rast_image.h"
#include "toolframe/mem_blocks.h"
#include "tools/images/dib_image.h"

using rastimg::Height;
using rastimg::InfoPtr;
using rastimg::Region;

int RastImg_GammaFile(const char* path, double gamma) {
  // A gamma within 1e-5 of 1 changes nothing, so the file is left alone and 0 is returned.
  if (std::fabs(gamma - 1) <= 0.00001) return 0;
  InfoPtr info;
  int rc = rastimg::LoadInfo(path, &info);
  if (rc != 0) return rc;
  const BITMAPINFOHEADER h = info->bmiHeader;
  // Only 1- and 8-bit palettes are corrected here. A 4-bit image falls through to the 24-bit test
  // below and comes back 0, unchanged.
  if (h.biBitCount == 1 || h.biBitCount == 8) {
    const int n = Dib_ColorCount(&h);
    for (int i = 0; i < n; ++i) {
      RGBQUAD& q = info->bmiColors[i];
      if ((rc = Dib_GammaRGB(&q.rgbRed, &q.rgbGreen, &q.rgbBlue, gamma)) != 0) return rc;
    }
    return BmpFile_SetPalette(path, info->bmiColors, n);
  }
  if (h.biBitCount != 24) return 0;
  uint8_t table[256];
  if ((rc = Dib_GammaTable(gamma, table)) != 0) return rc;
  const SIZE size{h.biWidth, Height(h)};
  uint64_t row_bytes = 0;
  // Both regions cover the whole picture on the same file. Each row is read, mapped and put back
  // at the same place, so rows are rewritten in place.
  Region in(BmpFile_RegionOpen(path, POINT{0, 0}, size, kBmpRegionRead, &row_bytes));
  Region out(BmpFile_RegionOpen(path, POINT{0, 0}, size, kBmpRegionWrite, nullptr));
  if (!in || !out) return -9136;
  std::vector<uint8_t> row(row_bytes);
  // Only width × 3 bytes are mapped, so the row's padding bytes go back as they were read.
  const size_t used = static_cast<size_t>(h.biWidth) * 3;
  while (BmpFile_RegionGetRow(row.data(), in.get()) == 1) {
    for (size_t i = 0; i < used; ++i) row[i] = table[row[i]];
    if (BmpFile_RegionPutRow(row.data(), out.get()) != 1) return -9136;
  }
  return 0;
}

int64_t RastImg_AdjustStripRows(int64_t width, int bits) {
  if (width < 1 || bits < 1) return 1;
  // Ten megabytes of pixels; a very wide image still moves a row at a time.
  const auto rows = static_cast<int64_t>(10485760.0 / bits / static_cast<double>(width) * 8);
  return rows < 1 ? 1 : rows;
}

int RastImg_AdjustFile(const char* path, double hue, double saturation, double brightness, uint32_t mask) {
  if ((std::fabs(hue) <= 0.00001 && std::fabs(saturation) <= 0.00001 && std::fabs(brightness) <= 0.00001) ||
      mask == 0)
    return 0;
  InfoPtr info;
  int rc = rastimg::LoadInfo(path, &info);
  if (rc != 0) return rc;
  const BITMAPINFOHEADER h = info->bmiHeader;
  // Palette images only need their palette adjusted. The pixels stay, and the header with its
  // palette is written back.
  if (h.biBitCount <= 8) {
    if ((rc = Dib_AdjustColor(info.get(), nullptr, hue, saturation, brightness, mask)) != 0) return rc;
    return BmpFile_WriteHeader(path, info.get());
  }
  const int64_t strip = RastImg_AdjustStripRows(h.biWidth, h.biBitCount);
  const int height = Height(h);
  for (int64_t y0 = 0; y0 < height; y0 += strip) {
    const BmpPoint from{0, static_cast<int>(y0)};
    // The end row is inclusive and is clamped to the last row. With height 5000 and a strip of
    // 3495, the strips are rows 0–3494 and 3495–4999.
    const BmpPoint to{h.biWidth - 1, static_cast<int>(std::min<int64_t>(y0 + strip, height) - 1)};
    BITMAPINFO* part_info = nullptr;
    void* pixels = nullptr;
    if ((rc = Dib_LoadBmpPart(path, &from, &to, &part_info, &pixels)) != 0) return rc;
    InfoPtr part(part_info);
    rastimg::BitsPtr bits(pixels);
    // The strip is adjusted as 24-bit pixels. A part that loads at any other depth ends the whole
    // adjustment with -1, leaving earlier strips already changed.
    if (part->bmiHeader.biBitCount != 24) return -1;
    if ((rc = Dib_AdjustColor(part.get(), pixels, hue, saturation, brightness, mask)) != 0) return rc;
    if ((rc = RastImg_PasteDib(path, &from, part.get(), pixels, nullptr)) != 0) return rc;
  }
  return 0;
}

int RastImg_AdjustBySlot(const char* source, const char* target, const RasterJob& job, int entry) {
  const RasterImageSettings s = RastJob_ImageSettings(job, entry);
  // Channel bit 1 selects red, bit 2 green, and bit 4 blue. For example, channels 5 gives
  // 0xFF00FF.
  const uint32_t mask = (s.channels & 1 ? 0xFF0000u : 0) | (s.channels & 2 ? 0xFF00u : 0) | (s.channels & 4 ? 0xFFu : 0);
  // When there is nothing to do, the result is 0 and no target is written, so the caller must go
  // on using the source.
  if ((s.hue == 0 && s.saturation == 0 && s.brightness == 0) || mask == 0) return 0;
  // Source and target are compared as strings only. Equal strings skip the copy, and the
  // adjustment then works on the source itself.
  if (std::string(source) != target && !CopyFile(source, target, FALSE)) return -9080;
  const int rc = RastImg_AdjustFile(target, s.hue, s.saturation, s.brightness, mask);
  return rc == 0 ? 1 : rc;
}
