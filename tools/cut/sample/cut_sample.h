// The cut-and-pick sample drawing CUTPICK.DRW and what a cut of it by its
// three regions gives: a rectangle R, a circle C and a concave polygon P,
// made in that order.
#pragma once

#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"

// Writes the sample (frame (0,0)-(300,100), header word 512 = 1, every
// element on layer 1, arrowheads of 2 mm; pen 1 lines and polylines, 2 arcs
// and circles, 3 texts, leader and dimension line, 4 contour, clothoid,
// fill and spline). `path` is a Windows text. False with a reason.
bool CutSample_Write(const std::string& path, std::string* error);
// The sample as a drawing in memory.
void CutSample_Build(DrawDbDrawing* d);

// The regions, as the cut dialog makes them.
struct CutSamplePoint {
  double x, y;
};
struct CutSampleRegions {
  CutSamplePoint rect_corner;  // R: 50 x 30 from here
  double rect_w, rect_h;
  CutSamplePoint centre;  // C
  double radius;
  std::vector<CutSamplePoint> polygon;  // P
};
const CutSampleRegions& CutSample_Regions();

// One row of the table of known results: the sample element, and what the
// cut drawing holds for it as record values (see CutSample_Values): none
// when `kind` is 0. Values are exact to `tol`.
struct CutSampleResult {
  int element;
  const char* what;
  int kind;
  std::vector<std::vector<double>> outputs;  // one per written element
  double tol;
};
const std::vector<CutSampleResult>& CutSample_Results();

// The values a record of the cut drawing is compared by: line, arc, circle,
// text and dimension line their stored doubles; polyline, leader and spline
// their points; filled figure its first boundary segment's points and its
// hole count; contour per record x, y, angle and tangent length; clothoid
// the x of its start and end.
std::vector<double> CutSample_Values(const DrawDbDrawing& d, int32_t element);
