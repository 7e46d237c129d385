// Which VEK pens a result drawing uses, for the pen dialogs of cut and pick.
#pragma once

#include <cstdint>

#include "toolframe/dbcal.h"
#include "toolframe/printsheet/print_condition.h"

// Pen states of the manual pens 1..10.
constexpr uint8_t kPenNotSet = 0;
constexpr uint8_t kPenUsed = 1;
constexpr uint8_t kPenAvailable = 2;

// The VEK pen of an element's layer and pen: the sheet's layer-and-pen
// table when it has entries, else its pen table; the first entry whose
// layer and pen match (0 matches any) decides. At most the 50 entries the
// tables hold are read, whatever the count byte says. 0 when none matches.
int VekPrn_PenOfElement(int16_t layer, int16_t pen, const VekPrintCondition* sheet);

// Marks every available pen (state 2) that an element of the drawing uses
// as used (1), then sets the sheet's pen mask at 220 to exactly the used
// pens. A path that is no drawing file gives 0 before anything is opened
// (opening a missing path would create a drawing); 0 too when it cannot be
// opened. 1 otherwise.
int VekDb_MarkUsedPens(DBCB* dbcb, const char* path, VekPrintCondition* sheet, uint8_t states[10]);
