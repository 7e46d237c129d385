// The print sheets of tests and demonstrations: the version-300 defaults of
// a drawing sheet for a machine, the drawing placed automatically on the
// machine's paper, then named fields.
#pragma once

#include <string>

#include "toolframe/printsheet/print_condition.h"

// The defaults for machine mid and the drawing (its frame sizes the
// placement): 1, or 0 with the reason in *error.
int VekPrnSheet_Defaults(long mid, const char* drawing, VekPrintCondition* sheet, std::string* error);
// Sets one "field=value" (copies, items, mode, double, binding, rip, edge,
// book=COUNT/INDEX, stamp=ROW/COLUMN, start, pens, title, material, clip).
// 1, or 0 with the reason in *error for an unknown field or a bad value.
int VekPrnSheet_SetField(VekPrintCondition* sheet, const char* assignment, std::string* error);
// Places the drawing again after the fields (binding margins move it).
int VekPrnSheet_Place(VekPrintCondition* sheet, std::string* error);
