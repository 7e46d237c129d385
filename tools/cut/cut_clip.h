// The end of a cut: each marked element clipped to the regions and what
// lies inside written into the cut drawing.
#pragma once

#include <cstdint>
#include <vector>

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

// The element's header, with its extra word after it, read as the clip
// reads it (the monitor left at the element's data); false when it cannot be.
bool CutClip_ReadHead(DBCB* monitor, int32_t element, uint8_t head[kCutHeadBytes]);

// The data of the element whose header was just read; false when it cannot
// be read.
bool CutClip_ReadData(DBCB* monitor, std::vector<uint8_t>* data);

// Whose extended values a clip copies: every written element's, or only
// texts' and symbols' (kinds 7 and 8) for a result that is itself copied on
// with only theirs, where asking for the others' is a wasted request each.
enum CutClipExtValues { kCutClipExtAll, kCutClipExtTexts };

// CutClip_Element on an element already read: a caller that tests and
// clips each element on one read of it.
int CutClip_ElementRead(CutWorkStore* store, DBCB* monitor, int32_t element, const uint8_t head[kCutHeadBytes],
                        const std::vector<uint8_t>& data, DBCB* result, double far, CutClipWork* work,
                        CutClipExtValues ext = kCutClipExtAll);
