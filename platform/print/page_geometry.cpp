/*
 * Turns a printer and a DEVMODE into a vector page target: the sheet and margins in mm as the
 * DEVMODE's orientation shows them, the resolution, and PostScript or PDF output. Capability
 * answers and device info are both read from that target through gdi::VectorDeviceInfo.
 * Prn_DevModeFor first builds the printer's default DEVMODE and then merges in a caller's record
 * only when it imports cleanly.
 */
#include "platform/print/page_geometry.h"

#include <utility>

#include "platform/print/winspool.h"

bool Prn_PageTarget(const PrnPrinter& printer, const DEVMODEA& dm, gdi::VectorTarget* target) {
  double w = 0, h = 0, ml = 0, mt = 0, mr = 0, mb = 0;
  // User sizes are in 0.1 mm and have no margins, so 2100 becomes 210 mm.
  if (dm.dmPaperSize == kPaperUser) {
    w = dm.dmPaperWidth / 10.0;
    h = dm.dmPaperLength / 10.0;
  } else {
    // The medium name is tried first, then the code, then code 0. Listed papers are in 0.01 mm, so
    // A4's 21000 gives 210 mm.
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
  // Margins turn with the sheet. Portrait left 3, top 5, right 4, bottom 6 become left 5, top 4,
  // right 6, bottom 3.
  if (dm.dmOrientation == DMORIENT_LANDSCAPE) {
    // Turned a quarter counter-clockwise: the portrait's left edge is at the bottom.
    std::swap(w, h);
    double l = ml, t = mt, r = mr, b = mb;
    ml = t;
    mt = r;
    mr = b;
    mb = l;
  }
  // Zero and the negative DMRES_* qualities fall back to the printer's resolution, then to 600
  // dpi.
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
  const gdi::DeviceInfo info = gdi::VectorDeviceInfo(t);
  PrnPageCaps c;
  c.physical_width = info.physicalWidth;
  c.physical_height = info.physicalHeight;
  c.physical_offset_x = info.offsetX;
  c.physical_offset_y = info.offsetY;
  c.printable_width = info.width;
  c.printable_height = info.height;
  c.dpi_x = info.dpiX;
  c.dpi_y = info.dpiY;
  return c;
}

gdi::DeviceInfo Prn_PageDeviceInfo(const gdi::VectorTarget& t) { return gdi::VectorDeviceInfo(t); }

DEVMODEA Prn_DevModeFor(const PrnPrinter& printer, const void* devmode) {
  DEVMODEA dm;
  Prn_DefaultDevMode(printer, &dm);
  // The import size comes from the caller's own dmDriverExtra, so the record must hold that many
  // bytes. A record that cannot be used leaves the default unchanged.
  if (devmode) {
    const auto* given = static_cast<const DEVMODEA*>(devmode);
    DEVMODEA in;
    if (given->dmSize == kDevModePublicSize &&
        Prn_DevModeImport(devmode, kDevModePublicSize + given->dmDriverExtra, &in))
      Prn_MergeDevMode(printer, in, &dm);
  }
  return dm;
}
