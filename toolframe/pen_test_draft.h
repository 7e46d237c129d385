// The pen test of a sheet: a drawing that lists the sheet's pens with a
// sample line each, and the print sheet that plots it at actual size.
#pragma once

#include "base/devdef/device_def.h"
#include "toolframe/printsheet/print_condition.h"

// The path of the sheet's drawing in a sheet record (81 bytes from 0).
constexpr int kPenTestPathField = 81;

// Pen mode of the test's rows: 4 for the machine models 61, 62, 81 and 82
// (holder column), 2 for devices that take pens from tables (device class
// 2), else 3. The column header of a mode.
int VekDb_PenTestMode(const VekDeviceDef* device);
const char* VekDb_PenTestHeader(int mode);

// Writes the pen-test drawing of `sheet` (a new drawing, replacing one of
// that name) beside the sheet's drawing, with `extension` in place of the
// drawing's, and copies its path into out_path (260 bytes). Rows: the
// column header at y = 81, then one text row per pen whose pen-use bit is
// set (pens 1..10) in steps of 8 downwards, each with a sample line in that
// pen; pattern 2 adds the row's order number after the line. Header item A
// "ＫＯＲベースＸ"; the extents of the elements are header rectangles A and
// B. 1, or 0 when the name cannot be made or the drawing cannot be written.
int VekDb_PenTestDraft(const char* extension, const void* sheet_record, const VekDeviceDef* device,
                       const VekPrintCondition* sheet, char* out_path, int pattern);

// Turns `sheet` into the print condition of the pen test (actual size,
// identity transform, pens 1..10 mapped to themselves, nothing by layer)
// and copies the print-sheet path (the sheet's drawing with `extension`)
// into out_path (260 bytes). The sheet is not written. 1, or 0 when the
// name cannot be made.
int VekPrn_PenTestPrintSheet(const char* extension, const void* sheet_record, const VekDeviceDef* device,
                             VekPrintCondition* sheet, char* out_path);
