// Placement of a finished print sheet, and how far the placed drawing
// reaches on the paper.
#pragma once

#include "toolframe/printsheet/print_condition.h"

// Placement within the printer's printable area; the placement library's
// answer.
int VekPrn_LayoutForPrinter(VekPrintCondition* sheet, const char* printer_name);
// Placement on the paper's full size without a printer.
int VekPrn_CalcLayoutPaper(VekPrintCondition* sheet);

// The largest x (y) of the drawing's extent rectangle (748 x 740 from the
// origin) mapped through the placement at 605.
double VekPrn_PlacedMaxX(const VekPrintCondition* sheet);
double VekPrn_PlacedMaxY(const VekPrintCondition* sheet);
