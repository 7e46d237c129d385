#include <algorithm>
#include <cmath>

#include "drawlib/mem_dc.h"
#include "drawlib/meta_files.h"
#include "driver/common/bmp_file_ops.h"
#include "driver/common/dib_put.h"
#include "driver/common/meta_band.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/crt.h"
#include "raster/rastimg/rast_image.h"
#include "tools/images/dib_image.h"

namespace {

// Every band of the picture drawn on the background and written into the
// file; pixels of the transparent colour leave the file's pixels.
int Bands(HENHMETAFILE emf, const RECT& picture, const char* output, SIZE size, int bw, int bh, bool white,
          const COLORREF* transparent) {
  for (int by = 0; by < size.cy; by += bh) {
    for (int bx = 0; bx < size.cx; bx += bw) {
      MetaBandDc b;
      if (Dib_CreateMemDC(bw, bh, 1, &b.dc, &b.bitmap) != 0) return -3;
      PatBlt(b.dc, 0, 0, bw, bh, white ? WHITENESS : BLACKNESS);
      SetWindowOrgEx(b.dc, bx, by, nullptr);
      if (!PlayEnhMetaFile(b.dc, emf, &picture)) return -4;
      SetWindowOrgEx(b.dc, 0, 0, nullptr);
      const RECT part{0, 0, std::min<LONG>(bw, size.cx - bx), std::min<LONG>(bh, size.cy - by)};
      if (BmpFile_PutDib(output, POINT{bx, by}, b.dc, b.bitmap, &part, transparent, nullptr, 0) != 0) return -5;
    }
  }
  return 0;
}

}  // namespace

int RastImg_MetaMask(const char* metafile, const char* output, const SIZE* size, const POINT* offset,
                     const SIZE* image_size) {
  if (!metafile || !output || !size || size->cx < 1 || size->cy < 1) return -1;
  RECT frame{};
  SIZE whole;
  if (image_size) {
    whole = *image_size;
  } else {
    if (Meta_GetFramePixels(metafile, &frame) != 0) return -2;
    whole = SIZE{frame.right - frame.left + 1, frame.bottom - frame.top + 1};
  }
  if (whole.cx < 1 || whole.cy < 1) return -2;
  if (MetaBand_CreateTarget(size->cx, size->cy, 1, output) != 0) return -6;
  auto fail = [&](int code) {
    crt_remove(output);
    return code;
  };
  const RGBQUAD white_black[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
  if (BmpFile_SetPalette(output, white_black, 2) != 0) return fail(-6);
  MetaEmfHandle emf;
  emf.h = Meta_OpenEnh(metafile);
  if (!emf.h) return fail(-2);
  // The whole picture stretched so that the image size covers the output.
  const double kx = double(size->cx) / whole.cx, ky = double(size->cy) / whole.cy;
  const POINT off = offset ? *offset : POINT{0, 0};
  const double left = -off.x * kx, top = -off.y * ky;
  const RECT picture{static_cast<LONG>(std::lround(left)), static_cast<LONG>(std::lround(top)),
                     static_cast<LONG>(std::lround(left + whole.cx * kx) - 1),
                     static_cast<LONG>(std::lround(top + whole.cy * ky) - 1)};
  const MetaBandSize band = MetaBand_ReadBandSize();
  const int bw = std::min<int>(band.mono_x, size->cx), bh = std::min<int>(band.mono_y, size->cy);
  // Dark strokes show on white; after the swap they are white on black.
  int rc = Bands(emf.h, picture, output, *size, bw, bh, true, nullptr);
  if (rc == 0) rc = RastImg_SwapBW(output) == 0 ? 0 : -5;
  // Light strokes show on black and are written; the black stays out.
  const COLORREF black = RGB(0, 0, 0);
  if (rc == 0) rc = Bands(emf.h, picture, output, *size, bw, bh, false, &black);
  return rc == 0 ? 0 : fail(rc);
}
