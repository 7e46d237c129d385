/*
 * Holds the batch placement rules apart from the dialog: the paper list, the pen-mode check, the
 * entries built from the records, angle normalisation, the write-back and the metafile check.
 * Entries are built in record order by walking VekSheet_Next, and Apply walks the same way, so
 * entry n always pairs with record n. The paper and a few flags are read and written as raw bytes
 * at fixed offsets, and the static_asserts tie those offsets to the named fields.
 */
#include "tools/batch/batch_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawlib/images/paste_list.h"
#include "drawlib/meta_files.h"
#include "maker/devinfo/devinfo.h"
#include "platform/user/msgbox.h"
#include "toolframe/geometry/plane.h"
#include "toolframe/msg_box.h"
#include "toolframe/placement/layout.h"
#include "toolframe/printsheet/sheet_links.h"

namespace {

// Compilation fails unless the 20 raw paper bytes start exactly at the paper field and end exactly
// where sheet_sub_kind starts.
static_assert(offsetof(VekSheetRecord, print) + offsetof(VekPrintCondition, paper) == kBatchPaperOffset);
static_assert(offsetof(VekSheetRecord, print) + offsetof(VekPrintCondition, sheet_sub_kind) ==
              kBatchPaperOffset + kBatchPaperBytes);

// Reads one raw byte at an offset from the start of the record.
uint8_t Byte(const VekSheetRecord* r, size_t at) { return reinterpret_cast<const uint8_t*>(r)[at]; }

}  // namespace

std::vector<BatchPaperChoice> VekBatch_PaperChoices(bool printer_driver) {
  static const char* const a[] = {"Ａ０", "Ａ１", "Ａ２", "Ａ３", "Ａ４", "Ａ５", "Ａ６"};
  static const char* const b[] = {"Ｂ０", "Ｂ１", "Ｂ２", "Ｂ３", "Ｂ４", "Ｂ５", "Ｂ６"};
  std::vector<BatchPaperChoice> out;
  // Gives fourteen A and B series items, with data kind*65536 plus the size number 0..6, followed
  // by the free size item.
  for (int n = 0; n <= 6; ++n) out.push_back({a[n], kVekPaperKindA * 0x10000 + n});
  for (int n = 0; n <= 6; ++n) out.push_back({b[n], kVekPaperKindB * 0x10000 + n});
  out.push_back({printer_driver ? "ﾌﾟﾘﾝﾀの設定" : "任意", kBatchFreePaper});
  return out;
}

int VekBatch_CheckPenMode(VekSheetRecord* block, int count) {
  // An empty block passes the check.
  if (!block || count < 1) return 1;
  const uint8_t first = Byte(block, kBatchPenModeOffset);
  int seen = 0;
  // Returns 0 at the first record whose byte differs from the first record's, after showing the
  // warning box.
  for (const VekSheetRecord* r = block; r && seen < count; r = VekSheet_Next(r), ++seen) {
    if (Byte(r, kBatchPenModeOffset) == first) continue;
    Msg_BoxF(0, MB_OK | MB_ICONEXCLAMATION, "一括配置", "%s",
             "ﾍﾟﾝｸﾞﾙｰﾌﾟ設定で｢データ内の色・線幅を使用する｣とそれ以外の設定が混在しています。\n"
             "混在したデータを一括配置することはできません。\nどちらかの設定に統一して下さい。");
    return 0;
  }
  return 1;
}

bool VekBatch_IsDrawing(const VekSheetRecord* record) { return record && VekSheet_Kind(record) == kVekSheetDrawing; }

void VekBatch_ComposeEntry(BatchEntry* e) {
  Mtx_Compose(&e->matrix, e->origin_x, e->origin_y, Math_DegToRad2Pi(e->angle), e->scale_x, e->scale_y);
}

