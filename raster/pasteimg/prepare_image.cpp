/*
 * Makes an adjusted temporary copy of the paste source when gamma or colour settings ask for a
 * change, so the paste reads the copy instead of the original. PasteImg_PrepareImage decides
 * whether a copy is needed. It copies the whole file or only the clipped part, shifts the clip to
 * the copy's coordinates and runs Adjust on the copy. Only if all of that succeeds are the
 * caller's parameters switched to the copy and its path handed back for deletion. Otherwise p is
 * unchanged and the paste uses the original image.
 */
#include <algorithm>
#include <cmath>

#include "drawlib/bmp_files.h"
#include "drawlib/temp_files.h"
#include "driver/common/bmp_file_ops.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "raster/pasteimg/paste_image.h"
#include "raster/rastimg/file_handles.h"
#include "raster/rastimg/rast_image.h"
#include "tools/images/dib_image.h"

namespace {

// Channel bits 1, 2 and 4 select the red, green and blue bytes. For example, 5 gives 0xFF00FF, and
// 0 gives 0, which turns colour adjustment off.
uint32_t Mask(int channels) {
  return (channels & 1 ? 0xFF0000u : 0) | (channels & 2 ? 0xFF00u : 0) | (channels & 4 ? 0xFFu : 0);
}

// Gives -1 when stat fails, and that value takes part in the size comparison below like any other.
int64_t FileSize(const std::string& path) {
  crt_stat_t st{};
  return crt_stat(path.c_str(), &st) == 0 ? st.size : -1;
}

// Colour settings and gamma of the copy inside the clip rectangle.
int Adjust(const RastPrmPasteImg& p, const BmpPoint& from, const BmpPoint& to) {
  rastimg::InfoPtr info;
  int rc = rastimg::LoadInfo(p.imagePath.c_str(), &info);
  if (rc != 0) return rc;
  const uint32_t mask = Mask(p.channels);
  const bool colours = mask && (p.hue || p.saturation || p.brightness);
  // Palette images change only their colour table (no pixel pointer), which is written back into
  // the header, so their whole picture changes regardless of the clip.
  if (info->bmiHeader.biBitCount <= 8) {
    if (colours && (rc = Dib_AdjustColor(info.get(), nullptr, p.hue, p.saturation, p.brightness, mask)) != 0)
      return rc;
    if ((rc = Dib_Gamma(info.get(), nullptr, p.gamma)) != 0) return rc;
    return BmpFile_WriteHeader(p.imagePath.c_str(), info.get());
  }
  BmpPoint start{}, end{};
  // Deeper images are adjusted only inside the clip, after it has been limited to the image.
  if ((rc = Dib_ClipRect(&info->bmiHeader, &from, &to, &start, &end)) != 0) return rc;
  // About five megabytes of pixels a strip.
  const int width = end.x - start.x + 1;
  // For example, a width of 1000 gives 5242880 / 24 / 1000 * 8 + 10 = 1757 rows, about 5.3 MB of
  // 24-bit pixels; max keeps the strip at least one row.
  const int strip = std::max(1, static_cast<int>(5242880.0 / 24 / width * 8 + 10));
  for (int y = start.y; y <= end.y; y += strip) {
    // The last strip stops at end.y, however many rows remain.
    const BmpPoint a{start.x, y}, b{end.x, std::min(end.y, y + strip - 1)};
    BITMAPINFO* part_info = nullptr;
    void* pixels = nullptr;
    if ((rc = Dib_LoadBmpPart(p.imagePath.c_str(), &a, &b, &part_info, &pixels)) != 0) return rc;
    // The owners free the strip on every early return as well as at the end of each pass.
    rastimg::InfoPtr part(part_info);
    rastimg::BitsPtr bits(pixels);
    if (colours && (rc = Dib_AdjustColor(part.get(), pixels, p.hue, p.saturation, p.brightness, mask)) != 0)
      return rc;
    if ((rc = Dib_Gamma(part.get(), pixels, p.gamma)) != 0) return rc;
    // Each adjusted strip is written back into the same file at its own corner.
    if ((rc = RastImg_PasteDib(p.imagePath.c_str(), &a, part.get(), pixels, nullptr)) != 0) return rc;
  }
  return 0;
}

}  // namespace

void PasteImg_PrepareImage(RastPrmPasteImg* p, std::string* copy) {
  copy->clear();
  const bool colours = Mask(p->channels) && (p->hue || p->saturation || p->brightness);
  // A gamma within 0.00001 of 1 and no colour change need no copy, and copy stays empty.
  if (std::fabs(p->gamma - 1) <= 0.00001 && !colours) return;
  BITMAPINFOHEADER h{};
  // One-bit images and unreadable headers are pasted as they are.
  if (Bmp_ReadInfoHeader(p->imagePath.c_str(), &h) != 0 || h.biBitCount == 1) return;
  char path[MAX_PATH];
  if (!TmpFile_Create(static_cast<int>(p->machineId), "IMG", path)) return;
  RastPrmPasteImg adjusted = *p;
  adjusted.imagePath = path;
  bool copied;
  // When the image file is larger than the target, only the clip plus a 10-pixel border is copied.
  // The border is limited to 0 on the low side, and the corners may come in either order.
  if (FileSize(p->targetPath) < FileSize(p->imagePath)) {
    // Only the part that is pasted, with a border of ten pixels.
    const BmpPoint from{static_cast<int>(std::max(0L, std::min(p->clipStartX, p->clipEndX) - 10)),
                        static_cast<int>(std::max(0L, std::min(p->clipStartY, p->clipEndY) - 10))};
    const BmpPoint to{static_cast<int>(std::max(p->clipStartX, p->clipEndX) + 10),
                      static_cast<int>(std::max(p->clipStartY, p->clipEndY) + 10)};
    copied = PasteImg_CropFile(p->imagePath.c_str(), from, to, path) == 0;
    // For example, a clip x of 40 to 25 crops from x 15, so the copy's clip becomes 25 to 10.
    adjusted.clipStartX -= from.x;
    adjusted.clipEndX -= from.x;
    adjusted.clipStartY -= from.y;
    adjusted.clipEndY -= from.y;
  } else {
    // Otherwise the whole file is copied and the clip stays as it is.
    copied = CopyFile(p->imagePath.c_str(), path, FALSE);
  }
  const BmpPoint from{static_cast<int>(adjusted.clipStartX), static_cast<int>(adjusted.clipStartY)};
  const BmpPoint to{static_cast<int>(adjusted.clipEndX), static_cast<int>(adjusted.clipEndY)};
  // Adjust works on the copy, because adjusted.imagePath names it. A failed copy is never
  // adjusted.
  if (!copied || Adjust(adjusted, from, to) != 0) {
    // The image as it is rather than none.
    DeleteFile(path);
    return;
  }
  *p = adjusted;
  *copy = path;
}
