// Papers of a print sheet: its size, the standard paper a size is or fits
// in, and the range of papers a machine's model takes. Sizes in mm.
#pragma once

#include "toolframe/printsheet/print_condition.h"

// Size of the sheet's paper: a custom paper's two floats, else the standard
// table's row (0 x 0 when the table has none).
void VekPrn_PaperSizeOfSheet(const VekPaperDesc* paper, double* out_width, double* out_height);

// The standard A or B paper (series 2 or 3, orientation, number 0..6) of
// exactly this size, else the smallest that holds it in the size's own
// orientation (1 when width <= height), else B0. Height comes first.
void VekPrn_PaperFromSize(double height, double width, int* out_series, int* out_orientation,
                          int* out_number);

// Limits a standard paper to the range of the machine's model (DMY_PEN.BIN);
// the orientation is kept. Series and number are changed in place.
void VekPrn_PaperRangeClamp(int machine_id, int* series, int orientation, int* number);

// The model's range as paper indexes (2 x number, + 1 for A: 0 B0, 1 A0 ...
// 13 A6): the largest paper first.
void VekPrn_ModelPaperRange(int model, int* out_first, int* out_last);
