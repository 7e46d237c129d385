// Where the pieces of an element meet the region boundaries, and whether a
// point lies inside a region.
#pragma once

#include "drawlib/cutgeometry/cut_geometry.h"
#include "tools/cut/cut_params.h"
#include "tools/cut/cut_region.h"
#include "tools/cut/cut_work_store.h"

#include <vector>

// The 10-degree rise of the inside test's ray: L to the right, L sin 10 up.
constexpr double kCutRaySin = 0.17364817766693033;

// The far distance of the inside tests: 3 x max(50000, the larger side of
// the drawing's frame).
double CutGeom_FarDistance(double frame_side);

// What speeds up the crossings of one piece with many records, without
// changing them: a clothoid's walk taken once, the piece's box, and a
// circle record's polygon built once (sides of it outside the box are not
// crossed) with the boxes of its sides and of each block of
// kCutSideBlock sides (a large circle has thousands of sides, a piece
// meets few of them).
struct CutBox;
struct CutCrossAid {
  const CutClothoidWalk* walk = nullptr;
  const CutBox* piece_box = nullptr;
  const std::vector<MathPt>* polygon = nullptr;
  const std::vector<CutBox>* side_boxes = nullptr;
  const std::vector<CutBox>* block_boxes = nullptr;
};
constexpr int kCutSideBlock = 64;

// Adds the parameters along the current piece where it meets the record: a
// rectangle by its four edges (bottom, top, left, right), a polygon edge
// itself, a circle as a circle (its polygon for contour and clothoid pieces).
void CutGeom_Crossings(const CutCurve& curve, const CutRegion& record, CutParamList* params,
                       const CutCrossAid* aid = nullptr);

// The vertices of the polygon standing in for a circle record (Cut_CircleSides
// sides from angle 0 counter-clockwise, the first vertex again at the end).
void CutGeom_CirclePolygon(const CutRegion& circle, std::vector<MathPt>* out);
// The boxes of the polygon's sides (as the crossings widen them) and of
// each block of kCutSideBlock sides.
void CutGeom_PolygonSideBoxes(const std::vector<MathPt>& polygon, std::vector<CutBox>* sides,
                              std::vector<CutBox>* blocks);

// Whether the point lies inside the region of `group` (from 1): the ray from
// the point L to the right and L sin 10 degrees up crosses its boundary an
// odd number of times. A straight edge counts once when its ends lie on
// different sides of the ray's line (an end on the line counts as above it)
// and the crossing lies on the ray, so a ray through a vertex counts one of
// its two edges and a zero-length edge none; a circle counts the crossings
// of the ray with it.
bool CutGeom_RayInside(const MathPt& point, const CutWorkStore& store, int group, double far);

// A box around a record or a piece (min x, min y, max x, max y), widened by
// 1e-6 mm plus 1e-9 of its size; false when it has none to give (a
// clothoid), and then nothing is skipped.
struct CutBox {
  double x1, y1, x2, y2;
};
bool CutGeom_RecordBox(const CutRegion& record, CutBox* box);
bool CutGeom_CurveBox(const CutCurve& curve, CutBox* box);
inline bool CutGeom_BoxesMeet(const CutBox& a, const CutBox& b) {
  return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}
