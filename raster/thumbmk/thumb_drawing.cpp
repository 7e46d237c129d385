// The drawing road: a copy of the drawing in the document session's
// temporary folder (its image paths made absolute), converted down when it
// is a STEP drawing, rendered centred into a 24-bit bitmap of the box.
#include <cmath>
#include <string>

#include "drawlib/bmpimg/bmp_image.h"
#include "drawlib/drawing_file_check.h"
#include "drawlib/render/renderer.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "raster/drawing_copy.h"
#include "raster/thumbmk/thumbmk.h"
#include "spooler/down_level.h"
#include "spooler/drawing_head.h"
#include "spooler/machine/machine.h"

namespace {

// The temporary folder of the document printing session.
constexpr long kDocumentSession = 12001;

// What the drawing road holds: the copy is deleted and the renderer ended
// whatever happened.
struct DrawingRun {
  std::string copy;
  bool started = false;
  MonDrawHandle handle = nullptr;
  HDC dc = 0;
  HBITMAP bitmap = 0;
  ~DrawingRun() {
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    if (handle) MonDraw_Close(handle);
    if (started) MonDraw_End();
    if (!copy.empty()) crt_remove(copy.c_str());
  }
};

}  // namespace

int Thumb_FromDrawing(const char* input, long width, long height, const char* output) {
  // A box under one pixel has nothing to draw into (and would divide by a
  // scale of 0 below).
  if (width < 1 || height < 1) return kThumbRenderFailed;
  if (!VekDb_IsDrawingFile(input, 0)) return kThumbNotDrawing;
  DrawingRun run;
  char copy[MAX_PATH] = "";
  if (!VekTmp_UniqueFileName(kDocumentSession, ".001", copy)) return kThumbNotOpened;
  run.copy = copy;
  VekDb_CopyDrawing(input, copy);
  SetFileAttributes(copy, FILE_ATTRIBUTE_NORMAL);
  if (VekDb_IsStepDrawing(copy) && !VekDbmk_Convert(copy, 0)) return kThumbNotConverted;
  run.started = MonDraw_Init() != 0;
  if (run.started) run.handle = MonDraw_Open(copy, 0, 0, 1);
  if (!run.handle) return kThumbNotOpened;

  double w = 0, h = 0;
  MonDraw_GetSize(run.handle, &w, &h);
  const double m = std::fmin(0.1 * w, 0.1 * h);
  const double W = w + 2 * m + 1, H = h + 2 * m + 1;
  // Pixels a thousand units, whole when there is one at least; a box
  // smaller than that keeps the fraction, so the drawing is still centred.
  double t = std::fmin(std::trunc(height / H * 1000), std::trunc(width / W * 1000));
  if (t < 1) t = std::fmin(height / H * 1000, width / W * 1000);
  if (!(t > 0) || !std::isfinite(t)) return kThumbRenderFailed;
  const double x0 = -m - (width / t * 1000 - W) / 2;
  const double y0 = -m - (height / t * 1000 - H) / 2;
  MonDraw_SetDisplay(run.handle, 1, 1, 1, 1);
  if (!MonDraw_Render(run.handle, x0, y0, W, H, int(width), int(height), &run.dc, &run.bitmap))
    return kThumbNoBitmap;
  return BmpImg_SaveHBitmap(run.dc, run.bitmap, output) == 0 ? 0 : kThumbNotSaved;
}
