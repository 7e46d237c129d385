// Arcs and curves cut into straight pieces for the page script and the
// raster stage.
#pragma once

#include "driver/common/draft_dash.h"

constexpr int kDraftErrSegmentStep = -9698;
constexpr int kDraftErrArcStep = -9495;
constexpr int kDraftErrArcSweep = -9497;

// Length of the arc through three points: radius times sweep (0..2 pi); the
// chord from start to end when they are collinear.
double DraftRast_ArcLength(const MathPt* start, const MathPt* middle, const MathPt* end);
// Chords of the arc in the direction of its three points, each about step
// long, the last ending exactly at the end point; collinear points give one
// chord. 0; -9495 for a step of 0.00001 or less, -9497 when the radius makes
// the angle step 0 or the arc would take more than ten million chords.
int DraftRast_ArcDash(const MathPt* start, const MathPt* middle, const MathPt* end, double step, DraftPieceFn piece,
                      void* user);
// A segment cut into pieces of step length (the last one shorter). 0, or
// -9698 for a step of 0.00001 or less (or one giving over ten million pieces).
int DraftRast_SegmentSteps(const DraftSeg* segment, double step, DraftPieceFn piece, void* user);
// The Hermite cubic between two points with tangent angles and lengths, cut
// into n = trunc(3 max(|x span|, |y span|)) pieces (at least 1); a piece that
// moves under 0.001 in both directions is joined to the next one.
void DraftRast_HermitePieces(const MathPt* start, double start_angle, const MathPt* end, double end_angle,
                             double start_length, double end_length, DraftPieceFn piece, void* user);