std::vector<BatchEntry> VekBatch_MakeEntries(VekSheetRecord* first, int count) {
  std::vector<BatchEntry> entries;
  int seen = 0;
  // Non-drawing records still get a default entry, so the entries stay aligned by index.
  for (VekSheetRecord* r = first; r && seen < count; r = VekSheet_Next(r), ++seen) {
    BatchEntry e;
    if (VekBatch_IsDrawing(r)) {
      VekPrn_Layout(&r->print);
      Mtx m;
      // The record's transform is rewritten only when Mtx_Compose returns 0. It is then read back
      // into the entry either way.
      if (Mtx_Compose(&m, r->print.x_offset, r->print.y_offset, r->print.angle, r->print.x_scale,
                      r->print.y_scale) == 0)
        VekPrn_SetTransform(&r->print, m.m);
      e.drawing = true;
      e.record = r;
      VekSheet_SheetName(r, e.name, sizeof e.name);
      VekPrn_GetTransform(&r->print, e.matrix.m);
      e.origin_x = r->print.x_offset;
      e.origin_y = r->print.y_offset;
      // The record stores the angle in radians; the entry keeps it in degrees for the dialog.
      e.angle = Math_RadToDeg360(r->print.angle);
      e.scale_x = r->print.x_scale;
      e.scale_y = r->print.y_scale;
    }
    entries.push_back(e);
  }
  return entries;
}

double VekBatch_NormalizeAngle(double degrees) {
  if (!std::isfinite(degrees)) return 0.0;
  // Removes whole turns and then clamps. For example, 450 gives 90 and 360 gives 0; non-finite
  // input gives 0.
  const double turned = degrees - std::trunc(degrees / 360.0) * 360.0;
  return std::clamp(turned, 0.0, 360.0);
}

void VekBatch_Apply(VekSheetRecord* first, int count, const std::vector<BatchEntry>& entries) {
  if (!first) return;
  uint8_t paper[kBatchPaperBytes];
  // The paper is copied out before the loop, because the first record may itself be a drawing and
  // be overwritten inside the loop.
  std::memcpy(paper, reinterpret_cast<const uint8_t*>(first) + kBatchPaperOffset, sizeof paper);
  const int series = DevInf_GetSeleaseMID(VekSheet_MachineId(first));
  const bool cmyk = series == 8501 || series == 8503 || series == 8551 || series == 8552;
  int seen = 0;
  for (VekSheetRecord* r = first; r && seen < count; r = VekSheet_Next(r), ++seen) {
    // Records with no matching drawing entry are skipped untouched.
    if (seen >= static_cast<int>(entries.size()) || !entries[seen].drawing) continue;
    const BatchEntry& e = entries[seen];
    auto* bytes = reinterpret_cast<uint8_t*>(r);
    if (cmyk) bytes[kBatchCmykOffset] = 1;
    std::memcpy(bytes + kBatchPaperOffset, paper, sizeof paper);
    r->print.scale_selection = 0;
    r->print.placement_state = 1;
    r->print.sheet_sub_kind = kBatchSubKind;
    r->print.x_offset = e.origin_x;
    r->print.y_offset = e.origin_y;
    r->print.angle = Math_DegToRad2Pi(e.angle);
    r->print.x_scale = e.scale_x;
    r->print.y_scale = e.scale_y;
    r->print.double_sided = 0;
    VekPrn_SetTransform(&r->print, e.matrix.m);
    VekPrn_CommitPlacement(&r->print);
  }
}

bool VekBatch_PastesMetafile(const char* drawing_path) {
  VekPasteList* list = VekDb_PasteList_Open(drawing_path);
  if (!list) return false;
  bool found = false;
  const int total = VekImg_PasteTotal(list);
  // Entries are numbered from 1 to total, and the search stops at the first metafile found.
  // Entries that cannot be read are skipped.
  for (int n = 1; n <= total && !found; ++n) {
    PasteRecord record{};
    if (!VekDb_PasteList_Get(list, &record, n)) continue;
    const std::string path(record.path, strnlen(record.path, sizeof record.path));
    // A zero result from Meta_Check counts as a metafile.
    found = Meta_Check(path.c_str()) == 0;
  }
  VekDb_PasteList_Free(list);
  return found;
}
