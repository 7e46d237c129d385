/*
 * Recomputes a sheet's pen-use bit sets from the pen rows stored at byte 787 of the sheet, 34
 * bytes per pen, using a general bit setter.
 */
#include "spooler/sheetdefs/sheet_pens.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int kPenRows = 787;
constexpr int kPenRowSize = 34;

int16_t RowValue(const VekPrintCondition* sheet, int pen, int offset) {
  int16_t v;
  // Pen p's row starts at 787 + 34 (p - 1). memcpy reads the 16-bit value without alignment.
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(sheet) + kPenRows + kPenRowSize * (pen - 1) + offset, 2);
  return v;
}

}  // namespace

int VekPrn_PenUseBitSet(int n, unsigned char* bytes, int count, int lowest, int set) {
  // Checking n < 0 as well keeps a negative lowest from indexing before the array.
  if (!bytes || n < lowest || n < 0 || n / 8 >= count) return 0;
  unsigned char bit = static_cast<unsigned char>(1u << (n % 8));
  if (set) bytes[n / 8] |= bit;
  else bytes[n / 8] &= static_cast<unsigned char>(~bit);
  return 1;
}

void VekPrn_SetPenUseBits(VekPrintCondition* sheet) {
  if (!sheet) return;
  // Every bit is written, either set or cleared, so bits left over from an earlier state
  // disappear.
  for (int p = 1; p <= 10; ++p) VekPrn_PenUseBitSet(p, sheet->pen_use_bits, 2, 1, RowValue(sheet, p, 10) >= 1);
  if (!sheet->block.tail.pen_groups) return;
  for (int g = 1; g <= 4; ++g)
    for (int p = 1; p <= 10; ++p)
      VekPrn_PenUseBitSet(p, sheet->group_pen_use_bits + 2 * (g - 1), 2, 1, RowValue(sheet, p, 10 + 2 * g) > 0);
}
