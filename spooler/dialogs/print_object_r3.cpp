/*
 * Forwards each spooler call to the print-object library unchanged, except two that do work first.
 * Writing an input into a print sheet derives the paper from the document size, and the engine
 * defaults pass through a cleared local buffer.
 */
#include "spooler/dialogs/print_object_r3.h"

#include <cstring>

#include "spooler/printobj/print_object.h"
#include "spooler/sheetdefs/sheet_paper.h"
#include "toolframe/printsheet/print_condition.h"

// The memcpy below copies a whole library block into the struct; this keeps the two sizes equal.
static_assert(sizeof(VekPrnEngineBlock) == kVekEngineBlockSize);

int VekPrn_R3PshRep(int part, int sheet_kind, int value, int zero, VekPrintCondition* sheet) {
  return VekR3Ctl_PshRep(part, sheet_kind, value, zero, sheet);
}

int VekPrn_R3GetInput(int object_id, int machine_id, VekStdInput* out) {
  return VekR3Ctl_Object_GetStanderdInput(object_id, machine_id, out);
}

int VekPrn_R3SetInput(int object_id, const VekStdInput* in) {
  return VekR3Ctl_Object_SetStanderdInput(object_id, in);
}

int VekPrn_R3InputOfSheet(const VekPrintCondition* sheet, VekStdInput* out) {
  return VekR3Ctl_Object_GetPshtoStanderdInput(sheet, out);
}

int VekPrn_R3InputToSheet(const VekStdInput* in, const double* document_size, VekPrintCondition* sheet) {
  int series = 0;
  int orientation = 0;
  int number = 0;
  // Without a sheet, or with a zero or negative dimension, series, orientation and number stay 0.
  if (sheet && document_size && document_size[0] > 0.0 && document_size[1] > 0.0) {
    // The paper calls take the height first.
    VekPrn_PaperFromSize(document_size[1], document_size[0], &series, &orientation, &number);
    // The clamp reads the sheet's machine id, which is why a null sheet skips both calls. For
    // example, a 420 x 297 document passes 297, then 420.
    VekPrn_PaperRangeClamp(sheet->machine_id, &series, orientation, &number);
  }
  return VekR3Ctl_Object_SetStanderdInputtoPsh(in, series, orientation, number, sheet);
}

int VekPrn_R3InputToSheetOfObj(int object_id, int machine_id, int series, int orientation, int number,
                               VekPrintCondition* sheet) {
  return VekR3Ctl_Object_SetStanderdInputtoPsh_ofObjID(object_id, machine_id, series, orientation, number, sheet);
}

int VekPrn_R3EngineDefaults(int object_id, int machine_id, int raster_kind, VekPrnEngineBlock* out) {
  // A null out returns 0 without calling the library.
  if (!out) return 0;
  unsigned char block[kVekEngineBlockSize] = {};
  const int result = VekR3Ctl_Object_GetEngineDefault(object_id, machine_id, raster_kind, block);
  // The buffer is copied whatever result the library gives.
  std::memcpy(out, block, sizeof *out);
  return result;
}

int VekPrn_R3ObjectOfSheet(const VekPrintCondition* sheet, const VekSheetRecord* record) {
  return VekR3Ctl_GetObjectSheet(sheet, record);
}
