// Print sheets filled with a machine's defaults, and made for a drawing file
// that comes without a sheet of its own.
#pragma once

#include "toolframe/printsheet/print_condition.h"

// The machine's defaults for a sheet kind: the machine id, its standard
// input (object 1 for drawings and the other kinds of output class 1, else
// 7), one copy of every print item placed automatically, for class 1 also
// the drawing kind id and the machine's pens; then the version-300 defaults,
// the output code, and the paper limited to the machine's model. 1.
int VekPrn_QuzDefReadByKind(int machine_id, int sheet_kind, int drawing_kind_id, VekPrintCondition* sheet);
// The same for drawings (sheet kind 1).
int VekPrn_QuzDefRead(int machine_id, int drawing_kind_id, VekPrintCondition* sheet);
// The same with drawing kind id 0; `ignored` is not used.
int VekPrn_QuzDefReadKind(int machine_id, int ignored, int sheet_kind, VekPrintCondition* sheet);

// The print sheet of a drawing file: the machine's defaults for its drawing
// kind (9 when the kind table does not know the header's kind text), or the
// print conditions the drawing stores for the machine's series (with the
// machine's defaults laid over them when its [DEF] HardInner is 1); then the
// drawing flag, extents and size in KB from the header and the file, the
// file's base name at 2 and 515 (cut to the fields), version word 200 at
// 512, laid out on the paper's full size, automatic pens filled in.
// 0 made; 1 when the file holds no whole 2048-byte header (sheet unchanged).
int VekPrn_MakeForDrawing(int machine_id, const char* drawing_path, VekPrintCondition* sheet);

// Automatic pens: when the pen mode (1648) is 1, the pen block (762, 1024
// bytes) becomes that of the machine's defaults for the sheet's drawing kind
// and the pen mode 2. The sheet's source kind (1667) stays: it tells what
// the sheet is, not how it is drawn.
void VekPrn_Def_AutoPen(VekPrintCondition* sheet);
