// The part size that one sheet of a paper holds on a machine: the automatic
// division's initial and largest part.
#pragma once

#include "toolframe/printsheet/print_condition.h"

// The paper's size (mm) cut to the machine's drawable area side by side:
// the long side is the smaller of both long sides, the short side the
// smaller of both short sides, in the paper's orientation (width >= height
// puts the long side along x). A paper without a size gives 0 x 0; a
// machine without a definition (or without an area) the paper's size.
void VekDraw_DiviOffsetGet(int machine_id, const VekPaperDesc* paper, double* out_width, double* out_height);
