// Standard input to print sheet and back. Only the fields the record's model
// has are written; a print sheet read back gives what a store wrote.
#include <cstring>

#include "spooler/printobj/print_object.h"
#include "toolframe/printsheet/print_condition.h"

namespace {

// Raw byte access at a print-sheet offset, for the fields that have no member. The writable
// overload returns a pointer into the sheet and the const one returns the byte's value.
uint8_t* Byte(VekPrintCondition* sheet, int offset) { return reinterpret_cast<uint8_t*>(sheet) + offset; }
uint8_t Byte(const VekPrintCondition* sheet, int offset) {
  return reinterpret_cast<const uint8_t*>(sheet)[offset];
}

// RIP-engine machines: their raster output goes through the engine.
bool IsRipMachine(int mid) { return mid == 8651 || mid == 8653 || (mid >= 8655 && mid <= 8667); }

// A field counts as present only when the record's own model places it. For a model outside every
// group nothing is present, so the setters below leave the sheet untouched.
bool Has(const VekStdInput* in, VekStdField field) {
  return VekStdInput_Offset(VekStdInput_Model(in), field, nullptr) >= 0;
}

bool IsStandardSeries(int series) { return series == kVekPaperKindA || series == kVekPaperKindB; }

// The stored series decides, in this order. Absent or 1 leaves the paper alone. A or B uses the
// stored orientation and number. 99 with extents gives a custom paper. Anything else falls back to
// the given paper.
void StorePaper(const VekStdInput* in, int series, int orientation, int number, VekPrintCondition* sheet) {
  if (!Has(in, kStdSeries)) return;
  int own = VekStdInput_Get(in, kStdSeries);
  if (own == 1) return;  // the printer property decides
  if (IsStandardSeries(own)) {
    VekPaper_SetSeries(&sheet->paper, own, VekStdInput_Get(in, kStdOrientation), VekStdInput_Get(in, kStdNumber));
    return;
  }
  // Both extents must be positive. An empty drawing falls through to the given paper: own 99,
  // extents 0, given 2, 2, 3 yields A paper, orientation 2, number 3.
  const double width = sheet->extent_x, height = sheet->extent_y;
  if (own == 99 && width > 0 && height > 0) {
    VekPaper_SetCustom(&sheet->paper, static_cast<float>(width), static_cast<float>(height));
    return;
  }
  // Reached for 99 without extents and for any stored series other than 1, 2, 3 or 99. A given
  // series outside A and B leaves the paper as it was.
  if (IsStandardSeries(series)) VekPaper_SetSeries(&sheet->paper, series, orientation, number);
}

}  // namespace

// Each field is copied only when the record's model has it, so fields of other models keep the
// sheet's old bytes. The casts cut values to the width of the sheet member.
int VekR3Ctl_Object_SetStanderdInputtoPsh(const VekStdInput* in, int series, int orientation, int number,
                                          VekPrintCondition* sheet) {
  if (!in || !sheet) return 0;
  StorePaper(in, series, orientation, number, sheet);
  if (Has(in, kStdFeed)) sheet->paper.feed_kind = static_cast<int16_t>(VekStdInput_Get(in, kStdFeed));
  if (Has(in, kStdScale)) sheet->scale_selection = static_cast<int16_t>(VekStdInput_Get(in, kStdScale));
  if (Has(in, kStdColour)) sheet->colour_mode = static_cast<uint8_t>(VekStdInput_Get(in, kStdColour));
  if (Has(in, kStdMaterial)) sheet->material_number = static_cast<uint8_t>(VekStdInput_Get(in, kStdMaterial));
  // RIP colour and RIP dither go to the sheet's dither pattern and dither mode. The read-back
  // below takes them from the same two members, which keeps the round trip exact.
  if (Has(in, kStdRipColour)) sheet->dither_pattern = static_cast<uint8_t>(VekStdInput_Get(in, kStdRipColour));
  if (Has(in, kStdRipDither)) sheet->dither_mode = static_cast<uint8_t>(VekStdInput_Get(in, kStdRipDither));
  if (Has(in, kStdRipSharpness)) {
    sheet->image_sharpness = static_cast<uint8_t>(VekStdInput_Get(in, kStdRipSharpness));
  }
  if (Has(in, kStdTransparency)) {
    sheet->see_through_range = static_cast<uint16_t>(VekStdInput_Get(in, kStdTransparency));
  }
  if (Has(in, kStdQuality)) *Byte(sheet, kVekPshQuality) = static_cast<uint8_t>(VekStdInput_Get(in, kStdQuality));
  if (Has(in, kStdFitFrame)) *Byte(sheet, kVekPshFitFrame) = static_cast<uint8_t>(VekStdInput_Get(in, kStdFitFrame));
  if (Has(in, kStdBackLayer)) *Byte(sheet, kVekPshBackLayer) = static_cast<uint8_t>(VekStdInput_Get(in, kStdBackLayer));
  // Image level and level-or-edge share byte 446. The field table gives no model both, so at most
  // one of the two writes happens.
  if (Has(in, kStdImageLevel)) {
    *Byte(sheet, kVekPshLevelOrEdge) = static_cast<uint8_t>(VekStdInput_Get(in, kStdImageLevel));
  }
  if (Has(in, kStdLevelOrEdge)) {
    *Byte(sheet, kVekPshLevelOrEdge) = static_cast<uint8_t>(VekStdInput_Get(in, kStdLevelOrEdge));
  }
  // Only raster kind 1 on a RIP machine id sets the RIP output byte; every other case leaves it as
  // it was rather than clearing it. The check is on the machine id, so a model-8551 machine with
  // id 851 does not qualify.
  if (Has(in, kStdRasterKind)) {
    int raster = VekStdInput_Get(in, kStdRasterKind);
    *Byte(sheet, kVekPshRasterKind) = static_cast<uint8_t>(raster);
    if (raster == 1 && IsRipMachine(VekStdInput_MachineId(in))) sheet->rip_output = 1;
  }
  return 1;
}

