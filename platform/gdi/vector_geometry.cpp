// The arithmetic of a vector (printer) DC's page: its pixels at the target's
// resolution and the device information they give. Information DCs and page
// queries use it without drawing, so it lives apart from the cairo drawing.
#include <cmath>

#include "platform/gdi/vector_backend.h"
#include "platform/gdi/vector_dc.h"

namespace gdi {

namespace {

DeviceInfo InfoFor(const VectorGeometry& g) {
  DeviceInfo info;
  info.width = g.width;
  info.height = g.height;
  info.bpp = 24;
  info.dpiX = g.dpiX;
  info.dpiY = g.dpiY;
  info.technology = DT_RASPRINTER;
  info.physicalWidth = g.physicalWidth;
  info.physicalHeight = g.physicalHeight;
  info.offsetX = g.offsetX;
  info.offsetY = g.offsetY;
  return info;
}

}  // namespace

bool ComputeVectorGeometry(const VectorTarget& t, VectorGeometry& g) {
  auto okMm = [](double v) { return std::isfinite(v) && v >= 1 && v <= 10000; };
  auto okMargin = [](double v) { return std::isfinite(v) && v >= 0 && v <= 10000; };
  if (!okMm(t.paperWidthMm) || !okMm(t.paperHeightMm)) return false;
  if (t.dpiX < 1 || t.dpiX > 10000 || t.dpiY < 1 || t.dpiY > 10000) return false;
  if (!okMargin(t.marginLeftMm) || !okMargin(t.marginTopMm) || !okMargin(t.marginRightMm) ||
      !okMargin(t.marginBottomMm))
    return false;
  // Within those ranges no side passes 4 million pixels.
  VectorGeometry pixels = VectorPixels(t);
  if (pixels.width < 1 || pixels.height < 1) return false;
  g = pixels;
  return true;
}

VectorGeometry VectorPixels(const VectorTarget& t) {
  auto px = [](double mm, int dpi) { return static_cast<int>(std::llround(mm / 25.4 * dpi)); };
  VectorGeometry g;
  g.physicalWidth = px(t.paperWidthMm, t.dpiX);
  g.physicalHeight = px(t.paperHeightMm, t.dpiY);
  g.offsetX = px(t.marginLeftMm, t.dpiX);
  g.offsetY = px(t.marginTopMm, t.dpiY);
  g.width = g.physicalWidth - g.offsetX - px(t.marginRightMm, t.dpiX);
  g.height = g.physicalHeight - g.offsetY - px(t.marginBottomMm, t.dpiY);
  g.dpiX = t.dpiX;
  g.dpiY = t.dpiY;
  g.pointsW = t.paperWidthMm / 25.4 * 72;
  g.pointsH = t.paperHeightMm / 25.4 * 72;
  return g;
}

DeviceInfo VectorDeviceInfo(const VectorTarget& target) { return InfoFor(VectorPixels(target)); }

}  // namespace gdi
