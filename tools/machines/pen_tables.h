// The VEK pen rows, pen table and layer-and-pen table of a print condition,
// reached through its pen block (VekPrnPenBlock, print condition 762).
#pragma once

#include "toolframe/printsheet/print_condition.h"

constexpr int kVekPenTableMax = 50;

// pen (1..10) and group (0..4) of VEK pen n; 0, 0 when n does not exist.
void VekPen_SplitNo(int groups, int n, int* out_pen, int* out_group);
// The row of VEK pen n: the unset row (pen 0, every other value -1) when n
// does not exist; for groups 1..4 pen 1's row with the pen's group
// thickness and colour.
void VekPen_MachinePenAttr(const VekPrnPenBlock* block, int groups, int n, VekPenAttrRow* out_row);
// Width of a thickness code: mm, dots for kinds 16, 17 and 19 (multiply by
// the dot pitch), 0.0 for kinds without a table.
void VekPen_WidthMm(int holder_kind, int code, double* out_width);
// Lead hardness name (out: at least 5 bytes); "-" for unknown codes.
void VekPen_LeadHardnessName(int code, char* out);
// Stocker number text in "%2s" (out: at least 8 bytes).
void VekPen_NumberText(int numbered, int stocker, char* out);
// Bit 0 of print-condition byte 367; 0 without a print condition.
int VekSheet_HasAppPens(const VekPrintCondition* condition);
// Moves the pen table's entries into the layer-and-pen table as
// {0, pen, VEK pen} while it has room; those left stay in the pen table
// (moved to its front). Both counts are taken as at most 50.
void VekPen_CollectLayerPens(VekPrnPenBlock* block);
