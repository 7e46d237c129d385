// The PaperSet of the current sheet over its record: read, composed, written
// and committed, shown in dialog 20000.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "toolframe/dlg_show.h"
#include "toolframe/geometry/angles.h"
#include "toolframe/printsheet/print_condition.h"
#include "tools/pset/pset.h"

// Stores the record in the set, then reads the set's values from it; returns -1 for a null set,
// otherwise PaperSet_ReadRecord's result.
int PaperSet_FromRecord(PaperSet* set, VekSheetRecord* record) {
  if (!set) return -1;
  set->record = record;
  return PaperSet_ReadRecord(set);
}

// Writes the set into its record and commits the placement; returns -1 without a set or a record,
// 0 otherwise.
int PaperSet_ToRecord(PaperSet* set) {
  if (!set || !set->record) return -1;
  PaperSet_WriteRecord(set);
  VekPrn_CommitPlacement(&set->record->print);
  return 0;
}

// Rebuilds the matrix from origin, angle and the two scales alone, so a sheared matrix is replaced
// by an orthogonal one; the caller must skip this when PaperSet_KeepsMatrix holds.
int PaperSet_Compose(PaperSet* set) {
  if (!set) return -1;
  return Mtx_Compose(&set->matrix, set->origin_x, set->origin_y, set->angle, set->scale_x, set->scale_y);
}

// True only for a record placed by calibration; false for a null record.
bool PaperSet_KeepsMatrix(const VekSheetRecord* record) {
  return record && record->print.placement_kind == kPSetMethodCalib;
}

// Shows nothing without a record. The angle is held in radians and shown in degrees; face 2 checks
// the back button, and any other value checks the front.
void PaperSet_Show(HWND dialog, const PaperSet* set) {
  if (!set || !set->record) return;
  DlgShow_FitResult(dialog, 0, 0, 0, 0, 0, kPSetIdMethod, &set->record->print);
  // The widths the fields are rewritten with after typing: origin 3
  // decimals, angle and scales 5.
  DlgShow_Double3(dialog, kPSetIdOriginX, set->origin_x);
  DlgShow_Double3(dialog, kPSetIdOriginY, set->origin_y);
  char text[64];
  std::snprintf(text, sizeof text, "%.5f", Math_RadToDeg(set->angle));
  SetDlgItemTextA(dialog, kPSetIdAngle, text);
  std::snprintf(text, sizeof text, "%.5f", set->scale_x);
  SetDlgItemTextA(dialog, kPSetIdScaleX, text);
  std::snprintf(text, sizeof text, "%.5f", set->scale_y);
  SetDlgItemTextA(dialog, kPSetIdScaleY, text);
  CheckRadioButton(dialog, kPSetIdFront, kPSetIdBack, set->face == 2 ? kPSetIdBack : kPSetIdFront);
}