// Fails only on a null sheet or on ids the store rejects. A store that cannot be located still
// yields the model defaults.
int VekR3Ctl_Object_SetStanderdInputtoPsh_ofObjID(int object_id, int machine_id, int series, int orientation,
                                                  int number, VekPrintCondition* sheet) {
  if (!sheet) return 0;
  VekStdInput in;
  if (!VekR3Ctl_Object_GetStanderdInput(object_id, machine_id, &in)) return 0;
  // The given paper replaces the record's only when both are A or B: a stored A number 0 with a
  // given 3, 1, 5 becomes B5. A stored 1 or 99 keeps its own rule, with the given paper serving
  // only as StorePaper's fallback.
  if (IsStandardSeries(VekStdInput_Get(&in, kStdSeries)) && IsStandardSeries(series)) {
    VekStdInput_Set(&in, kStdSeries, series);
    VekStdInput_Set(&in, kStdOrientation, orientation);
    VekStdInput_Set(&in, kStdNumber, number);
  }
  return VekR3Ctl_Object_SetStanderdInputtoPsh(&in, series, orientation, number, sheet);
}

// The record is cleared before the null-sheet check, so a null sheet still leaves out zeroed.
int VekR3Ctl_Object_GetPshtoStanderdInput(const VekPrintCondition* sheet, VekStdInput* out) {
  if (!out) return 0;
  VekStdInput_Init(out, 0, 0, 0);
  if (!sheet) return 0;
  const int machine_id = sheet->machine_id;
  // The model comes from the machine id and the object from the sheet alone. Each Set below does
  // nothing for a field the model lacks.
  VekStdInput_Init(out, machine_id, VekR3Ctl_MachineModel(machine_id), VekR3Ctl_GetObjectSheet(sheet, nullptr));
  const int kind = sheet->paper.paper_kind;
  // A custom paper reads back as 99, and any paper kind other than custom, A or B reads back as 1.
  // A stored 99 therefore survives the round trip only when the sheet received a custom paper.
  if (kind == kVekPaperKindCustom) {
    VekStdInput_Set(out, kStdSeries, 99);
  } else if (IsStandardSeries(kind)) {
    VekStdInput_Set(out, kStdSeries, kind);
    VekStdInput_Set(out, kStdOrientation, sheet->paper.size.series.orientation);
    VekStdInput_Set(out, kStdNumber, sheet->paper.size.series.number);
  } else {
    VekStdInput_Set(out, kStdSeries, 1);
  }
  VekStdInput_Set(out, kStdFeed, sheet->paper.feed_kind);
  VekStdInput_Set(out, kStdScale, sheet->scale_selection);
  VekStdInput_Set(out, kStdColour, sheet->colour_mode);
  VekStdInput_Set(out, kStdMaterial, sheet->material_number);
  VekStdInput_Set(out, kStdRipColour, sheet->dither_pattern);
  VekStdInput_Set(out, kStdRipDither, sheet->dither_mode);
  VekStdInput_Set(out, kStdRipSharpness, sheet->image_sharpness);
  VekStdInput_Set(out, kStdTransparency, sheet->see_through_range);
  VekStdInput_Set(out, kStdQuality, Byte(sheet, kVekPshQuality));
  VekStdInput_Set(out, kStdFitFrame, Byte(sheet, kVekPshFitFrame));
  VekStdInput_Set(out, kStdBackLayer, Byte(sheet, kVekPshBackLayer));
  // Both fields read byte 446; only the one the model has takes the value.
  VekStdInput_Set(out, kStdImageLevel, Byte(sheet, kVekPshLevelOrEdge));
  VekStdInput_Set(out, kStdLevelOrEdge, Byte(sheet, kVekPshLevelOrEdge));
  VekStdInput_Set(out, kStdRasterKind, Byte(sheet, kVekPshRasterKind));
  return 1;
}
