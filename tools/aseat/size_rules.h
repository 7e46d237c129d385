// The rules a part size of the automatic division tool obeys before it is
// drawn: the size check of a candidate typed, chosen or clicked, and the
// limits that applying a size keeps. Pure: the dialog shows the messages.
#pragma once

#include <cstdint>

enum ADivSizeResult : int {
  kADivSizeOk = 0,        // within the paper
  kADivSizeCut = 1,       // cut to the maximum, go on with the cut size
  kADivSizeTooMany = 2,   // more than 25 parts (or none)
  kADivSizeTooSmall = 3,  // not above 0.00001
};

// The candidate x, y on a placed drawing of width x height, in this order:
// too small (3); nx x ny not above 0 or above 25 (2); each value above its
// maximum cut to it (1, x and y changed); else 0. Results 2 and 3 leave x
// and y as they were. *message gets the box text, or null for 0.
int VekADiv_CheckSize(double width, double height, double max_x, double max_y, double* x, double* y,
                      const char** message);

enum ADivApplyResult : int {
  kADivApplyOk = 0,
  kADivApplyPerDirection = 1,  // more than 10 columns or rows
  kADivApplyTotal = 2,         // more than 25 parts
};

// Whether a size of nx x ny parts may be drawn; *message as above.
int VekADiv_ApplyLimits(int64_t nx, int64_t ny, const char** message);
