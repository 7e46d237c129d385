// The fitting steps of the paper orientation tool as plain numbers in and a
// fit out, so they are checked apart from their dialogs: frame two points,
// arbitrary two points, angle correction and calibration. A refused step
// leaves its output as it was.
#pragma once

#include <functional>

#include "toolframe/geometry/mtx.h"
#include "toolframe/geometry/plane.h"

// A placement fit: drawing to device.
struct PSetFit {
  double origin_x = 0, origin_y = 0;
  double angle = 0;  // radians, [0, 2pi)
  double scale_x = 0, scale_y = 0;
  Mtx matrix{};
  // The calibration's measures: the point distances P1-P2, P2-P3 and the
  // inner angle between the frame's axes on the device (radians).
  double d12 = 0, d23 = 0, inner = 0;
};

enum PSetFitCode : int {
  kPSetFitOk = 0,
  kPSetFitSamePoint = 1,  // two points coincide: "同一点が入力されている為、計算できません"
  kPSetFitCannot = 2,     // no placement follows from them: "計算できません"
};
// The operator's words for a refusal (CP932); "" for kPSetFitOk.
const char* PSetFit_RefusalText(int code);

// Frame (0, 0)-(W, H) from its lower-left and upper-right corners read on
// the device an offset inside them: origin, angle, one scale.
int FitFrame2Pt_Solve(double offset_x, double offset_y, double frame_w, double frame_h, MathPt lower_left,
                      MathPt upper_right, PSetFit* fit);

// Two sheet points onto two device points. to_drawing, when given, turns a
// sheet point into drawing coordinates first (the survey system) and
// answers false when it cannot.
using PSetPointConvert = std::function<bool(double* x, double* y)>;
int FitAny2Pt_Solve(MathPt device1, MathPt device2, MathPt sheet1, MathPt sheet2, const PSetPointConvert& to_drawing,
                    PSetFit* fit);

// Origin and angle from two device points on one frame axis (the vertical
// one when `vertical`); the scales stay the sheet's. The origin is the
// origin point less the offset (not rotated).
int FitAngle_Solve(double offset_x, double offset_y, MathPt origin, MathPt direction, bool vertical, double scale_x,
                   double scale_y, PSetFit* fit);

// Corner kinds of the calibration: 1 upper-right, 2 upper-left, 3 lower-left,
// 4 lower-right. A point read an offset (ox, oy) inside that corner of a
// frame whose horizontal axis runs at angle s on the device, moved out to
// the corner.
MathPt FitCalib_CornerFromReading(MathPt read, int corner_kind, double offset_x, double offset_y, double s);

// Three corners read in the order 1 (lower-right, lower-left, upper-left),
// 2 (lower-left, upper-left, upper-right) or 3 (upper-right, lower-right,
// lower-left) for a frame of W x H: separate scales and a shear.
int FitCalib_Solve(int order, double offset_x, double offset_y, MathPt p1, MathPt p2, MathPt p3, double frame_w,
                   double frame_h, PSetFit* fit);
