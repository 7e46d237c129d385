/*
 * Copies a sheet's placement between the record's print condition and a PaperSet, and rebuilds the
 * PaperSet's matrix from a placement dialog's fields. PaperSet_ReadRecord and PaperSet_WriteRecord
 * copy the same fields in opposite directions. VekPrn_PaperSet_CalcMatTemp changes only the
 * PaperSet, so nothing reaches the record until PaperSet_WriteRecord.
 */
#include "tools/frame/paper_set.h"

#include <cmath>
#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "toolframe/dlg_show.h"

namespace {

// The placement kind that makes PaperSet_WriteRecord store placement_value 2.
constexpr int16_t kPlacementCalibration = 6;

}  // namespace

int PaperSet_ReadRecord(PaperSet* set) {
  if (!set || !set->record) return -1;
  const VekPrintCondition& p = set->record->print;
  set->origin_x = p.x_offset;
  set->origin_y = p.y_offset;
  set->angle = p.angle;
  set->scale_x = p.x_scale;
  set->scale_y = p.y_scale;
  set->face = p.mirror;
  // The matrix is copied raw as sizeof(Mtx) bytes, so the record's transform must have the same
  // layout as Mtx.
  std::memcpy(&set->matrix, p.transform, sizeof set->matrix);
  return 0;
}

int PaperSet_WriteRecord(const PaperSet* set) {
  if (!set || !set->record) return -1;
  VekPrintCondition& p = set->record->print;
  p.x_offset = set->origin_x;
  p.y_offset = set->origin_y;
  p.angle = set->angle;
  p.x_scale = set->scale_x;
  p.y_scale = set->scale_y;
  // face is narrowed to one byte for the record; its values 1 and 2 fit.
  p.mirror = static_cast<uint8_t>(set->face);
  std::memcpy(p.transform, &set->matrix, sizeof set->matrix);
  // The placement method (record 1355) tells whether the sheet was
  // calibrated.
  p.placement_value = p.placement_kind == kPlacementCalibration ? 2 : 1;
  return 0;
}

void VekPrn_PaperSet_CalcMatTemp(HWND dialog, PaperSet* set, int id_x, int id_y, int id_angle, int id_scale_x,
                                 int id_scale_y, int id_front) {
  if (!set) {
    DbgPrt_Printf("VekPrn_PaperSet_CalcMatTemp pPaperSet==NULL\n");
    return;
  }
  if (id_x) set->origin_x = Dlg_GetItemDouble(dialog, id_x);
  if (id_y) set->origin_y = Dlg_GetItemDouble(dialog, id_y);
  // Degrees from the dialog become radians, for example 90 → 1.5708.
  if (id_angle) set->angle = Dlg_GetItemDouble(dialog, id_angle) * M_PI / 180.0;
  if (id_scale_x) set->scale_x = Dlg_GetItemDouble(dialog, id_scale_x);
  if (id_scale_y) set->scale_y = Dlg_GetItemDouble(dialog, id_scale_y);
  // Any state other than checked, including indeterminate, gives face 2.
  if (id_front) set->face = IsDlgButtonChecked(dialog, id_front) == BST_CHECKED ? 1 : 2;
  // With a zero or negative scale the old matrix is kept while the newly read fields stay in the
  // PaperSet, so the fields and the matrix can then disagree.
  if (set->scale_x > 0 && set->scale_y > 0)
    Mtx_Compose(&set->matrix, set->origin_x, set->origin_y, set->angle, set->scale_x, set->scale_y);
  else
    DbgPrt_Printf("VekPrn_PaperSet_CalcMatTemp Factor<=0\n");
}
