// Pens of the plot driver and the raster stage: widths of holder kinds and
// thickness codes, colour numbers and output bits of ranked VEK pens.
#pragma once

#include "toolframe/printsheet/print_condition.h"

// Width in mm of a thickness code: the ISO table for holder kind 20 (an
// unknown code says so on the standard output and gives 0), the pen tables
// for every other kind (dots for 16, 17 and 19).
double DraftRast_PenWidthPx(int holder_kind, int code);
// The width of a pen row (holder kind +2, thickness +4).
double DraftRast_PenRowWidth(const VekPenAttrRow* row);
// The width in mm of VEK pen n of the pen block (pen groups as its byte
// 1666 says); 0 for pen 0 or a pen that does not exist.
double DraftRast_PenWidthMm(const VekPrnPenBlock* block, int n);

// Group and number of a pen: in the extended scheme pens 1..50 as group
// (n - 1) / 10 and number (n - 1) % 10 + 1, in the plain scheme pens 1..10
// in group 0. 1, or 0 (outputs 0) for a pen outside the scheme.
int VekPrn_PenSplitGroupNo(int extended, int pen, int* group, int* number);
// The colour code (1..15 for pallet colours) of the rank's machine pen row.
// 1, or 0 with 0 for a rank the sheet does not have.
int VekPrn_PenColorNo(const VekPrintCondition* sheet, int rank, int* colour);
// 1 when the rank's pen-use bit is set: bit p of the 2 bytes at 220 for
// group 0, of the 2 bytes at 383 + 2 (g - 1) for group g.
int VekPrn_PenIsOutput(const VekPrintCondition* sheet, int rank);
