// The line widths of a drawing whose colours and widths come from its data:
// entries 1 to 50 (used by a figure, defined but unused, undefined) with
// their width in mm; the width list, the rows and the coverage of vekpenwd.
#pragma once

#include <array>
#include <cstdint>

#include "maker/drawdb/dbcb.h"
#include "toolframe/printsheet/print_condition.h"
#include "tools/pen/pen_lists.h"
#include "tools/pen/pen_rows.h"

constexpr int kVekPenWdWidths = 50;

struct VekPenWdWidths {
  std::array<uint8_t, kVekPenWdWidths + 1> state{};  // kVekPenState*
  std::array<double, kVekPenWdWidths + 1> width{};
  bool any_defined = false;
  int max_defined = 0;
};

// Entries 1 to 9 defined (unused) with 0.13, 0.18, 0.25, 0.35, 0.5, 0.7,
// 1.0, 1.4 and 2.0 mm.
void VekPenWd_PresetWidths(VekPenWdWidths* table);
// The preset, then every figure's pen (on a layer above 0) marks its width
// number (1..50; others are ignored) used with the drawing's width.
// 0, or 2 when the drawing cannot be opened (the preset stays).
int VekPenWd_ScanWidths(const char* drawing, VekPenWdWidths* table);

// "全てのデータ" first; the entries from 1 up to the first undefined one;
// then the rows' width numbers up to the highest defined that have no entry.
VekPenList VekPenWd_WidthEntries(const VekPenWdWidths* table, const VekPrnBlockPens& groups);
// A row's line: "%2d --- (%2d)-(%2d) %s".
VekPenListEntry VekPenWd_RowEntry(int r, const VekPenRow& row, int vek_entries);
// A row covers width number w when its VEK pen is not -1 and its width
// number is w, or it is {0, 0, VEK pen above 0}.
bool VekPenWd_Covers(const VekLayerPenEntry* rows, int count, int w);

// Request 1432 on the drawing's DBCB: the pen's width and width number;
// the manager's result (0 failure).
int VekPenWd_PenWidthQuery(DBCB* dbcb, int16_t pen, double* width, int32_t* number);
