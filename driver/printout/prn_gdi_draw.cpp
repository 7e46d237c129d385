// Background mode, world transforms and the small vector turns of
// the output stage.
#include <cmath>

#include "drawlib/gdi_draw.h"
#include "driver/printout/prn_gdi.h"

// SetBkMode returns the previous mode, which is nonzero on success, so only a failed call yields
// -9316.
int DrvGdi_SetBackgroundMode(HDC dc, int transparent) {
  return SetBkMode(dc, transparent ? TRANSPARENT : OPAQUE) ? 0 : -9316;
}

namespace {

constexpr double kTiny = 0.00001;
// A shear is applied only when its size is at least kTiny and at least kTiny below kSteepestShear;
// the matrix entry is tan(shear), which grows without bound toward a quarter turn.
constexpr double kSteepestShear = 1.5393804002589986;

// cos and sin of quarter turns come out a rounding error away from 0;
// taken as 0, a turned picture lands on whole pixels.
FLOAT Exact(double v) { return FLOAT(std::fabs(v) < 1e-12 ? 0.0 : v); }

}  // namespace

int DrvGdi_SetWorldTransform(HDC dc, double x, double y, double angle, double shear) {
  if (!dc || !SetGraphicsMode(dc, GM_ADVANCED)) return -9528;
  // Starting from identity keeps earlier transforms from piling up.
  if (!ModifyWorldTransform(dc, nullptr, MWT_IDENTITY)) return -9529;
  if (std::fabs(shear) >= kTiny && kSteepestShear - std::fabs(shear) >= kTiny) {
    // 1/tan(π/2 − shear) is tan(shear), so x' = x + y·tan(shear) while y is unchanged.
    XFORM s{1, 0, Exact(1.0 / std::tan(M_PI / 2 - shear)), 1, 0, 0};
    // Right-multiplying puts the shear before the later turn, so points are sheared first, then
    // turned and moved.
    if (!ModifyWorldTransform(dc, &s, MWT_RIGHTMULTIPLY)) return -9529;
  }
  if (std::fabs(x) + std::fabs(y) + std::fabs(angle) >= kTiny) {
    double c = std::cos(angle), s = std::sin(angle);
    // For example, at angle π/2 cos becomes exactly 0 and sin is 1, so (1, 0) maps to (0, 1)
    // before the shift by (x, y).
    XFORM r{Exact(c), Exact(s), Exact(-s), Exact(c), FLOAT(x), FLOAT(y)};
    if (!ModifyWorldTransform(dc, &r, MWT_RIGHTMULTIPLY)) return -9529;
  }
  return 0;
}

int DrvGdi_ResetWorldTransform(HDC dc) {
  // GDI refuses to go back to GM_COMPATIBLE until the world transform is identity, so the reset
  // must come first.
  if (!dc || !ModifyWorldTransform(dc, nullptr, MWT_IDENTITY)) return -9527;
  return SetGraphicsMode(dc, GM_COMPATIBLE) ? 0 : -9527;
}

void DrvGdi_RotateVector(int* x, int* y, double angle) {
  if (!x || !y) return;
  double dx = *x, dy = *y;
  Math_RotateVector(&dx, &dy, angle, 1);
  *x = int(std::lround(dx));
  *y = int(std::lround(dy));
}

void DrvGdi_OffsetRun(MathPt* start, MathPt* end, double distance) {
  if (!start || !end) return;
  // The offset runs a quarter turn less than the angle Math_DirAngle gives for the run. Both ends
  // move by the same rounded vector, so the run keeps its direction.
  double direction = Math_DirAngle(start->x, start->y, end->x, end->y) + M_PI / 2 - M_PI;
  double dx = distance * std::cos(direction), dy = distance * std::sin(direction);
  *start = {std::round(start->x + dx), std::round(start->y + dy)};
  *end = {std::round(end->x + dx), std::round(end->y + dy)};
}
