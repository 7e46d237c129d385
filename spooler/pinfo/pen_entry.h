// Pen rows of a print sheet written one pen at a time, and the pen
// conversion that model 8026 needs for sheets made for other devices.
#pragma once

#include "toolframe/printsheet/print_condition.h"

// Writes VEK pen n from `source`. Without group mode only pens 1..10 exist
// and the whole row is copied; with it pens 11..50 (group 1..4 of pen
// (n - 1) mod 10 + 1) take only the source's thickness and the low half of
// its colour into that pen's group values and mark the block as using
// groups (1666), and pens 1..10 take the pen number, holder kind,
// thickness, colour and holder pen while their group values stay. A pen
// that does not exist changes nothing.
void VekPrn_SetPenEntry(VekPrnPenBlock* block, int groups, int n, const VekPenAttrRow* source);

constexpr int kVekPenModel8026 = 8026;

// For a sheet of a model-8026 machine (the model of the machine id at 536)
// whose output code (`output_code`, or the sheet's own at 760 when 0) is of
// output class 1: every pen held in a dot-width holder (kind 16) moves to
// the ISO holder (kind 20), its thickness code mapped 1 -> 17, 3 -> 18,
// 5 -> 1, any other -> 2. Pens 1..10, or 1..50 when the sheet uses groups.
void VekPrn_PenConv8026(VekPrintCondition* sheet, int output_code);
