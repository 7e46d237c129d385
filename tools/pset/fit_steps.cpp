/*
 * Computes a placement fit (matrix, origin, angle and x and y scale) for four ways of registering
 * a sheet: a frame by two points, any two points, an origin with a direction, and a three-point
 * calibration. Each solver returns kPSetFitSamePoint for coincident points and kPSetFitCannot for
 * other failures. Every result passes through take, so the caller's PSetFit is written only when
 * all its values are finite and both scales exceed kTol. FitCalib_CornerFromReading is the step
 * FitCalib_Solve uses to move read points out to frame corners, and PSetFit_RefusalText gives the
 * message text of a code.
 */
#include "tools/pset/fit_steps.h"

#include <cmath>

#include "toolframe/geometry/angles.h"
#include "toolframe/geometry/fit_solvers.h"

namespace {

// Limit each scale must exceed; also the least offset that moves a reading and the least |sin| of
// the calibration's inner angle.
constexpr double kTol = 0.00001;

bool samePoint(const MathPt& a, const MathPt& b) {
  return Math_NearlyEqual(a.x, b.x) && Math_NearlyEqual(a.y, b.y);
}

bool finite(const PSetFit& f) {
  for (double v : f.matrix.m)
    if (!std::isfinite(v)) return false;
  return std::isfinite(f.origin_x) && std::isfinite(f.origin_y) && std::isfinite(f.angle) &&
         std::isfinite(f.scale_x) && std::isfinite(f.scale_y);
}

bool finitePoint(const MathPt& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Takes a computed fit only whole and sound: nothing of a refused one
// reaches the caller.
int take(const PSetFit& computed, PSetFit* fit) {
  if (!finite(computed) || !(computed.scale_x > kTol) || !(computed.scale_y > kTol)) return kPSetFitCannot;
  *fit = computed;
  return kPSetFitOk;
}

}  // namespace

// The ok code has an empty text; any code other than the two listed gets the general message.
const char* PSetFit_RefusalText(int code) {
  switch (code) {
    case kPSetFitOk:
      return "";
    case kPSetFitSamePoint:
      return "同一点が入力されている為、計算できません";
    default:
      return "計算できません";
  }
}

int FitFrame2Pt_Solve(double offset_x, double offset_y, double frame_w, double frame_h, MathPt lower_left,
                      MathPt upper_right, PSetFit* fit) {
  // Coincident corners fix no scale or angle, so they are refused before the solver runs.
  if (samePoint(lower_left, upper_right)) return kPSetFitSamePoint;
  PSetFit f;
  if (Fit_FrameTwoPoints(&f.matrix, &f.origin_x, &f.origin_y, &f.angle, &f.scale_x, &f.scale_y, offset_x, offset_y,
                         frame_w, frame_h, lower_left.x, lower_left.y, upper_right.x, upper_right.y) != 0)
    return kPSetFitCannot;
  return take(f, fit);
}

int FitAny2Pt_Solve(MathPt device1, MathPt device2, MathPt sheet1, MathPt sheet2, const PSetPointConvert& to_drawing,
                    PSetFit* fit) {
  // The sheet points are copies: converting them first means the sameness test compares drawing
  // coordinates, and a failing conversion is kPSetFitCannot.
  if (to_drawing && (!to_drawing(&sheet1.x, &sheet1.y) || !to_drawing(&sheet2.x, &sheet2.y))) return kPSetFitCannot;
  if (samePoint(device1, device2) || samePoint(sheet1, sheet2)) return kPSetFitSamePoint;
  PSetFit f;
  // Each pair is passed as sheet point, then device point.
  if (Fit_ArbitraryTwoPoints(&f.matrix, &f.origin_x, &f.origin_y, &f.angle, &f.scale_x, &f.scale_y, sheet1.x,
                             sheet1.y, device1.x, device1.y, sheet2.x, sheet2.y, device2.x, device2.y) != 0)
    return kPSetFitCannot;
  return take(f, fit);
}

int FitAngle_Solve(double offset_x, double offset_y, MathPt origin, MathPt direction, bool vertical, double scale_x,
                   double scale_y, PSetFit* fit) {
  if (samePoint(origin, direction)) return kPSetFitSamePoint;
  // Scales are the caller's here, so they get the same floor that take applies.
  if (!finitePoint(origin) || !finitePoint(direction) || !(scale_x > kTol) || !(scale_y > kTol)) return kPSetFitCannot;
  PSetFit f;
  f.angle = Math_SegmentAngle(origin.x, origin.y, direction.x, direction.y);
  // A vertical direction gives the y axis: the angle turns back a quarter turn and wraps into [0,
  // 2π), e.g. π/4 becomes 7π/4.
  if (vertical) {
    f.angle -= M_PI / 2;
    if (f.angle < 0) f.angle += 2 * M_PI;
  }
  // The origin is measured from the offset.
  f.origin_x = origin.x - offset_x;
  f.origin_y = origin.y - offset_y;
  f.scale_x = scale_x;
  f.scale_y = scale_y;
  if (Mtx_Compose(&f.matrix, f.origin_x, f.origin_y, f.angle, scale_x, scale_y) != 0) return kPSetFitCannot;
  return take(f, fit);
}

MathPt FitCalib_CornerFromReading(MathPt read, int corner_kind, double offset_x, double offset_y, double s) {
  // An offset below kTol on both axes leaves the reading where it is.
  if (!(std::fabs(offset_x) >= kTol || std::fabs(offset_y) >= kTol)) return read;
  // Signs by corner: the reading lies inside, the corner outside.
  const double sign_x = corner_kind == 1 || corner_kind == 4 ? 1 : -1;
  const double sign_y = corner_kind == 1 || corner_kind == 2 ? 1 : -1;
  // The signed offset turned by the sheet's axis angle s: for offset (3, 4) the reading moves a
  // length of 5 along that turned direction.
  const double direction = Math_SegmentAngle(0, 0, sign_x * offset_x, sign_y * offset_y) + s;
  const double length = Math_Distance3D(0, 0, 0, offset_x, offset_y, 0);
  return MathPt{read.x + length * std::cos(direction), read.y + length * std::sin(direction)};
}

int FitCalib_Solve(int order, double offset_x, double offset_y, MathPt p1, MathPt p2, MathPt p3, double frame_w,
                   double frame_h, PSetFit* fit) {
  // Only orders 1 to 3 have a row in kCorners.
  if (order < 1 || order > 3) return kPSetFitCannot;
  if (!finitePoint(p1) || !finitePoint(p2) || !finitePoint(p3)) return kPSetFitCannot;
  // The horizontal axis from the points as read, then each point moved out
  // to its corner.
  const double s = order == 1   ? Math_SegmentAngle(p2.x, p2.y, p1.x, p1.y)
                   : order == 2 ? Math_SegmentAngle(p2.x, p2.y, p3.x, p3.y)
                                : Math_SegmentAngle(p3.x, p3.y, p2.x, p2.y);
  // Corner kinds of p1, p2, p3 per order: order 2 moves p1 to corner 3, p2 to corner 2 and p3 to
  // corner 1.
  static const int kCorners[3][3] = {{4, 3, 2}, {3, 2, 1}, {1, 4, 3}};
  const int* kinds = kCorners[order - 1];
  p1 = FitCalib_CornerFromReading(p1, kinds[0], offset_x, offset_y, s);
  p2 = FitCalib_CornerFromReading(p2, kinds[1], offset_x, offset_y, s);
  p3 = FitCalib_CornerFromReading(p3, kinds[2], offset_x, offset_y, s);
  // Moving can bring two points together, so sameness is checked after the move.
  if (samePoint(p1, p2) || samePoint(p2, p3) || samePoint(p1, p3)) return kPSetFitSamePoint;
  // Nothing is divided by a frame without width or height (a blank
  // record), nor sheared by corners on one line.
  if (!(frame_w > kTol) || !(frame_h > kTol) || !std::isfinite(frame_w) || !std::isfinite(frame_h))
    return kPSetFitCannot;
  PSetFit f;
  // Side lengths between the moved corners; the horizontal side is d12 for order 1, else d23.
  f.d12 = std::hypot(p2.x - p1.x, p2.y - p1.y);
  f.d23 = std::hypot(p3.x - p2.x, p3.y - p2.y);
  const double n = order == 1   ? Math_SegmentAngle(p2.x, p2.y, p3.x, p3.y)
                   : order == 2 ? Math_SegmentAngle(p1.x, p1.y, p2.x, p2.y)
                                : Math_SegmentAngle(p2.x, p2.y, p1.x, p1.y);
  // Angle between the horizontal and the other side; a |sin| not above kTol means the three
  // corners lie on one line.
  f.inner = n - s;
  if (Math_NormalizeAngle(&f.inner) != 0 || !(std::fabs(std::sin(f.inner)) > kTol)) return kPSetFitCannot;
  const double h = order == 1 ? f.d12 : f.d23, v = order == 1 ? f.d23 : f.d12;
  f.scale_x = std::fabs(h / frame_w);
  // cos(π/2 - inner) is sin(inner), so only the height of the other side across the axis counts:
  // inner π/2, v 200, frame_h 100 gives 2.
  f.scale_y = std::fabs(std::cos(M_PI / 2 - f.inner) * v / frame_h);
  if (!(f.scale_x > kTol) || !(f.scale_y > kTol)) return kPSetFitCannot;
  // The solver starts from the axis angle and may replace it.
  f.angle = s;
  if (Fit_ThreePoints(&f.matrix, &f.origin_x, &f.origin_y, &f.angle, f.scale_x, f.scale_y, order, &p1, &p2, &p3,
                      f.inner) != 0)
    return kPSetFitCannot;
  return take(f, fit);
}
