// Placement of a drawing on the paper: the scale selection and the
// automatic fit with margins, binding margin, roll paper and rotation. The
// result lands in the print sheet's working placement (offsets, angle,
// scales, transform at 605); the automatic placement also commits it.
#pragma once

#include "toolframe/printsheet/print_condition.h"

// Refusals of VekPrn_LayoutCalc. The sheet is left byte for byte as it was.
constexpr int kVekPrnLayoutNoSheet = -9970;
// The drawing's width or height is not finite or not above 0.00001.
constexpr int kVekPrnLayoutBadDrawing = -9971;
// The paper area (unknown paper, margins as wide as the paper...) leaves no
// usable width or height above 0.00001, or is not finite.
constexpr int kVekPrnLayoutBadArea = -9972;
// The computed placement is not finite.
constexpr int kVekPrnLayoutBadResult = -9973;

// No margin used without a printer: 15 mm on each side.
constexpr double kVekPrnDefaultMarginMm = 15.0;
// Width given to a roll paper shorter than the drawing.
constexpr double kVekPrnRollWidthMm = 1000000.0;

// The scale selection at 2007: -3 fit and -2 shrink only (automatic
// placement, state 2, with margins), -1 actual size and n > 0 n percent
// (state 1: offsets and angle 0, the transform composed, nothing
// committed); 0 and other values leave the placement. printer_name may be
// null or empty for "no printer". Returns 0, or kVekPrnLayoutNoSheet.
int VekPrn_ScaleSetup(VekPrintCondition* sheet, const char* printer_name);

// Places the drawing. When the output class of the code at 760 is not 1 it
// returns that class and changes nothing. Otherwise it runs the scale
// selection; a fixed scale ends there (returns 1, not committed). The
// automatic placement fits the drawing into the paper area (the full paper
// without use_printable_area; with it the printer's printable area, or the
// machine's without a printer), writes and commits the placement and returns
// 1. Degenerate drawings and areas are refused with the codes above.
int VekPrn_LayoutCalc(VekPrintCondition* sheet, int use_printable_area, const char* printer_name);

// VekPrn_LayoutCalc on the full paper without a printer.
int VekPrn_Layout(VekPrintCondition* sheet);
