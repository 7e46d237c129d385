// The placement a placement dialog shows as text, and the sheet record's
// placement fields it is read from and written to.
#pragma once

#include <cstdint>

#include "platform/user/user_types.h"
#include "toolframe/geometry/mtx.h"
#include "toolframe/printsheet/sheet_record.h"

struct PaperSet {
  VekSheetRecord* record;  // the sheet it belongs to
  double origin_x;         // device mm
  double origin_y;
  double scale_x;
  double scale_y;
  double angle;            // radians
  Mtx matrix;              // drawing to device
  int16_t face;            // 1 front, 2 back
  int32_t flag;            // the dialogs' own use
};

// Origin, scales, angle, face and matrix from the record (record 1720..1763).
// 0; -1 without a PaperSet or record.
int PaperSet_ReadRecord(PaperSet* set);
// The placement into the record: 1720, 1728, 1736, 1744, 1752, face at
// 1762, matrix at 1763, and 1760 = 2 when the placement method (1355) is 6,
// else 1. Not committed: the caller commits (VekPrn_CommitPlacement).
int PaperSet_WriteRecord(const PaperSet* set);
// Takes the dialog's fields (an id 0 is skipped; the angle in degrees; the
// face 1 when the front radio is checked, else 2) and rebuilds the matrix
// when both scales are above 0, else keeps it (with a trace line).
void VekPrn_PaperSet_CalcMatTemp(HWND dialog, PaperSet* set, int id_x, int id_y, int id_angle, int id_scale_x,
                                 int id_scale_y, int id_front);
