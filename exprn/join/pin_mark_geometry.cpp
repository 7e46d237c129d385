/*
 * Computes where the two marks go and which strokes and circle they are made of, in the frame
 * scaled by the sheet's print factors. It also works out which side of the frame a monitor click
 * chooses.
 */
#include "exprn/join/pin_mark_geometry.h"

#include "drawlib/cutgeometry/mtx_inverse.h"
#include "toolframe/printsheet/sheet_record.h"

PinMarkFrame PinMark_ScaleFrame(const PinMarkFrame& f, const VekSheetRecord* record) {
  const double sx = record->print.x_scale;
  const double sy = record->print.y_scale;
  return {f.x0 * sx, f.y0 * sy, f.x1 * sx, f.y1 * sy};
}

int PinMark_Points(const PinMarkFrame& s, int side, double d, PinMarkPoint out[2]) {
  switch (side) {
    // Example: left side, scaled frame (0, 0)-(100, 50), distance 5. The marks go at (0, 55) and
    // (0, -5), on the edge's line beyond its ends.
    case kPinMarkLeft: out[0] = {s.x0, s.y1 + d}; out[1] = {s.x0, s.y0 - d}; return 1;
    case kPinMarkRight: out[0] = {s.x1, s.y1 + d}; out[1] = {s.x1, s.y0 - d}; return 1;
    case kPinMarkBottom: out[0] = {s.x0 - d, s.y0}; out[1] = {s.x1 + d, s.y0}; return 1;
    case kPinMarkTop: out[0] = {s.x0 - d, s.y1}; out[1] = {s.x1 + d, s.y1}; return 1;
    default: return 0;
  }
}

PinMarkShape PinMark_Shape(int type, double size, PinMarkPoint p) {
  // A size of 8 gives r = 1 and h = 4. The type 1 strokes then run from 4 to 1 out along each
  // axis, ending on the circle so its inside stays free.
  const double r = size / 8;
  const double h = size / 2;
  PinMarkShape s{p.x, p.y, r, {}, 0};
  if (type == kPinMarkPlus) {
    s.strokes[0] = {p.x, p.y + h, p.x, p.y - h};
    s.strokes[1] = {p.x - h, p.y, p.x + h, p.y};
    s.stroke_count = 2;
    return s;
  }
  s.strokes[0] = {p.x, p.y + h, p.x, p.y + r};
  s.strokes[1] = {p.x, p.y - r, p.x, p.y - h};
  s.strokes[2] = {p.x - h, p.y, p.x - r, p.y};
  s.strokes[3] = {p.x + r, p.y, p.x + h, p.y};
  s.stroke_count = 4;
  return s;
}

// A frame (0, 0)-(100, 50) parks at (-300, -150).
PinMarkPoint PinMark_ParkPoint(const PinMarkFrame& f) { return {3 * (f.x0 - f.x1), 3 * (f.y0 - f.y1)}; }

int PinMark_DeviceMatrix(const VekSheetRecord* record, Mtx* m) {
  return Mtx_Compose(m, record->print.x_offset, record->print.y_offset, record->print.angle, 1, 1);
}

int PinMark_SideFromPoint(const double point[2], const PinMarkFrame& f, int* side) {
  const double qx = point[0], qy = point[1];
  const bool a = Math_Orientation(&f.x0, &f.y0, &qx, &qy, &f.x1, &f.y1) == 1;
  const bool b = Math_Orientation(&f.x0, &f.y1, &qx, &qy, &f.x1, &f.y0) == 1;
  *side = a ? (b ? kPinMarkBottom : kPinMarkRight) : (b ? kPinMarkLeft : kPinMarkTop);
  return 1;
}
