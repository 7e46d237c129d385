// Cuts a polyline into the dashes of a dash pattern and hands each dash, as a
// polyline of its own, to a callback (coordinates in device units).
#pragma once

#include "toolframe/geometry/plane.h"

// One pair of the pattern, repeated cyclically.
struct DashPair {
  double dash;
  double gap;
};

// Gets each dash: its points (valid only during the call) and their count.
using DashCallback = void (*)(const MathPt* points, int count, void* user);

constexpr int kDashErrNoPoints = -9776;   // no points, or fewer than 2
constexpr int kDashErrNoMemory = -9777;   // the dash's point list cannot grow

// Splits the polyline starting `phase` into the pattern (a negative phase
// counts back from the end of the pattern; any phase is taken modulo the
// pattern's period). Without a pattern, with k = 0, when the sum of the dashes
// or of the gaps is 1e-10 or less, or when a length is negative or not
// finite, the callback gets the whole polyline once. So it does (and the
// debug trace says why) when the pattern is too fine to show: more than four
// dashes per device unit of the polyline, or more than 2^22 dashes in all.
// Segments of zero length are skipped. Returns 0 or one of the codes above.
int Dash_Split(const MathPt* points, int n, const DashPair* pattern, int k, double phase,
               DashCallback callback, void* user);

// Dash_Split with the phase that centres the pattern on the polyline (both
// ends show the same part of a dash) when `centre` is nonzero, else phase 0.
int Dash_SplitCentred(const MathPt* points, int n, const DashPair* pattern, int k, int centre,
                      DashCallback callback, void* user);
