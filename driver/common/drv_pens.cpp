/*
 * Looks up the pens of the plot driver. Pen widths come by holder kind and code, or from a machine
 * pen block. Pen ranks are split into a group and a number within it. For a print condition, the
 * pen's colour and its output bit are read by rank.
 */
#include "driver/common/drv_pens.h"

#include <cstdio>

#include "drawlib/pen_attr.h"
#include "tools/machines/pen_tables.h"

double DraftRast_PenWidthPx(int holder_kind, int code) {
  double width = 0.0;
  // Holder kind 20 takes its width from the ISO text table; a failed lookup prints the code and
  // gives 0.
  if (holder_kind == 20) {
    char text[kVekPenTextSize];
    if (!VekDev_QueryPenThick_ISO_Text(code, &width, text)) {
      std::printf("VekDev_QueryPenThick_ISO size=%d\n", code);
      return 0.0;
    }
    return width;
  }
  VekPen_WidthMm(holder_kind, code, &width);
  return width;
}

double DraftRast_PenRowWidth(const VekPenAttrRow* row) {
  return row ? DraftRast_PenWidthPx(row->holder_kind, row->thickness) : 0.0;
}

double DraftRast_PenWidthMm(const VekPrnPenBlock* block, int n) {
  if (!block || n <= 0) return 0.0;
  VekPenAttrRow row;
  VekPen_MachinePenAttr(block, block->tail.pen_groups, n, &row);
  // Pen number 0 with holder kind -1 marks a missing pen, which gives width 0.
  if (row.pen_number == 0 && row.holder_kind == -1) return 0.0;
  double width = 0.0;
  VekPen_WidthMm(row.holder_kind, row.thickness, &width);
  return width;
}

int VekPrn_PenSplitGroupNo(int extended, int pen, int* group, int* number) {
  int g = 0, n = 0;
  // Extended numbering takes ranks 1..50 and plain numbering 1..10. Rank 23 gives group 2, number
  // 3, and rank 10 gives group 0, number 10. Out of range, both outputs are 0.
  const int top = extended ? 50 : 10;
  const int ok = pen >= 1 && pen <= top;
  if (ok) {
    g = (pen - 1) / 10;
    n = (pen - 1) % 10 + 1;
  }
  if (group) *group = g;
  if (number) *number = n;
  return ok;
}

int VekPrn_PenColorNo(const VekPrintCondition* sheet, int rank, int* colour) {
  if (colour) *colour = 0;
  if (!sheet) return 0;
  const int groups = sheet->block.tail.pen_groups;
  int g = 0, n = 0;
  if (!VekPrn_PenSplitGroupNo(groups != 0, rank, &g, &n)) return 0;
  VekPenAttrRow row;
  VekPen_MachinePenAttr(&sheet->block, groups, rank, &row);
  // Only the low 16 bits of the row's colour are returned.
  if (colour) *colour = static_cast<int>(row.colour & 0xFFFF);
  return 1;
}

int VekPrn_PenIsOutput(const VekPrintCondition* sheet, int rank) {
  if (!sheet) return 0;
  int g = 0, p = 0;
  if (!VekPrn_PenSplitGroupNo(sheet->block.tail.pen_groups != 0, rank, &g, &p)) return 0;
  // Group 0 uses pen_use_bits and group g the 2 bytes at 2*(g - 1) of group_pen_use_bits. Numbers
  // 1..10 index bits from bit 1 on, so number 10 is byte 1, bit 2.
  const uint8_t* bits = g == 0 ? sheet->pen_use_bits : sheet->group_pen_use_bits + 2 * (g - 1);
  return bits[p / 8] >> (p % 8) & 1;
}
