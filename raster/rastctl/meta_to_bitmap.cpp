/*
 * Turns a pasted metafile that meets this pass's target into a bitmap of just the part inside the
 * target, plus a border in colour mode 3. The record's place and size are brought into target
 * pixels and cut to the target's extent. For some targets a mask of the metafile is first pasted
 * into the target; then the metafile's band for the part is rendered into a new MFB temporary
 * file. On success the record is rewritten to name that bitmap at scale 1. The MFB file is deleted
 * on every path that ends without the record rewritten.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "drawlib/bmp_files.h"
#include "drawlib/meta_files.h"
#include "drawlib/temp_files.h"
#include "driver/common/drv_error_box.h"
#include "driver/common/meta_band.h"
#include "platform/kernel/files.h"
#include "raster/rastctl/stage_paste.h"
#include "raster/rastimg/rast_image.h"
#include "spooler/bmp_resolution.h"
#include "spooler/state/vek_state.h"

namespace {
// Rectangles in sheet target pixels, y upwards, corners inclusive.
struct Box {
  long left, bottom, right, top;
};
}  // namespace

int RastCtl_MetaToBitmap(RasterJob& job, PasteRecord& record) {
  PasteRecord_Terminate(&record);
  const double q = job.resolution;
  // Place in target pixels is the resolution times record units of 1/100000: q = 1000 and record.x
  // = 250000 give a left edge of 2500.
  Box image{std::lround(q * record.x * 0.00001), std::lround(q * record.y * 0.00001), 0, 0};
  // Size in target pixels: q = 1000 and x_factor = 2000 give a width of 2000.
  const long width = std::lround(q * record.x_factor * 0.001), height = std::lround(q * record.y_factor * 0.001);
  if (width < 1 || height < 1) return 1;
  image.right = image.left + width - 1;
  image.top = image.bottom + height - 1;
  // The target's extent includes a margin on each side: originX 100, targetWidth 1000 and marginX
  // 10 give right = 100 + 1000 + 20 - 1 = 1119.
  const Box target{job.originX, job.originY, job.originX + job.targetWidth + 2 * job.marginX - 1,
                   job.originY + job.targetHeight + 2 * job.marginY - 1};
  const Box part{std::max(image.left, target.left), std::max(image.bottom, target.bottom),
                 std::min(image.right, target.right), std::min(image.top, target.top)};
  if (part.left > part.right || part.bottom > part.top) return 1;  // nothing to convert
  // In colour mode 3 the rendered bitmap gets a border of the margin, or 10 pixels when the margin
  // is zero.
  const long border_x = job.colourMode == 3 ? (job.marginX ? job.marginX : 10) : 0;
  const long border_y = job.colourMode == 3 ? (job.marginY ? job.marginY : 10) : 0;
  const int mid = RastJob_MachineId(job);
  char mfb[MAX_PATH];
  if (!TmpFile_Create(mid, "MFB", mfb)) return 0;
  const std::string metafile = record.path;
  const SIZE part_size{static_cast<LONG>(part.right - part.left + 1), static_cast<LONG>(part.top - part.bottom + 1)};
  BITMAPINFOHEADER th{};
  if (Bmp_ReadInfoHeader(job.targetPath.c_str(), &th) != 0) {
    DeleteFile(mfb);
    return 0;
  }
  // The picture's own pixels (y from its top) of the part.
  const POINT offset{static_cast<LONG>(part.left - image.left), static_cast<LONG>(image.top - part.top)};
  // The mask is made only for a 24-bit target or one whose header's colour count is not 1.
  if (th.biBitCount == 24 || th.biClrUsed != 1) {
    if (VekState_StopGet(mid)) {
      DeleteFile(mfb);
      return 1;
    }
    const SIZE whole{static_cast<LONG>(width), static_cast<LONG>(height)};
    int rc = RastImg_MetaMask(metafile.c_str(), mfb, &part_size, &offset, &whole);
    if (rc != 0) {
      VekDrv_ErrorBox(0, "メタファイルマスクの作成に失敗しました\n[%s] → [%s]\nErrorCode = %ld", metafile.c_str(), mfb,
                      static_cast<long>(rc));
      DeleteFile(mfb);
      return 0;
    }
    // What the metafile covers becomes white in the target.
    const BmpPoint at{static_cast<int>(part.left - job.originX), static_cast<int>(part.bottom - job.originY)};
    const COLORREF black = RGB(0, 0, 0);
    rc = RastImg_PasteFile(job.targetPath.c_str(), &at, mfb, nullptr, nullptr, &black, nullptr, 0);
    // Besides 0, three particular negative codes from the paste let the conversion go on.
    if (rc != 0 && rc != -9309 && rc != -9131 && rc != -9130) {
      VekDrv_ErrorBox(0, "メタファイルマスクに失敗しました\nErrorCode = %ld", static_cast<long>(rc));
      DeleteFile(mfb);
      return 0;
    }
  }
  if (VekState_StopGet(mid)) {
    DeleteFile(mfb);
    return 1;
  }
  RECT frame{};
  if (Meta_GetFramePixels(metafile.c_str(), &frame) != 0) {
    VekDrv_ErrorBox(0, "メタファイルの変換に失敗しました\n[%s] → [%s]\nErrorCode = %ld", metafile.c_str(), mfb, -2L);
    DeleteFile(mfb);
    return 0;
  }
  // The part and its border in the picture's frame pixels.
  const double kx = double(frame.right - frame.left + 1) / width, ky = double(frame.bottom - frame.top + 1) / height;
  const SIZE out{static_cast<LONG>(part_size.cx + 2 * border_x), static_cast<LONG>(part_size.cy + 2 * border_y)};
  const POINT src_off{static_cast<LONG>(std::lround((offset.x - border_x) * kx)),
                      static_cast<LONG>(std::lround((offset.y - border_y) * ky))};
  // At least one source pixel is taken, so a tiny part still renders.
  const SIZE src_size{std::max<LONG>(1, static_cast<LONG>(std::lround(out.cx * kx))),
                      std::max<LONG>(1, static_cast<LONG>(std::lround(out.cy * ky)))};
  const COLORREF white = RGB(255, 255, 255);
  const int rc = MetaBand_Render(metafile.c_str(), mfb, &out, &src_off, &src_size, 1, &white);
  if (rc != 0) {
    VekDrv_ErrorBox(0, "メタファイルの変換に失敗しました\n[%s] → [%s]\nErrorCode = %ld", metafile.c_str(), mfb,
                    static_cast<long>(rc));
    DeleteFile(mfb);
    return 0;
  }
  VekBmp_SetResolution(mfb, static_cast<int32_t>(job.resolution), static_cast<int32_t>(job.resolution));
  // The record's path field is shorter than a temporary path may be: a name
  // that does not fit would name another file.
  if (std::strlen(mfb) >= sizeof record.path) {
    DeleteFile(mfb);
    return 0;
  }
  std::memcpy(record.path, mfb, std::strlen(mfb) + 1);
  // From here the record places the bitmap's corner at the part's corner less the border, unscaled
  // and unrotated.
  record.crop_flag = -1;
  record.x = static_cast<int32_t>(part.left - border_x);
  record.y = static_cast<int32_t>(part.bottom - border_y);
  record.x_factor = record.y_factor = 1.0;
  record.rotation = 0.0;
  record.spare = 0;
  return 1;
}
