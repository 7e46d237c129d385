// The Move dialog 170 of the reservation list: its template (registered in
// the running program on first use) and its lines.
#pragma once

#include <cstddef>

constexpr int kVekMoveDialog = 170;
constexpr int kVekMoveSource = 171;       // every job, multiple selection
constexpr int kVekMoveDestination = 172;  // where to put them

void VekMove_RegisterTemplate();
// The line of the job at position: "%3d %-20.20s%s  %s" (number from 1,
// sheet name, move state text, display text); the name is cut on a
// character boundary and padded to 20 bytes.
void VekMove_Line(int position, char* out, size_t out_size);
