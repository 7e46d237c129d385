// The machine-frame drawing of a placement tool with the paper outline and
// the sheet frame drawn into it, for the monitor when the figure is off.
#pragma once

#include "toolframe/printsheet/print_condition.h"

// Opens the drawing, draws the outline of the print condition's paper
// (identity) and the sheet frame of width x height through its placement
// matrix (result-sheet frame 0, current, with its name text), and closes
// it. 1, or 0 with a trace line when the drawing cannot be opened.
int MachineFrameDraftEdit(const char* drawing_path, double width, double height, const VekPrintCondition* sheet);
