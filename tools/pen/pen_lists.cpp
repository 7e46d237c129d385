/*
 * Builds the text entries of dialog 12000's lists: layers, pens, VEK pens and rows. Each list
 * starts with an entry for 0, and each entry pairs its text with its number. Layers and pens come
 * first from the scan or the drawing kind and then from the pen groups, with a std::set keeping
 * every number once. A VEK pen's text depends on the device class and kind, and a row the device
 * does not support shows only its number.
 */
#include "tools/pen/pen_lists.h"

#include <cstdarg>
#include <cstdio>
#include <set>

#include "drawlib/pen_attr.h"
#include "maker/drawimage/drawimage.h"
#include "tools/machines/pen_tables.h"
#include "tools/pen/pen_job.h"

namespace {

// Text longer than 159 bytes is cut by vsnprintf.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char text[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// The groups hold at most 50 rows, so a larger stored count is read as 50.
int GroupCount(const VekPrnBlockPens& groups) { return groups.layer_pen_count > 50 ? 50 : groups.layer_pen_count; }

// The code of the smallest non-zero width the device supports for the
// holder kind; 0 when it supports none of 1..18.
int SmallestSupportedThickness(const VekDeviceDef& device, int kind) {
  int best = 0;
  double best_width = 0;
  for (int code = 1; code <= 18; ++code) {
    if (!VekDev_ThickSupported(&device, kind, code)) continue;
    double width = 0;
    VekPen_WidthMm(kind, code, &width);
    // The choice goes by width in millimetres, not by code number, and a code without a positive
    // width is skipped.
    if (width > 0 && (best == 0 || width < best_width)) best = code, best_width = width;
  }
  return best;
}

bool AnyThickness(const VekDeviceDef& device, int kind) {
  for (int code = 1; code <= 18; ++code)
    if (VekDev_ThickSupported(&device, kind, code)) return true;
  return false;
}

}  // namespace

VekPenList VekPen_LayerEntries(const VekPenScan& scan, const VekPrnBlockPens& groups) {
  VekPenList list{{Format("%3d (全層)", 0), 0}};
  std::set<int> listed;
  for (int layer = 1; layer <= scan.max_layer; ++layer) {
    // Undefined layers are left out, and unused ones are listed with [未使用].
    if (scan.layer_state[layer] == kVekPenStateUndefined) continue;
    const char* unused = scan.layer_state[layer] == kVekPenStateUnused ? "[未使用]" : "";
    list.push_back({Format("%3d (%-16s) %s", layer, scan.layer_name[layer].data(), unused), layer});
    listed.insert(layer);
  }
  for (int i = 0; i < GroupCount(groups); ++i) {
    const int layer = groups.layer_pens[i].layer;
    // Group layers above 0 that the scan did not list are added as [未登録]. A false second member
    // from insert means the layer is already listed.
    if (layer <= 0 || !listed.insert(layer).second) continue;
    list.push_back({Format("%3d (%-16s) [未登録]", layer, ""), layer});
  }
  return list;
}

VekPenList VekPen_PenEntries(const VekPenScan& scan, int kind_id, const VekPrnBlockPens& groups) {
  VekPenList list{{Format("%4d (全ペン)", 0), 0}};
  std::set<int> listed;
  char name[17];
  const int kind_pens = VekIMG_ZmnID_GetDrawMaxCount(kind_id);
  for (int i = 1; i <= kind_pens; ++i) {
    int32_t pen = 0;
    name[0] = 0;
    // The drawing kind's pens come first. A failed lookup or a repeated pen number is skipped, and
    // a pen the scan does not show as used gets [未使用].
    if (!VekIMG_ZmnID_GetDrawPenNoName(kind_id, i, &pen, name) || !listed.insert(pen).second) continue;
    list.push_back({Format("%4d (%-16s) %s", pen, name, VekPen_PenUsed(scan, pen) ? "" : "[未使用]"), pen});
  }
  // Only after a scan that found a positive smallest pen. Every used pen from min_pen to max_pen
  // that is not listed yet is added.
  if (scan.has_drawing && scan.min_pen > 0)
    for (int pen = scan.min_pen; pen <= scan.max_pen; ++pen) {
      if (scan.pen_state[pen] != kVekPenStateUsed || !listed.insert(pen).second) continue;
      VekIMG_ZmnID_GetDrawPenName(kind_id, pen, name);
      list.push_back({Format("%4d (%-16s)", pen, name), pen});
    }
  for (int i = 0; i < GroupCount(groups); ++i) {
    const int pen = groups.layer_pens[i].pen;
    if (pen <= 0 || !listed.insert(pen).second) continue;
    VekIMG_ZmnID_GetDrawPenName(kind_id, pen, name);
    list.push_back({Format("%4d (%-16s) [未使用]", pen, name), pen});
  }
  return list;
}

