// Which elements a region takes, as the area search hands them over.
// Outlines of the store's regions (elements of the monitor drawing) are
// never taken.
#pragma once

#include <cstdint>

#include "toolframe/dbcal.h"
#include "tools/cut/cut_decompose.h"
#include "tools/cut/cut_region.h"
#include "tools/cut/cut_work_store.h"

// A rectangle or circle record: texts, circled texts and symbols are taken
// when their point lies inside (a rectangle with its edges, a circle without
// its line), leaders when one of their points does (a leader without a
// point list is taken); every other kind is taken as the search found it.
bool CutSel_BoxHit(const CutWorkStore& store, DBCB* monitor, int32_t element, const CutRegion& region);

// The same test on a header already read (the monitor positioned at its
// element): a caller that reads each element once for the test and the
// clip. A leader's point list is read from the monitor, which is left at
// the element with its data unread, as it was.
bool CutSel_BoxHitHead(DBCB* monitor, const uint8_t head[kCutHeadBytes], const CutRegion& region);

// The newest region (a polygon): taken when a piece of the element meets
// one of its edges or, meeting none, its last piece lies inside; a leader
// with a point list when one of its points lies inside. Painted circles,
// group and registered figures, splines, filled figures and collinear arcs
// are never taken.
bool CutSel_PolygonHit(const CutWorkStore& store, DBCB* monitor, int32_t element, double far);

// The polygon test with its choices: how the element is taken apart, and
// which piece (the first, else the last) and parameter along it give the
// point of the ray test when no piece meets an edge. The cut takes the last
// piece at 5 %, the pick the first at half way.
bool CutSel_PolygonTest(const CutWorkStore& store, DBCB* monitor, int32_t element, double far,
                        const CutKindTable& table, bool first_piece, double t);
