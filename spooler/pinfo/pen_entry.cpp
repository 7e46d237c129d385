#include "spooler/pinfo/pen_entry.h"

#include <cstring>

#include "tools/machines/machine_ids.h"
#include "tools/machines/pen_tables.h"

namespace {

constexpr int kDotHolder = 16;
constexpr int kIsoHolder = 20;

int IsoThicknessOfDots(int code) {
  switch (code) {
    case 1: return 17;
    case 3: return 18;
    case 5: return 1;
    default: return 2;
  }
}

}  // namespace

void VekPrn_SetPenEntry(VekPrnPenBlock* block, int groups, int n, const VekPenAttrRow* source) {
  if (!block || !source || n <= 0) return;
  int pen = 0;
  int group = 0;
  VekPen_SplitNo(groups, n, &pen, &group);
  if (pen == 0) return;
  VekPenAttrRow& row = block->body.pens.rows[pen - 1];
  if (group > 0) {
    // The colour's low half: a group keeps 16 bits of colour per pen.
    int16_t colour = 0;
    std::memcpy(&colour, reinterpret_cast<const uint8_t*>(source) + offsetof(VekPenAttrRow, colour), 2);
    VekPenRow_SetGroupThickness(&row, group, source->thickness);
    VekPenRow_SetGroupColour(&row, group, colour);
    block->tail.pen_groups = 1;
  } else if (!groups) {
    row = *source;
  } else {
    row.pen_number = source->pen_number;
    row.holder_kind = source->holder_kind;
    row.thickness = source->thickness;
    row.colour = source->colour;
    row.holder_pen = source->holder_pen;
  }
}

void VekPrn_PenConv8026(VekPrintCondition* sheet, int output_code) {
  if (!sheet) return;
  if (VekDev_ModelCode(sheet->machine_id) != kVekPenModel8026) return;
  const int code = output_code != 0 ? output_code : sheet->output_code;
  if (VekPrn_OutputClass(code) != 1) return;
  const int groups = sheet->block.tail.pen_groups != 0 ? 1 : 0;
  // The rows are read as they were before the conversion: the group pens
  // 11..50 share pen 1's holder, and once pen 1 has moved to the ISO holder
  // their dot thickness codes would otherwise stay unmapped and be read as
  // ISO codes.
  const VekPrnPenBlock before = sheet->block;
  for (int n = 1; n <= (groups ? 50 : 10); ++n) {
    VekPenAttrRow row;
    VekPen_MachinePenAttr(&before, groups, n, &row);
    if (row.holder_kind != kDotHolder) continue;
    row.holder_kind = kIsoHolder;
    row.thickness = static_cast<int16_t>(IsoThicknessOfDots(row.thickness));
    VekPrn_SetPenEntry(&sheet->block, groups, n, &row);
  }
}
