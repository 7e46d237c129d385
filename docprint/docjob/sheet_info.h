// Print conditions built into a drawing database: up to four, the most
// recently stored first, at most one per device class.
#pragma once

#include <functional>

#include "toolframe/printsheet/print_condition.h"

constexpr int kSheetInfoSlots = 4;

// Puts `fresh` into slot 1 of the stored set (slots[0..*count)): the
// condition of the same device class leaves (the slots before it move down
// one, the count stays); without one every slot moves down one, the fourth
// drops out and the count grows, at most 4.
void SheetInfo_Place(VekPrintCondition slots[kSheetInfoSlots], int* count, const VekPrintCondition& fresh,
                     const std::function<int(const VekPrintCondition&)>& device_class);

// Stores a condition into the drawing: opened through the sheet-information
// library when it claims the drawing, else through the drawing-database
// manager. Slot 1 is stored in the version-200 layout. 1 stored, 0 when the
// drawing could not be opened or a write failed.
int SheetInfo_Store(const char* drawing, const VekPrintCondition* condition);
// Reads up to n stored conditions (until one without a machine id), each
// with the drawing's extents and bound to its own machine. The number read.
int SheetInfo_ReadAll(const char* drawing, int n, VekPrintCondition* out);
// The first stored condition made for a raster device, its machine id
// replaced by 12001 when its device class is 8026. 1 when there is one.
int SheetInfo_FindRaster(const char* drawing, VekPrintCondition* out);
