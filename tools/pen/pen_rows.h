// The pen-group rows of dialog 12000 as the operator edits them: 50 rows,
// each empty or a (layer, pen, VEK pen) triple, and what OK makes of them:
// the set rows in order, without gaps, with their number as the count.
#pragma once

#include <array>
#include <cstdint>

#include "toolframe/printsheet/print_condition.h"

constexpr int kVekPenRows = 50;

struct VekPenRow {
  bool set = false;
  int16_t layer = 0;  // vekpenwd: 0
  int16_t pen = 0;    // vekpenwd: the line-width number
  int16_t vek_pen = 0;
};

struct VekPenRowTable {
  std::array<VekPenRow, kVekPenRows + 1> row{};  // rows 1..50; [0] unused
};

// The table from the pen groups (count clamped to 50; rows past the
// count stay empty).
void VekPenRows_Load(const VekPrnBlockPens& pens, VekPenRowTable* table);
// OK: the set rows into the pen groups, in row order, as the count.
void VekPenRows_Store(const VekPenRowTable& table, VekPrnBlockPens* pens);

// Row numbers are 1..50: any other changes nothing and gives false.
bool VekPenRows_Set(VekPenRowTable* table, int r, const VekPenRow& value);
bool VekPenRows_Clear(VekPenRowTable* table, int r);
// The first empty row below r (r + 1 .. 50), 0 when there is none.
int VekPenRows_EmptyBelow(const VekPenRowTable& table, int r);
// Shifts rows r .. the first empty row at or below r down by one and leaves
// row r empty; false (nothing moved) when no empty row is left.
bool VekPenRows_InsertEmpty(VekPenRowTable* table, int r);
int VekPenRows_SetCount(const VekPenRowTable& table);
