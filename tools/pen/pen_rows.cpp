/*
 * Keeps the 50 pen-group rows in a 1-based table and moves them to and from the sheet's fixed
 * pen-group array. Load fills rows 1 onward from the array; Store packs the set rows back in
 * order, so gaps left by Clear or InsertEmpty vanish. Set, Clear and InsertEmpty reject row
 * numbers outside 1..50.
 */
#include "tools/pen/pen_rows.h"

namespace {

bool InRange(int r) { return r >= 1 && r <= kVekPenRows; }

}  // namespace

void VekPenRows_Load(const VekPrnBlockPens& pens, VekPenRowTable* table) {
  *table = VekPenRowTable{};
  // A count above 50 loads 50 rows, e.g. 60 gives rows 1..50.
  const int count = pens.layer_pen_count > kVekPenRows ? kVekPenRows : pens.layer_pen_count;
  for (int i = 0; i < count; ++i) {
    const VekLayerPenEntry e = pens.layer_pens[i];
    table->row[i + 1] = VekPenRow{true, e.layer, e.pen, e.vek_pen};
  }
}

void VekPenRows_Store(const VekPenRowTable& table, VekPrnBlockPens* pens) {
  int n = 0;
  for (int r = 1; r <= kVekPenRows; ++r) {
    if (!table.row[r].set) continue;
    VekLayerPenEntry e{table.row[r].layer, table.row[r].pen, table.row[r].vek_pen};
    pens->layer_pens[n++] = e;
  }
  // Entries past the packed rows are zeroed so no old triple stays behind the count.
  for (int i = n; i < kVekPenRows; ++i) pens->layer_pens[i] = VekLayerPenEntry{0, 0, 0};
  pens->layer_pen_count = static_cast<uint8_t>(n);
}

bool VekPenRows_Set(VekPenRowTable* table, int r, const VekPenRow& value) {
  if (!InRange(r)) return false;
  table->row[r] = value;
  table->row[r].set = true;
  return true;
}

bool VekPenRows_Clear(VekPenRowTable* table, int r) {
  if (!InRange(r)) return false;
  table->row[r] = VekPenRow{};
  return true;
}

int VekPenRows_EmptyBelow(const VekPenRowTable& table, int r) {
  for (int i = (r < 0 ? 0 : r) + 1; i <= kVekPenRows; ++i)
    if (!table.row[i].set) return i;
  return 0;
}

bool VekPenRows_InsertEmpty(VekPenRowTable* table, int r) {
  if (!InRange(r)) return false;
  // An empty row r needs no shift: empty equals r and the loop runs zero times. E.g. rows 3..5
  // set, 6 empty, r 3: 5→6, 4→5, 3→4, row 3 cleared.
  int empty = table->row[r].set ? VekPenRows_EmptyBelow(*table, r) : r;
  if (empty == 0) return false;
  for (int i = empty; i > r; --i) table->row[i] = table->row[i - 1];
  table->row[r] = VekPenRow{};
  return true;
}

int VekPenRows_SetCount(const VekPenRowTable& table) {
  int n = 0;
  for (int r = 1; r <= kVekPenRows; ++r) n += table.row[r].set ? 1 : 0;
  return n;
}
