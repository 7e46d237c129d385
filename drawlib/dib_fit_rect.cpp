// Fitting a scaled source rectangle into a target image, one axis at a
// time: the destination span is trunc(f x start) .. trunc(f x end +
// 0.99999); what falls before 0 or past the target is cut and mapped back
// to source pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "drawlib/dib_ops.h"

namespace {

// One axis: 0, -9130 when pos lies beyond the target, -9131 when nothing is
// left. pos is where the source start lands.
int FitAxis(int64_t targetSize, int64_t pos, double f, int& s, int& e, int& origin) {
  if (pos >= targetSize) return -9130;
  double ds = std::trunc(f * s), de = std::trunc(f * e + 0.99999);
  // The visible part of [ds, de] in the same scaled units.
  double vs = ds + (pos < 0 ? static_cast<double>(-pos) : 0.0);
  double ve = std::min(de, ds + static_cast<double>(targetSize - 1 - pos));
  if (vs > ve) return -9131;
  int64_t ns = s, ne = e;
  if (vs > ds) ns = static_cast<int64_t>(std::trunc(vs / f + 0.001));
  if (ve < de) ne = static_cast<int64_t>(std::trunc(ve / f + 0.99999));
  if (ns < s) ns = s;
  if (ne > e) ne = e;
  if (ns > ne) return -9131;
  s = static_cast<int>(ns);
  e = static_cast<int>(ne);
  origin = static_cast<int>(pos < 0 ? 0 : pos);
  return 0;
}

int64_t Abs(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

int Dib_FitRect(const BITMAPINFOHEADER* target, const BmpPoint* position, BmpPoint* dest_origin,
                const BITMAPINFOHEADER* source, const BmpPoint* corner1, const BmpPoint* corner2,
                BmpPoint* source_start, BmpPoint* source_end, double x_factor, double y_factor,
                int use_resolution) {
  if (!target || !position || !dest_origin || !source || !source_start || !source_end) return -9129;
  BmpPoint s{}, e{};
  int rc = Dib_ClipRect(source, corner1, corner2, &s, &e);
  if (rc != 0) return rc;
  if (use_resolution) {
    if (target->biXPelsPerMeter > 0 && source->biXPelsPerMeter > 0)
      x_factor *= static_cast<double>(target->biXPelsPerMeter) / source->biXPelsPerMeter;
    if (target->biYPelsPerMeter > 0 && source->biYPelsPerMeter > 0)
      y_factor *= static_cast<double>(target->biYPelsPerMeter) / source->biYPelsPerMeter;
  }
  if (!(x_factor > 0.00001) || !(y_factor > 0.00001) || !std::isfinite(x_factor) || !std::isfinite(y_factor))
    return -9472;
  BmpPoint origin{};
  rc = FitAxis(target->biWidth, position->x, x_factor, s.x, e.x, origin.x);
  if (rc == 0) rc = FitAxis(Abs(target->biHeight), position->y, y_factor, s.y, e.y, origin.y);
  if (rc != 0) return rc;
  *dest_origin = origin;
  *source_start = s;
  *source_end = e;
  return 0;
}
