// Metafiles and STEP/SXF drawings on the page, turned by quarter turns
// about the destination's lower-left corner.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "drawlib/meta_files.h"
#include "driver/printout/prn_gdi.h"
#include "driver/printout/prn_image_parts.h"
#include "maker/stepfile/q3stpprt.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"

namespace {

// The destination as device rows: left, top and the size (both corners
// inclusive, as the page positions name pixels).
struct Box {
  int left = 0, top = 0, width = 1, height = 1;
};

Box DeviceBox(DrvDevice* dev, const DrvImgDest& d) {
  int h = DrvDev_Height(dev);
  Box b;
  b.left = std::min(d.x1, d.x2);
  b.top = h - 1 - std::max(d.y1, d.y2);
  b.width = std::abs(d.x2 - d.x1) + 1;
  b.height = std::abs(d.y2 - d.y1) + 1;
  return b;
}

}  // namespace

int DrvImg_PlaceMeta(DrvDevice* dev, const DrvImgDest& dest, const char* path) {
  HDC dc = DrvDev_DrawingDc(dev);
  if (!dc) return -2;
  Box b = DeviceBox(dev, dest);
  if (dest.rotation == 1) {
    RECT r{b.left, b.top, b.left + b.width - 1, b.top + b.height - 1};
    return Meta_Play(dc, &r, path) == 0 ? 0 : -2;
  }
  // The picture is played upright at the origin and turned onto the
  // destination: a quarter turn takes its top-left corner to the bottom-left.
  bool quarter = dest.rotation == 2 || dest.rotation == 4;
  int pw = quarter ? b.height : b.width, ph = quarter ? b.width : b.height;
  double x = b.left + b.width - 1, y = b.top + b.height - 1, angle = M_PI;
  if (dest.rotation == 2) x = b.left, angle = 3 * M_PI / 2;
  if (dest.rotation == 4) y = b.top, angle = M_PI / 2;
  if (DrvGdi_SetWorldTransform(dc, x, y, angle, 0) != 0) {
    DrvGdi_ResetWorldTransform(dc);
    return -3;
  }
  RECT r{0, 0, pw - 1, ph - 1};
  int rc = Meta_Play(dc, &r, path);
  DrvGdi_ResetWorldTransform(dc);
  return rc == 0 ? 0 : -2;
}

namespace {

struct StepEntries {
  decltype(&stp_Load) load = nullptr;
  decltype(&stp_GetPaperSize) paper = nullptr;
  decltype(&stp_Draw) draw = nullptr;
  decltype(&stp_Free) release = nullptr;
};

// The library is loaded on first use, by name, as any module.
const StepEntries* StepLibrary() {
  static StepEntries entries = [] {
    StepEntries e;
    VekStp_Register();
    HMODULE module = LoadLibraryA(kStpModuleName);
    if (!module) return e;
    e.load = reinterpret_cast<decltype(&stp_Load)>(GetProcAddress(module, "stp_Load"));
    e.paper = reinterpret_cast<decltype(&stp_GetPaperSize)>(GetProcAddress(module, "stp_GetPaperSize"));
    e.draw = reinterpret_cast<decltype(&stp_Draw)>(GetProcAddress(module, "stp_Draw"));
    e.release = reinterpret_cast<decltype(&stp_Free)>(GetProcAddress(module, "stp_Free"));
    return e;
  }();
  return entries.load && entries.paper && entries.draw && entries.release ? &entries : nullptr;
}

}  // namespace

int DrvImg_PlaceStep(DrvDevice* dev, const DrvImgDest& dest, const char* path) {
  const StepEntries* stp = StepLibrary();
  if (!stp) return -1;
  if (!path || !*path) return -4;
  HDC dc = DrvDev_DrawingDc(dev);
  if (!dc) return -6;
  STPHANDLE handle = stp->load(path);
  if (!handle) return -3;
  double pw = 0, ph = 0;
  if (stp->paper(handle, &pw, &ph) != 0 || pw <= 0.00001 || ph <= 0.00001) {
    stp->release(handle);
    return -5;
  }
  Box b = DeviceBox(dev, dest);
  bool quarter = dest.rotation == 2 || dest.rotation == 4;
  double tw = quarter ? b.height : b.width, th = quarter ? b.width : b.height;
  double scale = std::min(tw / pw, th / ph);
  // The paper's lower-left corner lands so that the turned sheet starts at
  // the destination's lower-left corner: moved by the turned paper's extent.
  double left = b.left, bottom = b.top + b.height;
  double x = left, y = bottom;
  int angle = 0;
  switch (dest.rotation) {
    case 2: angle = 90, x = left + ph * scale; break;
    case 3: angle = 180, x = left + pw * scale, y = bottom - ph * scale; break;
    case 4: angle = 270, y = bottom - pw * scale; break;
    default: break;
  }
  int rc = stp->draw(handle, dc, angle, x / scale, y / scale, 1.0, 1.0, scale, RGB(255, 255, 255),
                     RGB(255, 255, 255));
  stp->release(handle);
  return rc == 0 ? 0 : -6;
}
