#include "platform/print/page_geometry.h"

#include <cmath>
#include <utility>

#include "platform/print/winspool.h"

bool Prn_PageTarget(const PrnPrinter& printer, const DEVMODEA& dm, gdi::VectorTarget* target) {
  double w = 0, h = 0, ml = 0, mt = 0, mr = 0, mb = 0;
  if (dm.dmPaperSize == kPaperUser) {
    w = dm.dmPaperWidth / 10.0;
    h = dm.dmPaperLength / 10.0;
  } else {
    std::optional<PrnPaper> paper = dm.vkMedia[0] ? Prn_PrinterPaperByMedia(printer, dm.vkMedia) : std::nullopt;
    if (!paper) paper = Prn_PrinterPaper(printer, static_cast<unsigned short>(dm.dmPaperSize));
    if (!paper) paper = Prn_PrinterPaper(printer, 0);
    if (!paper) return false;
    w = paper->width / 100.0;
    h = paper->length / 100.0;
    ml = paper->marginLeft / 100.0;
    mt = paper->marginTop / 100.0;
    mr = paper->marginRight / 100.0;
    mb = paper->marginBottom / 100.0;
  }
  if (dm.dmOrientation == DMORIENT_LANDSCAPE) {
    // Turned a quarter counter-clockwise: the portrait's left edge is at the bottom.
    std::swap(w, h);
    double l = ml, t = mt, r = mr, b = mb;
    ml = t;
    mt = r;
    mr = b;
    mb = l;
  }
  int dpi = dm.dmPrintQuality > 0 ? dm.dmPrintQuality : printer.resolution > 0 ? printer.resolution : 600;
  target->paperWidthMm = w;
  target->paperHeightMm = h;
  target->marginLeftMm = ml;
  target->marginTopMm = mt;
  target->marginRightMm = mr;
  target->marginBottomMm = mb;
  target->dpiX = target->dpiY = dpi;
  target->format = printer.postscript ? gdi::VectorTarget::Format::PostScript : gdi::VectorTarget::Format::Pdf;
  return true;
}

PrnPageCaps Prn_PageCaps(const gdi::VectorTarget& t) {
  auto px = [](double mm, int dpi) { return static_cast<int>(std::llround(mm / 25.4 * dpi)); };
  PrnPageCaps c;
  c.physical_width = px(t.paperWidthMm, t.dpiX);
  c.physical_height = px(t.paperHeightMm, t.dpiY);
  c.physical_offset_x = px(t.marginLeftMm, t.dpiX);
  c.physical_offset_y = px(t.marginTopMm, t.dpiY);
  c.printable_width = c.physical_width - c.physical_offset_x - px(t.marginRightMm, t.dpiX);
  c.printable_height = c.physical_height - c.physical_offset_y - px(t.marginBottomMm, t.dpiY);
  c.dpi_x = t.dpiX;
  c.dpi_y = t.dpiY;
  return c;
}

gdi::DeviceInfo Prn_PageDeviceInfo(const gdi::VectorTarget& t) {
  PrnPageCaps c = Prn_PageCaps(t);
  gdi::DeviceInfo info;
  info.width = c.printable_width;
  info.height = c.printable_height;
  info.bpp = 24;
  info.dpiX = c.dpi_x;
  info.dpiY = c.dpi_y;
  info.technology = DT_RASPRINTER;
  info.physicalWidth = c.physical_width;
  info.physicalHeight = c.physical_height;
  info.offsetX = c.physical_offset_x;
  info.offsetY = c.physical_offset_y;
  return info;
}

DEVMODEA Prn_DevModeFor(const PrnPrinter& printer, const void* devmode) {
  DEVMODEA dm;
  Prn_DefaultDevMode(printer, &dm);
  if (devmode) {
    const auto* given = static_cast<const DEVMODEA*>(devmode);
    DEVMODEA in;
    if (given->dmSize == kDevModePublicSize &&
        Prn_DevModeImport(devmode, kDevModePublicSize + given->dmDriverExtra, &in))
      Prn_MergeDevMode(printer, in, &dm);
  }
  return dm;
}
