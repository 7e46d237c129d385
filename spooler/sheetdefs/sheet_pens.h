// The pen-use bit sets of a print sheet, refreshed from its pen rows before
// a sheet goes to the plot driver or the device main program.
#pragma once

#include "toolframe/printsheet/print_condition.h"

// Sets (set != 0) or clears bit n: byte n / 8, bit n % 8 from the low end.
// 0, changing nothing, when n is below lowest or its byte beyond count.
int VekPrn_PenUseBitSet(int n, unsigned char* bytes, int count, int lowest, int set);

// Pens 1..10 (bits at 220) are in use when their row's group-0 value (+10)
// is at least 1; with the pen groups on (1666), group pen p of group g (bits
// at 383 + 2 (g - 1)) when the row's value at +10 + 2g is above 0.
void VekPrn_SetPenUseBits(VekPrintCondition* sheet);
