#include <cmath>

#include "drawlib/bmp_files.h"
#include "drawlib/dib_ops.h"
#include "raster/pasteimg/paste_image.h"

int PasteImg_ReadParam(const char* path, RastPrmPasteImg* out, std::string* why) {
  return RastPrm_ReadPasteImg(path, out, why) ? kPasteImgDone : kPasteImgBadParams;
}

bool PasteImg_NothingToPaste(int code) { return code == -9309 || code == -9131 || code == -9130; }

int PasteImg_Check(const RastPrmPasteImg& p) {
  BITMAPINFOHEADER target{}, image{};
  if (Bmp_ReadInfoHeader(p.targetPath.c_str(), &target) != 0) return kPasteImgTargetHeader;
  if (Bmp_ReadInfoHeader(p.imagePath.c_str(), &image) != 0) return kPasteImgSourceHeader;
  // A zero scale has a code of its own; the fit would only call it a bad
  // factor, whose low byte a process could not tell from success.
  if (std::fabs(p.scaleX) <= 0.00001 || std::fabs(p.scaleY) <= 0.00001) return kPasteImgZeroScale;
  const BmpPoint at{static_cast<int>(p.positionX), static_cast<int>(p.positionY)};
  const BmpPoint from{static_cast<int>(p.clipStartX), static_cast<int>(p.clipStartY)};
  const BmpPoint to{static_cast<int>(p.clipEndX), static_cast<int>(p.clipEndY)};
  BmpPoint origin{}, start{}, end{};
  return Dib_FitRect(&target, &at, &origin, &image, &from, &to, &start, &end, p.scaleX, p.scaleY, 0);
}
