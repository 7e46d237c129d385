// The end of a cut: each marked element clipped to the regions and what
// lies inside written into the cut drawing.
#pragma once

#include <cstdint>

#include "toolframe/dbcal.h"
#include "tools/cut/cut_clip_plan.h"
#include "tools/cut/cut_work_store.h"

// Clips the monitor drawing's element against every region of the store
// and appends what lies inside to the result drawing: whole elements with
// their data (in pieces of at most 100 bytes), extended values and, for
// painted circles, polylines and filled figures, their fill outlines; parts
// with the source's header and extended values. Kinds without geometry and
// unusable geometry write nothing and leave a trace line; so do outlines of
// the store's regions. The caller holds a session on both drawings. The
// number of elements written, or -1 when writing failed.
int CutClip_Element(CutWorkStore* store, DBCB* monitor, int32_t element, DBCB* result, double far,
                    CutClipWork* work);
