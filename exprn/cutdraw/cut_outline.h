// The figures that show a region's records in the monitor drawing, written
// as raw records on layer 32767: a circle (kind 4), a rectangle as a closed
// polyline (kind 6, from the lower-left corner counter-clockwise) and a
// polygon edge as a line (kind 2). A pick's click record (kind 5) shows
// nothing.
#pragma once

#include <cstdint>

#include "toolframe/dbcal.h"
#include "tools/cut/cut_region.h"

// The attribute numbers and the header word the figures carry.
struct CutOutlineAttrs {
  int16_t word512 = 0;
  int16_t line = 0;
  int16_t face = 0;
};

// Registers the line attribute (kind -1, six zeros) and the face attribute
// (-1, 0) in the monitor drawing and reads its header word at 512.
CutOutlineAttrs CutOutline_Prepare(DBCB* monitor);

// Appends the record's figure; its element number (the position at the
// end before it was stored), 0 for a record that shows nothing, -1 when it
// could not be written.
int32_t CutOutline_Write(DBCB* monitor, const CutRegion& record, const CutOutlineAttrs& attrs);
