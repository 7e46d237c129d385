// Where the joining marks go and what they look like: two marks outside one
// edge of a sheet's frame, so that the next part of a long sheet can be laid
// against them, and the side of the frame a click on the monitor means.
#pragma once

#include "toolframe/geometry/mtx.h"

struct VekSheetRecord;

struct PinMarkFrame {
  double x0, y0, x1, y1;
};
struct PinMarkPoint {
  double x, y;
};
struct PinMarkStroke {
  double x1, y1, x2, y2;
};

enum PinMarkSide : int {
  kPinMarkLeft = 1,    // 左
  kPinMarkRight = 2,   // 右
  kPinMarkBottom = 3,  // 下
  kPinMarkTop = 4,     // 上
};
enum PinMarkType : int {
  kPinMarkCross = 1,  // circle, four strokes that leave its centre free, a dot
  kPinMarkPlus = 2,   // two strokes through the point
};

// The frame of the monitor drawing scaled by the sheet's factors (record
// 1744 for x, 1752 for y): the marks are placed against the printed size.
PinMarkFrame PinMark_ScaleFrame(const PinMarkFrame& frame, const VekSheetRecord* record);

// The two mark points at the distance outside the side of the scaled frame:
// 左 and 右 above and below the edge, 下 and 上 left and right of it. 0 for
// a side outside 1..4 (out untouched), else 1.
int PinMark_Points(const PinMarkFrame& scaled, int side, double distance, PinMarkPoint out[2]);

// One mark about its point for the size s (r = s / 8, h = s / 2). Type 1:
// the circle of radius r, the strokes (0, h)-(0, r), (0, -r)-(0, -h),
// (-h, 0)-(-r, 0), (r, 0)-(h, 0) about the point and the dot at it. Type 2:
// the vertical and the horizontal stroke of length s through the point, no
// circle (radius r kept for the preview's parked circle) and no dot.
struct PinMarkShape {
  double cx, cy, r;
  PinMarkStroke strokes[4];
  int stroke_count;
};
PinMarkShape PinMark_Shape(int type, double size, PinMarkPoint p);

// Where the preview parks the circles and dots type 2 does not use: far
// outside the view, (3 (x0 - x1), 3 (y0 - y1)) of the unscaled frame.
PinMarkPoint PinMark_ParkPoint(const PinMarkFrame& frame);

// Sheet to device: Scale(1, 1) x Rotate(1736) x Translate(1720, 1728). The
// scales are in the mark points already. kGeomErrNonFinite (m unchanged)
// for a placement that is not finite: nothing may be drawn with it.
int PinMark_DeviceMatrix(const VekSheetRecord* record, Mtx* m);

// The side of the frame triangle that holds the point: the two diagonals
// split the unscaled frame, a point on a diagonal (within 1e-9 of half
// area) counts as not on its positive side, so the centre gives 上. Sets
// side and returns 1.
int PinMark_SideFromPoint(const double point[2], const PinMarkFrame& frame, int* side);
