#include "driver/printout/prn_images.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/dib_ops.h"
#include "toolframe/mem_blocks.h"
#include "drawlib/images/image_type.h"
#include "driver/printout/prn_output.h"
#include "driver/printout/prn_util.h"
#include "maker/imagefile/imagefile.h"
#include "maker/settings/settings.h"
#include "platform/kernel/files.h"

namespace {

// Draws the clip of the BMP stretched into the device rectangle (rows
// counted from the top).
int PlaceBmp(DrvDevice* dev, const std::string& path, const PmpImageRecord& rec, int left, int top, int right,
             int bottom) {
  BITMAPINFO* head = nullptr;
  if (Dib_LoadBmpInfo(path.c_str(), &head) != 0 || !head) return 101;
  int iw = head->bmiHeader.biWidth, ih = std::abs(head->bmiHeader.biHeight);
  Mem_Free(head);
  // An empty clip ("CLIP all 0") is the whole image.
  int sx = std::min(rec.clipSX, rec.clipEX), ex = std::max(rec.clipSX, rec.clipEX);
  int sy = std::min(rec.clipSY, rec.clipEY), ey = std::max(rec.clipSY, rec.clipEY);
  if (ex <= sx || ey <= sy) sx = 0, sy = 0, ex = iw - 1, ey = ih - 1;
  sx = std::clamp(sx, 0, iw - 1), ex = std::clamp(ex, 0, iw - 1);
  sy = std::clamp(sy, 0, ih - 1), ey = std::clamp(ey, 0, ih - 1);
  BmpPoint c1{sx, sy}, c2{ex, ey};
  BITMAPINFO* info = nullptr;
  void* pixels = nullptr;
  if (Dib_LoadBmpRect(path.c_str(), &c1, &c2, &pixels, &info) != 0 || !info || !pixels) {
    Mem_Free(info);
    Mem_Free(pixels);
    return 108;
  }
  int w = info->bmiHeader.biWidth, h = std::abs(info->bmiHeader.biHeight);
  HDC dc = DrvDev_DrawingDc(dev);
  if (!dc) {
    Mem_Free(info);
    Mem_Free(pixels);
    return 104;
  }
  SetStretchBltMode(dc, info->bmiHeader.biBitCount == 1 ? BLACKONWHITE : COLORONCOLOR);
  int drawn = StretchDIBits(dc, left, top, std::max(right - left, 1), std::max(bottom - top, 1), 0, 0, w, h, pixels,
                            info, DIB_RGB_COLORS, SRCCOPY);
  Mem_Free(info);
  Mem_Free(pixels);
  return drawn > 0 ? 0 : 104;
}

}  // namespace

int DrvImg_Place(const PmpImageRecord& rec) {
  DrvOutState& s = DrvOut_State();
  if (!s.device) return 0;
  if (rec.kakudoId != 1) {
    if (rec.kakudoId < 1 || rec.kakudoId > 4)
      DbgPrt_Printf("回転角が９０度毎ではありません。ﾗｽﾀｰを張り付けることができません\n");
    return 1;
  }
  int type = Img_QueryType(rec.fileName);
  if (type == IMG_TYPE_UNKNOWN || type == IMG_TYPE_META) return 1;
  DrvDev_SetColour(s.device, rec.colour.red, rec.colour.green, rec.colour.blue);
  int h = DrvDev_Height(s.device);
  int x1 = DrvOut_ToPixelsX(rec.offsetSX), x2 = DrvOut_ToPixelsX(rec.offsetEX);
  int y1 = h - DrvOut_ToPixelsY(rec.offsetSY) - 1, y2 = h - DrvOut_ToPixelsY(rec.offsetEY) - 1;
  std::string bmp = rec.fileName, temporary;
  if (type != IMG_TYPE_BMP) {
    char folder[MAX_PATH], name[MAX_PATH];
    if (!VekIni_GetTmpDir(s.machineId, folder) || VekFile_MakeTempName(folder, "", "___", name) != 0) return 1;
    temporary = name;
    if (ImageHenkanPageBMP(rec.fileName, name, rec.pageNo < 1 ? 1 : rec.pageNo) != 0) {
      DeleteFile(name);
      return 1;
    }
    bmp = temporary;
  }
  int rc = PlaceBmp(s.device, bmp, rec, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  if (!temporary.empty()) DeleteFile(temporary.c_str());
  if (rc != 0) return 1;
  s.pageHasContent = 1;
  return 0;
}
