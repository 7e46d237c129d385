// The lines of dialog 12000's lists: layers (12003), pens (12006), VEK pens
// (12009) and the pen-group rows (12001), each with its item data.
#pragma once

#include <string>
#include <vector>

#include "toolframe/printsheet/sheet_record.h"
#include "tools/pen/pen_rows.h"
#include "tools/pen/pen_scan.h"

struct VekPenListEntry {
  std::string text;  // CP932
  long data = 0;
  bool operator==(const VekPenListEntry& o) const { return text == o.text && data == o.data; }
};
using VekPenList = std::vector<VekPenListEntry>;

// "全層" first; the drawing's defined layers with their text ("[未使用]"
// when no figure uses them); then the pen groups' layers not yet listed
// ("[未登録]").
VekPenList VekPen_LayerEntries(const VekPenScan& scan, const VekPrnBlockPens& groups);
// "全ペン" first; the pens of the drawing kind ("[未使用]" when no figure
// uses them); the drawing's other used pens; the pen groups' pens not yet
// listed ("[未使用]").
VekPenList VekPen_PenEntries(const VekPenScan& scan, int drawing_kind_id, const VekPrnBlockPens& groups);
// Entry 0 "描画しない", then VEK pens 1..VekPen_VekPenCount.
VekPenList VekPen_VekPenEntries(const VekSheetRecord& record, int mode);
// 50 with pen groups (record 2824) or in mode 7, else 10.
int VekPen_VekPenCount(const VekSheetRecord& record, int mode);
// Whether the record's device can draw VEK pen row `row`.
bool VekPen_RowSupported(const VekDeviceDef& device, const VekPenAttrRow& row);
// Row r's line; "*再設定*" when its VEK pen lies past the VEK pen list's
// `vek_entries` entries (entry 0 included).
VekPenListEntry VekPen_RowEntry(int r, const VekPenRow& row, int vek_entries);
