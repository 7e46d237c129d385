/*
 * Maps an element's layer and pen to a VEK pen through the print sheet's two tables. It uses that
 * mapping to walk every element header of a result drawing and mark which manual pens 1..10 it
 * uses, then stores them as a bit mask in the sheet.
 */
#include "tools/dbops/pen_scan.h"

#include <algorithm>
#include <cstring>

#include "drawlib/drawing_file_check.h"

namespace {

constexpr int kTableEntries = 50;

}  // namespace

int VekPrn_PenOfElement(int16_t layer, int16_t pen, const VekPrintCondition* sheet) {
  const VekPrnBlockPens& pens = sheet->block.body.pens;
  // A layer-and-pen table with any entries decides alone: a miss there gives 0 without looking at
  // the pen table.
  if (pens.layer_pen_count != 0) {
    const int count = std::min<int>(pens.layer_pen_count, kTableEntries);
    for (int i = 0; i < count; ++i) {
      const VekLayerPenEntry e = pens.layer_pens[i];
      // Entry order decides: with {3,4,7} before {3,0,8}, layer 3 pen 4 gives 7, while pen 5 falls
      // through to 8.
      if ((e.layer == layer || e.layer == 0) && (e.pen == pen || e.pen == 0)) return e.vek_pen;
    }
    return 0;
  }
  const int count = std::min<int>(pens.pen_table_count, kTableEntries);
  for (int i = 0; i < count; ++i) {
    const VekPenTableEntry e = pens.pen_table[i];
    if (e.pen == pen || e.pen == 0) return e.vek_pen;
  }
  return 0;
}

int VekDb_MarkUsedPens(DBCB* dbcb, const char* path, VekPrintCondition* sheet, uint8_t states[10]) {
  if (!dbcb || !path || !VekDb_IsDrawingFile(path, 0)) return 0;
  if (DB_OPEN(dbcb, path) != 0) return 0;
  if (DB_REWIND(dbcb) == 0) {
    for (;;) {
      int32_t element = 0;
      if (DB_EOF(dbcb, &element)) break;
      uint8_t head[kDbHeadSize];
      if (DB_HEAD(dbcb, head, nullptr) != 0) break;
      int16_t kind, layer, pen;
      std::memcpy(&kind, head, 2);
      std::memcpy(&layer, head + 2, 2);
      std::memcpy(&pen, head + 6, 2);
      // A negative kind counts as its positive, so only the magnitude is compared below.
      kind = static_cast<int16_t>(kind < 0 ? -kind : kind);
      if (kind != 0 && kind != 13 && kind != 14 && layer > 0 && pen > 0) {
        const int vek = VekPrn_PenOfElement(layer, pen, sheet);
        // Only a pen still available is promoted; a pen whose state is not set (0) stays 0 even
        // when elements use it.
        if (vek >= 1 && vek <= 10 && states[vek - 1] == kPenAvailable) states[vek - 1] = kPenUsed;
      }
      if (DB_NEXT(dbcb) != 0) break;
    }
  }
  // Closed however the walk ended, including a failed rewind or header read.
  DB_CLOSE(dbcb);
  uint16_t mask = 0;
  for (int n = 1; n <= 10; ++n)
    if (states[n - 1] == kPenUsed) mask = static_cast<uint16_t>(mask | (1u << n));
  std::memcpy(sheet->pen_use_bits, &mask, 2);
  return 1;
}