int VekPen_VekPenCount(const VekSheetRecord& record, int mode) {
  // 50 VEK pens in mode 7 or when the block's pen_groups is nonzero, else 10.
  return mode == kVekPenModeNoDrawing || record.print.block.tail.pen_groups ? 50 : 10;
}

bool VekPen_RowSupported(const VekDeviceDef& device, const VekPenAttrRow& row) {
  const int kind = row.holder_kind;
  // In class 1, a valid pen number is enough when the device uses pen numbers; otherwise both the
  // holder and its pen must be supported. In class 2 the colour must be supported, and the
  // thickness must be a supported code in 1..18 unless the kind has no supported thickness at all.
  // Any other class supports nothing.
  switch (device.common.device_class) {
    case 1:
      if (VekDev_UsesPenNo(&device) && VekDev_PenNoValid(&device, row.pen_number)) return true;
      return VekDev_HolderSupported(&device, kind) && VekDev_PenNoInRange(&device, row.holder_pen);
    case 2: {
      if (!VekDev_ColorSupported(&device, kind, row.colour)) return false;
      const bool thickness_ok = VekDev_ThickSupported(&device, kind, row.thickness) && row.thickness >= 1 &&
                                row.thickness <= 18;
      return thickness_ok || !AnyThickness(device, kind);
    }
    default:
      return false;
  }
}

VekPenList VekPen_VekPenEntries(const VekSheetRecord& record, int mode) {
  VekPenList list{{Format("%2d --- (描画しない)", 0), 0}};
  const int count = VekPen_VekPenCount(record, mode);
  const VekDeviceDef& device = record.device;
  for (int n = 1; n <= count; ++n) {
    VekPenAttrRow row;
    VekPen_MachinePenAttr(&record.print.block, record.print.block.tail.pen_groups, n, &row);
    if (mode == kVekPenModeNoDrawing || !VekPen_RowSupported(device, row)) {
      list.push_back({Format("%2d ---", n), n});
      continue;
    }
    int thickness = row.thickness;
    // An unsupported thickness is shown as the supported code with the smallest width, or as code
    // 0 when there is none.
    if (!VekDev_ThickSupported(&device, row.holder_kind, thickness))
      thickness = SmallestSupportedThickness(device, row.holder_kind);
    char thick[kVekPenTextSize], colour[kVekPenTextSize], holder[kVekPenTextSize], stocker[8], lead[8] = "  ";
    VekDev_QueryThickText(row.holder_kind, thickness, thick);
    // Only the low 16 bits of the colour are used to look up its name.
    VekDev_QueryColorName(row.colour & 0xFFFF, colour);
    const int kind = VekDev_DeviceKind(&device);
    // Device kind 2 shows thickness and colour only, and kinds outside 1..5 show only the number.
    // The other kinds add the holder and stocker number, plus the lead hardness for holder kinds 9
    // and 12 (two spaces otherwise).
    if (kind == 2) {
      list.push_back({Format("%2d --- (%-5s)(%-4s)", n, thick, colour), n});
      continue;
    }
    if (kind < 1 || kind > 5) {
      list.push_back({Format("%2d ---", n), n});
      continue;
    }
    VekDev_QueryHolderName(row.holder_kind, holder);
    VekPen_NumberText(device.pen.numbered_stockers, row.holder_pen, stocker);
    if (row.holder_kind == 9 || row.holder_kind == 12) VekPen_LeadHardnessName(row.group_colour_4, lead);
    list.push_back({Format("%2d --- (%-12s)(ｽﾄｯｶ%2s)(%-4s)(%-4s)(%2s)", n, holder, stocker, thick, lead, colour), n});
  }
  return list;
}

VekPenListEntry VekPen_RowEntry(int r, const VekPenRow& row, int vek_entries) {
  // An unset row shows its number with value 0. A set row has value 1 and is marked *再設定* when its
  // VEK pen is beyond the entry count, for example VEK pen 12 with 10 entries.
  if (!row.set) return {Format("%2d", r), 0};
  return {Format("%2d --- (%3d)(%4d)-(%2d) %s", r, row.layer, row.pen, row.vek_pen,
                 row.vek_pen > vek_entries ? "*再設定*" : ""),
          1};
}
