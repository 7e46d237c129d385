/*
 * Builds and reads vekpenwd's width-number table. ScanWidths starts from nine preset widths, then
 * marks each width number found in the drawing as used, with its width, and raises max_defined.
 * WidthEntries turns the table and the sheet's rows into list lines, stopping at the first
 * undefined entry. RowEntry and Covers format and test the pen-group rows, and PenWidthQuery asks
 * the manager for a pen's width with a raw request 1432.
 */
#include "tools/penwd/penwd_widths.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "maker/drawdb/reader.h"
#include "toolframe/dbcal.h"
#include "tools/pen/pen_scan.h"

void VekPenWd_PresetWidths(VekPenWdWidths* t) {
  *t = VekPenWdWidths{};
  static const double kPreset[9] = {0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4, 2.0};
  // Index 0 stays undefined; entries 1 to 9 get the preset.
  for (int i = 1; i <= 9; ++i) {
    t->state[i] = kVekPenStateUnused;
    t->width[i] = kPreset[i - 1];
  }
  t->any_defined = true;
  t->max_defined = 9;
}

int VekPenWd_ScanWidths(const char* drawing, VekPenWdWidths* t) {
  VekPenWd_PresetWidths(t);
  auto dbcb = std::make_unique<DBCB>();
  // A null or unopenable drawing returns 2 with the preset already in place.
  if (!drawing || ODB_OPEN_LONG(dbcb.get(), drawing) != 0) return 2;
  ODB_HEAD(dbcb.get());
  int16_t head[4];
  while (ODB_RTN(dbcb.get(), nullptr) == 0) {
    // Only records whose 8-byte head is read in full and whose head[1] is above 0 are counted.
    if (ODB_GET(dbcb.get(), head, sizeof head) == static_cast<int>(sizeof head) && head[1] > 0) {
      const int16_t pen = VekPen_ReaderElementPen(dbcb.get(), head[0], head[3]);
      double width = 0;
      int32_t number = 0;
      ODB_Get_PenInfo_CL(dbcb.get(), pen, nullptr, nullptr, nullptr, &width, nullptr, &number);
      // Numbers outside 1 to 50, such as 60, are ignored; a used number above 9, such as 12,
      // raises max_defined.
      if (number >= 1 && number <= kVekPenWdWidths) {
        t->state[number] = kVekPenStateUsed;
        t->width[number] = width;
        if (number > t->max_defined) t->max_defined = number;
      }
    }
    ODB_SKP(dbcb.get());
  }
  ODB_CLOSE(dbcb.get());
  return 0;
}

VekPenList VekPenWd_WidthEntries(const VekPenWdWidths* t, const VekPrnBlockPens& groups) {
  char text[64];
  std::snprintf(text, sizeof text, "%4d (全てのデータ)", 0);
  VekPenList list{{text, 0}};
  if (!t) return list;
  // Stops at the first undefined entry, so with 1 to 9 and 12 defined, 12 is not listed.
  for (int w = 1; w <= kVekPenWdWidths && t->state[w] != kVekPenStateUndefined; ++w) {
    std::snprintf(text, sizeof text, "%4d (%.2lf) %s", w, t->width[w],
                  t->state[w] == kVekPenStateUnused ? "[未使用]" : "");
    list.push_back({text, w});
  }
  const int count = groups.layer_pen_count > 50 ? 50 : groups.layer_pen_count;
  for (int i = 0; i < count; ++i) {
    const int w = groups.layer_pens[i].pen;
    // Only undefined numbers up to max_defined get a placeholder line: with max_defined 12, 11 is
    // listed and 20 is not.
    if (w < 1 || w > t->max_defined || t->state[w] != kVekPenStateUndefined) continue;
    bool listed = false;
    for (const auto& e : list) listed = listed || e.data == w;
    if (listed) continue;
    std::snprintf(text, sizeof text, "%4d (    ) [未使用]", w);
    list.push_back({text, w});
  }
  return list;
}

VekPenListEntry VekPenWd_RowEntry(int r, const VekPenRow& row, int vek_entries) {
  char text[64];
  if (!row.set) {
    std::snprintf(text, sizeof text, "%2d", r);
    return {text, 0};
  }
  // The *再設定* mark appears when the row's VEK pen number is greater than the number of VEK pen
  // entries, for example 12 against 11.
  std::snprintf(text, sizeof text, "%2d --- (%2d)-(%2d) %s", r, row.pen, row.vek_pen,
                row.vek_pen > vek_entries ? "*再設定*" : "");
  return {text, 1};
}

bool VekPenWd_Covers(const VekLayerPenEntry* rows, int count, int w) {
  if (count > 50) count = 50;
  for (int i = 0; i < count; ++i) {
    const VekLayerPenEntry r = rows[i];
    if (r.vek_pen == -1) continue;
    // A row with VEK pen -1 never covers; a row {0, 0, v} with v above 0 covers every number.
    if ((r.pen != 0 && r.pen == w) || (r.layer == 0 && r.pen == 0 && r.vek_pen > 0)) return true;
  }
  return false;
}

int VekPenWd_PenWidthQuery(DBCB* dbcb, int16_t pen, double* width, int32_t* number) {
  DbcalRequest block{};
  block.code = 1432;
  block.dbcb = *dbcb;
  auto* bytes = reinterpret_cast<uint8_t*>(&block);
  // The pen goes in at byte 290, and the width, number and result are read back from bytes 295,
  // 307 and 311.
  std::memcpy(bytes + 290, &pen, 2);
  // A failed transaction returns 0 and leaves width and number unwritten.
  if (Client_Transact(&block, kDbcalRequestSize) < 0) return 0;
  int32_t result = 0;
  std::memcpy(width, bytes + 295, 8);
  std::memcpy(number, bytes + 307, 4);
  std::memcpy(&result, bytes + 311, 4);
  return result;
}
