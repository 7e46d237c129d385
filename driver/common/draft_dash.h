// Cutting patterned lines into their visible pieces, in drawing units. The
// page script carries solid pieces only: the driver and the raster stage
// dash every line, arc and curve themselves.
//
// Pattern kinds: 1 dotted (on a, off b: the caller gives 0.5 mm of paper in
// drawing units), 2 dash and gap (a, b), 3 dash-dot (a, b, c, b), 4
// dash-dot-dot (a, b, c, b, c, b); any other kind is solid.
#pragma once

#include "toolframe/geometry/plane.h"

struct DraftSeg {
  MathPt p1, p2;
};

// A visible piece of a cut figure, handed on as it is found.
using DraftPieceFn = void (*)(const DraftSeg* piece, void* user);

// Continuous cutting (polylines, arcs, curves): the pattern runs on from
// one segment to the next.
struct DraftDash {
  struct Element {
    int on;
    double length;
  };
  Element elements[6] = {};
  int count = 0;    // 0: solid
  int current = 0;  // element under way
  double left = 0;  // what remains of it
};

// Loads the pattern, its first element whole; count 0 for a solid kind.
void DraftRast_DashSet(DraftDash* dash, int kind, double a, double b, double c);
// Shifts the pattern's start so it sits symmetrically on a figure of that
// length.
void DraftRast_DashPhase(DraftDash* dash, double length);
// Cuts one segment from the pattern's current position and hands on its
// "on" pieces; a solid pattern hands on the whole segment. Pieces and rests
// under 0.01 end the segment.
void DraftRast_DashLine(DraftDash* dash, const DraftSeg* segment, DraftPieceFn piece, void* user);

// Centred cutting of one segment (kinds 2, 3, 4): the gaps are placed so
// the segment starts and ends with equal partial dashes.
struct DraftDashIter {
  DraftSeg segment{};
  int kind = 0;
  double a = 0, b = 0, c = 0;
  double length = 0, cosine = 1, sine = 0;
  int has_gap = 0;
  double next_gap = 0;  // distance of the next gap's start
  int step = 0;         // which gap of the period comes next
  double rest_from = 0; // where the rest starts once no gap fits
};
void DraftRast_DashIterInit(DraftDashIter* it, const DraftSeg* segment, int kind, double a, double b, double c);
// 1 and the next gap; 0 when no further gap fits, with rest holding the
// segment from the last gap's end (the whole segment when none fitted).
int DraftRast_DashIterNext(DraftDashIter* it, DraftSeg* gap, DraftSeg* rest);
// The whole centred cut of a line: the stretches before each gap, then the
// rest through a fresh pattern (a dash of length a first). Kind 1 and solid
// kinds are cut continuously.
void DraftRast_DashSegment(const DraftSeg* segment, int kind, double a, double b, double c, DraftPieceFn piece,
                           void* user);

// Whole repeats of the pattern from a piece's start, one dash per call.
struct DraftDashRepeat {
  DraftSeg segment{};
  double cosine = 1, sine = 0;
  DraftDash pattern;
  int repeats = 0;     // whole periods in the piece
  int repeat = 0;      // under way
  int element = 0;     // next element of the period
  double position = 0; // distance walked
};
// Pitches p1, p2, p3 as a, b, c; the period p1 + p2 (2), p1 + 2 p2 + p3 (3),
// p1 + 3 p2 + 2 p3 (4); a remainder within 0.00001 of the period is one
// more repeat.
void DraftRast_DashRepeatInit(DraftDashRepeat* it, const DraftSeg* piece, int kind, double p1, double p2, double p3);
// 1 with the next dash and its pattern element (0 the dash, 1 and 2 the
// dots); 0 after the last one, with piece holding what is left after the
// last whole repeat (for other kinds the whole piece).
int DraftRast_DashRepeatNext(DraftDashRepeat* it, DraftSeg* piece, int* pattern);
