// Version-300 defaults of a print sheet and the conversions between the
// version-300 layout (zero-terminated texts) and the older version-200
// layout (length-prefixed texts) that the YQ system reads.
#pragma once

#include "toolframe/printsheet/print_condition.h"

// The version-300 defaults for a sheet kind: version words 300 at 0, 512 and
// 762; 207..210 = 0; 211..215 = 1, 3, 3, 4, 1; 224, 225 = 1; 226..233 = 0;
// 234 = 0; 235 = -1; 277, 318, 359 = 0; 365..368 = 0. Then class 1 sets the
// output code to the kind, class 2 also sets byte 1053 to 1, kind 0 leaves
// the output code; all three return 1. Any other kind returns 0 (the fields
// above are still set). 0 for a null sheet.
int VekPrn_SheetDefaults(int kind, VekPrintCondition* sheet);

// Down-conversion to version 200. Nothing happens when the word at 0 or the
// word at 512 is already 200. Otherwise both words become 200 and the texts
// at 2 and 515 become length-prefixed; for output codes 1, 6 and 7 byte 514
// = 0 and the text at 764 is converted; for all other codes byte 514 = 1 and
// the texts at 764, 806, 894, 1008 and 1019. Byte 1788 is cleared. The
// machine id is not used.
void VekPrn_PrintSheetToVer200(int machine_id, VekPrintCondition* sheet);

// Upgrade to version 300 for machine `machine_id`:
// 1. output codes 1, 6, 7 with the second text-mode set starting with 0 get
//    the first set copied over it (every sheet, also one of version 300);
// 2. a sheet whose word at 0 is 300 stops here;
// 3. the version-300 defaults of its output code;
// 4. 514 = low byte of 785; 781 = 536 = machine id; 369 = 374 = 1;
// 5. the length-prefixed texts become zero-terminated (2 and 515; 764 for
//    codes 1, 6, 7, else 764, 806, 894, 1008, 1019);
// 6. the placement is committed; pen mode (1648) = 2;
// 7. pen rows 1..10 with a holder kind above 0: a pen number below 0
//    becomes 0, a holder pen number below 1 becomes 1 (not for output
//    class 2, whose block holds page texts where the rows would be);
// 8. remote flag (1788) = 0.
void VekPrn_PrintSheetToVer300(int machine_id, VekPrintCondition* sheet);
