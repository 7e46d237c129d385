/*
 * Reads and sets sheet-record fields for the paper settings tool and applies its placement rules
 * without any window. Bytes without named fields are reached by raw offset; the scale kind maps
 * the enlarging and shrinking pair to a combo choice and back. Applying a paper placement and the
 * double-sided shift both change offsets or margins first and then recompose the record's
 * transform through composeMatrix, so the matrix always follows the new values. The remaining
 * functions are machine and model checks.
 */
#include "tools/yoshi/yoshi_records.h"

#include <cmath>
#include <cstring>

#include "toolframe/geometry/mtx.h"
#include "toolframe/placement/layout.h"
#include "tools/machines/machine_ids.h"

namespace {

// The stored transform is read into an identity matrix and then composed with the offsets, angle
// and scales before being written back.
void composeMatrix(VekPrintCondition& p) {
  Mtx m;
  Mtx_Identity(&m);
  VekPrn_GetTransform(&p, m.m);
  Mtx_Compose(&m, p.x_offset, p.y_offset, p.angle, p.x_scale, p.y_scale);
  VekPrn_SetTransform(&p, m.m);
}

}  // namespace

// offset counts bytes from the start of the record.
uint8_t YoshiRec_Byte(const VekSheetRecord* record, int offset) {
  return reinterpret_cast<const uint8_t*>(record)[offset];
}

void YoshiRec_SetByte(VekSheetRecord* record, int offset, uint8_t value) {
  reinterpret_cast<uint8_t*>(record)[offset] = value;
}

int VekYoshi_SheetClass(const VekSheetRecord* record) { return VekPrn_OutputClass(VekSheet_Kind(record)); }

int VekYoshi_ScaleKind(const VekSheetRecord* record) {
  const int enlarge = record->print.enlarge, shrink = record->print.shrink;
  if (enlarge == 1 && shrink == 2) return 2;
  if (enlarge == 1 && shrink == 1) return 3;
  return 1;
}

// Kind 1 stores (2, 2), kind 2 (1, 2), kind 3 (1, 1); any other kind stores (1, 2), which reads
// back as 2.
void VekYoshi_SetScaleKind(VekSheetRecord* record, int kind) {
  record->print.enlarge = kind == 1 ? 2 : 1;
  record->print.shrink = kind == 3 ? 1 : 2;
}

void VekYoshiPaper_Apply(VekSheetRecord* record, bool drawing_exists) {
  VekPrintCondition& p = record->print;
  if (p.placement_state == kYoshiFixed) {
    p.margin_x = p.margin_y = 0.0;
    p.binding_margin_mm = 0;
  } else if (p.placement_state == kYoshiAutomatic && drawing_exists) {
    VekPrn_Layout(&p);
  }
  // Composed after the margins are zeroed or the layout is made, so the matrix uses the final
  // values.
  composeMatrix(p);
  p.placement_value = 1;
  YoshiRec_SetByte(record, kYoshiPlacedMark, 0);
  VekPrn_CommitPlacement(&p);
}

void VekYoshi_ApplyDuplex(VekSheetRecord* records, int count, int sheet_class, int side, int width) {
  for (int i = 0; i < count; ++i) {
    VekPrintCondition& p = records[i].print;
    p.double_sided = 1;
    p.binding_side = uint8_t(side);
    p.binding_margin_mm = uint16_t(width);
    if (sheet_class != 1) continue;
    // An automatic sheet keeps its laid-out offsets and gets no shift.
    if (p.placement_state == kYoshiAutomatic) {
      VekPrn_Layout(&p);
      continue;
    }
    // Odd pages (i even) bind on the left or the top, even pages on the
    // right or the bottom: the shift alternates.
    const double shift = (i % 2 == 0) ? width : -double(width);
    if (side == 1) {
      const double x = p.x_offset + shift;
      p.x_offset = x < 0 ? 0.0 : x;
    } else {
      const double y = p.y_offset - shift;
      p.y_offset = y < 0 ? 0.0 : y;
    }
    composeMatrix(p);
  }
}

bool VekYoshi_AsksAspect(const VekSheetRecord* records, int count) {
  // Only the first record's machine decides the model; with no records nothing is asked.
  if (count < 1 || VekDev_ModelCode(records[0].print.machine_id) != 8551) return false;
  for (int i = 0; i < count; ++i) {
    const double sx = records[i].print.x_scale, sy = records[i].print.y_scale;
    if (std::fabs(sx - sy) > 0.00001) return true;
  }
  return false;
}

bool VekYoshi_BackSideAllowed(int machine_id, int rip_output_form) {
  // These machine ids are allowed whatever their output form.
  if (machine_id == 8551 || machine_id == 8552 || (machine_id >= 8651 && machine_id <= 8654)) return true;
  return VekDev_IsRipMachine(machine_id) && rip_output_form != 2;
}

bool VekYoshi_ShowsOriginBox(int model_code) {
  return model_code == 8021 || model_code == 8025 || model_code == 8026 || model_code == 11001;
}
