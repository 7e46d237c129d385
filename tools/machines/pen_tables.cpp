/*
 * Helpers over a print condition's pen block: they split a VEK pen number into pen and group,
 * build a pen's attribute row, format width, lead hardness and stocker texts, and move pen-table
 * entries into the layer-and-pen table. VekPen_MachinePenAttr depends on VekPen_SplitNo, so any
 * number that SplitNo rejects yields the unset row. VekPen_CollectLayerPens edits the block in
 * place and clamps both stored counts to kVekPenTableMax before indexing.
 */
#include "tools/machines/pen_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/pen_attr.h"

// Numbers 1..10 are plain pens. With groups, 11..50 run ten per group: 23 gives pen (23-1)%10+1 =
// 3 and group (23-1)/10 = 2. Anything else, or 11..50 without groups, gives 0, 0.
void VekPen_SplitNo(int groups, int n, int* out_pen, int* out_group) {
  int pen = 0;
  int group = 0;
  if (n >= 1 && n <= 10) {
    pen = n;
  } else if (groups && n > 10 && n <= 50) {
    pen = (n - 1) % 10 + 1;
    group = (n - 1) / 10;
  }
  if (out_pen) *out_pen = pen;
  if (out_group) *out_group = group;
}

void VekPen_MachinePenAttr(const VekPrnPenBlock* block, int groups, int n, VekPenAttrRow* out_row) {
  if (!out_row) return;
  VekPenAttrRow row;
  std::memset(&row, 0xFF, sizeof row);  // every value -1 ...
  row.pen_number = 0;                   // ... but the pen number
  std::memset(row.reserved_28, 0, sizeof row.reserved_28);
  int pen = 0;
  int group = 0;
  VekPen_SplitNo(groups, n, &pen, &group);
  // pen is 1..10 here, so pen - 1 stays inside rows. In the else branch group is 1..4, so group -
  // 1 indexes the four-entry arrays at 0..3.
  if (block && pen > 0) {
    const VekPenAttrRow& own = block->body.pens.rows[pen - 1];
    if (group == 0) {
      row = own;
    } else {
      // A group pen takes pen 1's whole row, holder and pen number included. Only thickness and
      // colour are replaced, using the own row's values for that group.
      row = block->body.pens.rows[0];
      const int16_t thickness[4] = {own.group_thickness_1, own.group_thickness_2, own.group_thickness_3,
                                    own.group_thickness_4};
      const int16_t colour[4] = {own.group_colour_1, own.group_colour_2, own.group_colour_3,
                                 own.group_colour_4};
      row.thickness = thickness[group - 1];
      row.colour = colour[group - 1];
    }
  }
  *out_row = row;
}

void VekPen_WidthMm(int holder_kind, int code, double* out_width) {
  double width = 0.0;
  char text[kVekPenTextSize];
  // The query also fills text, which is discarded here; only the width is passed on.
  VekDev_QueryHolderWidth(holder_kind, code, &width, text);
  if (out_width) *out_width = width;
}

void VekPen_LeadHardnessName(int code, char* out) {
  static const char* const kNames[7] = {"４Ｈ", "２Ｈ", " Ｈ ", "ＨＢ", " Ｂ ", "２Ｂ", "４Ｂ"};
  if (!out) return;
  // The size 5 matches the buffer minimum the header gives, so snprintf keeps at most 4 bytes plus
  // the terminator.
  std::snprintf(out, 5, "%s", code >= 1 && code <= 7 ? kNames[code - 1] : "-");
}

void VekPen_NumberText(int numbered, int stocker, char* out) {
  if (!out) return;
  char text[8];
  // With numbered 1 the stocker is printed as a number. Otherwise stockers 1..8 become letters
  // from 'A', so 3 gives 'C', and anything else gives '-'. The final "%2s" right-aligns the text
  // to two places, so 3 becomes " 3".
  if (numbered == 1)
    std::snprintf(text, sizeof text, "%-hd", static_cast<short>(stocker));
  else if (stocker >= 1 && stocker <= 8)
    std::snprintf(text, sizeof text, "%c", 'A' + stocker - 1);
  else
    std::snprintf(text, sizeof text, "-");
  std::snprintf(out, 8, "%2s", text);
}

int VekSheet_HasAppPens(const VekPrintCondition* condition) {
  if (!condition) return 0;
  // Reads the raw byte at offset 367 rather than a named field, so condition must point to at
  // least 368 bytes.
  return reinterpret_cast<const unsigned char*>(condition)[367] & 1;
}

void VekPen_CollectLayerPens(VekPrnPenBlock* block) {
  if (!block) return;
  VekPrnBlockPens& pens = block->body.pens;
  // Both counts are bytes over 50-entry tables; larger counts from a damaged
  // sheet would run past the tables.
  const int pen_count = std::min<int>(pens.pen_table_count, kVekPenTableMax);
  int layer_count = std::min<int>(pens.layer_pen_count, kVekPenTableMax);
  int moved = 0;
  // The loop stops when every pen entry has moved or the layer table holds 50. For example, 8 pens
  // onto 45 layer entries moves 5 and leaves 3.
  while (moved < pen_count && layer_count < kVekPenTableMax) {
    const VekPenTableEntry entry = pens.pen_table[moved];
    VekLayerPenEntry& target = pens.layer_pens[layer_count];
    target.layer = 0;
    target.pen = entry.pen;
    target.vek_pen = entry.vek_pen;
    ++layer_count;
    ++moved;
  }
  const int left = pen_count - moved;
  // Entries without room stay, moved to the front, so nothing is lost.
  std::memmove(&pens.pen_table[0], &pens.pen_table[moved], sizeof(VekPenTableEntry) * left);
  // Zeroes the freed tail so that slots past the new count hold no stale entries.
  std::memset(&pens.pen_table[left], 0, sizeof(VekPenTableEntry) * (kVekPenTableMax - left));
  // left and layer_count are both at most 50, so the casts to uint8_t keep their values.
  pens.pen_table_count = static_cast<uint8_t>(left);
  pens.layer_pen_count = static_cast<uint8_t>(layer_count);
  if (left > 0)
    DbgPrt_Printf("VekPen_CollectLayerPens: layer-and-pen table full, %d pen entries kept\n", left);
}
