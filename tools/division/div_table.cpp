/*
 * Keeps the division lines of the sheet in order of x. Each line is a polyline from (x, height)
 * through its bends down to (x, 0), and the sheet's left and right edges stand in as neighbours at
 * the ends. Every move, insertion or bend is first checked against the lines before and after it.
 * The table is changed before the monitor is redrawn, and the DivMon calls do nothing without a
 * drawing. Dragging the spare line inserts a new line. InsertBend opens an empty bend and sets
 * *pending, and SetBend fills it and clears *pending.
 */
#include "tools/division/div_table.h"

#include <cstring>
#include <vector>

#include "drawlib/cutgeometry/mtx_inverse.h"
#include "toolframe/geometry/mtx.h"
#include "toolframe/geometry/plane.h"
#include "tools/division/div_mon.h"
#include "tools/frame/tool_helpers.h"

namespace {

struct Pt {
  double x, y;
};

double Round2(double v) {
  Math_RoundDecimals(&v, 2);
  return v;
}

void ResetBend(DivBendPoint* b) { *b = DivBendPoint{-1, -1, 0.0, 0.0}; }

void ResetEntry(DivLineEntry* e) {
  e->element = -1;
  e->x = 0.0;
  e->bend_count = 0;
  for (DivBendPoint& b : e->bends) ResetBend(&b);
}

// Line k's polyline; the sheet's left edge for 0 and its right edge past n.
std::vector<Pt> Polyline(const DivTable* t, int k) {
  // Index 0 and any index past count give the straight edges x = 0 and x = length, so the first
  // and last lines have neighbours.
  if (k <= 0) return {{0.0, t->height}, {0.0, 0.0}};
  if (k > t->count) return {{t->length, t->height}, {t->length, 0.0}};
  const DivLineEntry* e = DivTable_Line(t, k);
  std::vector<Pt> p{{e->x, t->height}};
  // The bend count is capped at kDivMaxBends, so a count read from a file cannot index past the
  // array.
  for (int j = 0; j < e->bend_count && j < kDivMaxBends; ++j) p.push_back({e->bends[j].x, e->bends[j].y});
  p.push_back({e->x, 0.0});
  return p;
}

bool Crosses(const std::vector<Pt>& a, const std::vector<Pt>& b) {
  for (size_t i = 0; i + 1 < a.size(); ++i)
    for (size_t j = 0; j + 1 < b.size(); ++j)
      if (DivTable_SegCross(a[i].x, a[i].y, a[i + 1].x, a[i + 1].y, b[j].x, b[j].y, b[j + 1].x, b[j + 1].y))
        return true;
  return false;
}

// A polyline placed between the lines before and after a slot: its top
// strictly between theirs and no segment crossing either.
bool FitsBetween(const std::vector<Pt>& moved, const std::vector<Pt>& prev, const std::vector<Pt>& next) {
  const double top = moved.front().x;
  // Only the tops are compared, and strictly. With neighbours at 100 and 300, a top at 100 is
  // refused and one at 150 passes. Bends and bottoms are left to the crossing tests.
  if (top <= prev.front().x || top >= next.front().x) return false;
  return !Crosses(moved, prev) && !Crosses(moved, next);
}

bool ValidLine(const DivTable* t, int k) { return k >= 1 && k <= t->count; }

void DeleteBendMarkers(DBCB* mon, DivLineEntry* e) {
  for (DivBendPoint& b : e->bends) DivMon_DrawBendMarker(mon, static_cast<int>(&b - e->bends) + 1, &b, false);
}

void DrawBendMarkers(DBCB* mon, DivLineEntry* e) {
  for (int j = 0; j < e->bend_count && j < kDivMaxBends; ++j) DivMon_DrawBendMarker(mon, j + 1, &e->bends[j], true);
}

}  // namespace

// k is 1-based and is not range-checked here, so callers pass a checked index or kDivSpareLine.
DivLineEntry* DivTable_Line(DivTable* table, int k) { return &table->lines[k - 1]; }
const DivLineEntry* DivTable_Line(const DivTable* table, int k) { return &table->lines[k - 1]; }

void DivTable_Init(DivTable* table, const VekPrintCondition* pc) {
  std::memset(table, 0, sizeof *table);
  table->height = pc->extent_y * pc->y_scale;
  table->length = pc->extent_x * pc->x_scale;
  table->long_element = -1;
  // Both start outside the sheet. A height of 500 puts the long-sheet line at 550, so PartCount
  // sees one row. A length of 2000 puts the spare line at 2200.
  table->long_y = Round2(1.1 * table->height);
  table->count = 0;
  for (DivLineEntry& e : table->lines) ResetEntry(&e);
  DivTable_Line(table, kDivSpareLine)->x = Round2(1.1 * table->length);
}

int DivTable_PartCount(const DivTable* table) {
  const int row = table->count + 1;
  // With 3 lines there are 4 parts per row, so a long-sheet line below the height gives 8 parts.
  return table->long_y >= table->height ? row : 2 * row;
}

int DivTable_Apply(DBCB* mon, DivTable* table, const VekPrintCondition*, bool apply_size, bool apply_long,
                   double size, double long_y) {
  if (apply_size) {
    // At most ten additions: a tiny size would otherwise add for ages, and
    // for ever once the sum stops growing; ten is the part limit anyway.
    int parts = 0;
    if (table->length > 0.0) {
      double sum = 0.0;
      // Counts the sizes needed to cover the length. For length 2000 and size 600 the sums are
      // 600, 1200, 1800 and 2400, giving 4 parts and lines at 600, 1200 and 1800. A size of zero
      // or less stops at kDivMaxParts.
      while (parts < kDivMaxParts && sum < table->length) {
        sum += size;
        ++parts;
      }
    }
    const int keep = parts > 0 ? parts - 1 : 0;
    for (int k = table->count; k > keep; --k) {
      DivMon_DeleteLine(mon, table, k);
      ResetEntry(DivTable_Line(table, k));
    }
    table->count = static_cast<uint16_t>(keep);
    for (int k = 1; k <= table->count; ++k) {
      DivLineEntry* e = DivTable_Line(table, k);
      // Lines that are kept lose their bends and are spaced evenly at k × size.
      DeleteBendMarkers(mon, e);
      for (DivBendPoint& b : e->bends) ResetBend(&b);
      e->bend_count = 0;
      e->x = k * size;
    }
    // Drawn only after every x is set, because each DivMon_DrawLine relabels from the whole table.
    for (int k = 1; k <= table->count; ++k) DivMon_DrawLine(mon, table, k);
  }
  if (apply_long) {
    table->long_y = long_y;
    DivMon_DrawLongLine(mon, table);
  }
  return DivTable_PartCount(table);
}

bool DivTable_SegCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  int flag = 0;
  double x = 0, y = 0, t1 = 0, t2 = 0;
  Math_SegmentCross(x1, y1, x2, y2, x3, y3, x4, y4, &flag, &x, &y, &t1, &t2);
  if (!flag) return false;
  // Both segment parameters must lie within 0..1, widened by 1e-5, so segments that only touch at
  // an end still count as crossing.
  constexpr double lo = -0.00001, hi = 1.00001;
  return t1 > lo && t1 < hi && t2 > lo && t2 < hi;
}

int DivTable_CheckLineMove(double dx, const DivTable* table, int k) {
  if (!ValidLine(table, k)) return 0;
  std::vector<Pt> moved = Polyline(table, k);
  for (Pt& p : moved) p.x += dx;
  return FitsBetween(moved, Polyline(table, k - 1), Polyline(table, k + 1)) ? 1 : 0;
}

void DivTable_MoveLine(int k, double dx, DBCB* mon, DivTable* table) {
  if (!ValidLine(table, k)) return;
  DivLineEntry* e = DivTable_Line(table, k);
  e->x += dx;
  for (int j = 0; j < e->bend_count && j < kDivMaxBends; ++j) e->bends[j].x += dx;
  DivMon_DrawLine(mon, table, k);
  DrawBendMarkers(mon, e);
}

int DivTable_SlotOf(const DivTable* table, double x) {
  // Relies on the lines being sorted by x. With lines at 500 and 1000, x = 700 gives slot 2 and x
  // = 1200 gives slot 3.
  for (int k = 1; k <= table->count; ++k)
    if (DivTable_Line(table, k)->x > x) return k;
  return table->count + 1;
}

int DivTable_InsertLine(double dx, DBCB* mon, DivTable* table) {
  if (table->count >= kDivMaxLines) return 0;
  // The new line goes where the spare line was dragged, that is, its x plus dx.
  const double x = DivTable_Line(table, kDivSpareLine)->x + dx;
  const int slot = DivTable_SlotOf(table, x);
  const std::vector<Pt> line{{x, table->height}, {x, 0.0}};
  // The neighbours of the slot: line slot - 1 before it, the line now at
  // the slot after it (the right edge when the slot is past the last).
  if (!FitsBetween(line, Polyline(table, slot - 1), Polyline(table, slot))) return 0;
  // Entries are shifted from the top down so that none is overwritten before it is copied.
  for (int k = table->count; k >= slot; --k) *DivTable_Line(table, k + 1) = *DivTable_Line(table, k);
  DivLineEntry* e = DivTable_Line(table, slot);
  ResetEntry(e);
  e->x = x;
  ++table->count;
  // Every line from the slot on has a new index: each is written again
  // so the module's lines follow the table.
  for (int k = slot; k <= table->count; ++k) DivMon_DrawLine(mon, table, k);
  return 1;
}

int DivTable_MoveLineCheck(int k, double x, DBCB* mon, DivTable* table) {
  x = Round2(x);
  // Moving the spare line does not move it. It inserts a line at the rounded x.
  if (k == kDivSpareLine) return DivTable_InsertLine(x - DivTable_Line(table, kDivSpareLine)->x, mon, table);
  if (!ValidLine(table, k)) return 0;
  const double dx = x - DivTable_Line(table, k)->x;
  if (!DivTable_CheckLineMove(dx, table, k)) return 0;
  DivTable_MoveLine(k, dx, mon, table);
  return 1;
}

int DivTable_ClickToSheet(double origin_x, double origin_y, double angle, double* x, double* y) {
  Mtx place{}, back{};
  // The click is mapped back through the inverse of a unit-scale placement at the origin and
  // angle. On any nonzero code x and y are left unchanged.
  if (int rc = Mtx_Compose(&place, origin_x, origin_y, angle, 1.0, 1.0)) return rc;
  if (int rc = Mtx_Inverse(&place, &back)) return rc;
  double px = *x, py = *y;
  if (int rc = Mtx_ApplyPoint(&back, &px, &py)) return rc;
  *x = px;
  *y = py;
  return 0;
}

void DivTable_DeleteLine(int k, DBCB* mon, DivTable* table) {
  if (!ValidLine(table, k)) return;
  const int n = table->count;
  DivMon_DeleteLine(mon, table, k);
  // Element numbers move with their entries, so only the deleted line's figures are removed and
  // the other lines are not redrawn.
  for (int i = k; i < n; ++i) *DivTable_Line(table, i) = *DivTable_Line(table, i + 1);
  ResetEntry(DivTable_Line(table, n));
  table->count = static_cast<uint16_t>(n - 1);
  // Relabelled because the part count dropped by one.
  DivMon_Relabel(mon, table);
}

int DivTable_CheckBend(int k, int j, double x, double y, const DivTable* table) {
  if (!ValidLine(table, k) || j < 1 || j > kDivMaxBends) return 0;
  const DivLineEntry* e = DivTable_Line(table, k);
  const int m = e->bend_count;
  // j may be one past the count, which appends a bend.
  if (j > m + 1) return 0;
  const Pt before = j == 1 ? Pt{e->x, table->height} : Pt{e->bends[j - 2].x, e->bends[j - 2].y};
  // The neighbours of bend j are the previous bend (or the top) and bend j + 1 (or the bottom when
  // j is the last or a new bend).
  const Pt after = j >= m ? Pt{e->x, 0.0} : Pt{e->bends[j].x, e->bends[j].y};
  // Bends run downward. Between a point at 500 and one at 0, a y of 250 passes and 500 is refused.
  if (!(y > after.y && y < before.y)) return 0;
  const std::vector<Pt> segments{before, {x, y}, after};
  return Crosses(segments, Polyline(table, k - 1)) || Crosses(segments, Polyline(table, k + 1)) ? 0 : 1;
}

bool DivTable_CanChooseBend(const DivTable* table, int k, int j, bool pending) {
  if (!ValidLine(table, k) || pending || j < 1 || j > kDivMaxBends) return false;
  return j <= DivTable_Line(table, k)->bend_count + 1;
}

void DivTable_SetBend(int k, int j, double x, double y, DBCB* mon, DivTable* table, bool* pending) {
  if (!ValidLine(table, k) || j < 1 || j > kDivMaxBends) return;
  DivLineEntry* e = DivTable_Line(table, k);
  // Only an existing bend or the next one is set, and the count grows only for the next one.
  if (j > e->bend_count + 1) return;
  e->bends[j - 1].x = x;
  e->bends[j - 1].y = y;
  if (j > e->bend_count) e->bend_count = static_cast<uint16_t>(j);
  if (pending) *pending = false;
  DivMon_DrawLine(mon, table, k);
  DrawBendMarkers(mon, e);
}

int DivTable_InsertBend(int k, int j, DBCB* mon, DivTable* table, bool* pending) {
  if (!ValidLine(table, k) || (pending && *pending)) return 0;
  DivLineEntry* e = DivTable_Line(table, k);
  const int m = e->bend_count;
  // m below kDivMaxBends keeps bends[m] inside the array for the shift.
  if (j < 1 || j > m || m >= kDivMaxBends) return 0;
  for (int i = m; i >= j; --i) e->bends[i] = e->bends[i - 1];
  // The opened slot is zeroed and *pending is set, and the polyline is not redrawn until SetBend
  // gives the slot a position.
  ResetBend(&e->bends[j - 1]);
  e->bend_count = static_cast<uint16_t>(m + 1);
  if (pending) *pending = true;
  DrawBendMarkers(mon, e);
  return 1;
}

int DivTable_DeleteBend(int k, int j, DBCB* mon, DivTable* table) {
  if (!ValidLine(table, k)) return 0;
  DivLineEntry* e = DivTable_Line(table, k);
  const int m = e->bend_count;
  if (j < 1 || j > m) return 0;
  // The markers are deleted before the shift, while each entry still holds its own elements, and
  // are drawn again afterwards with their new numbers.
  DeleteBendMarkers(mon, e);
  for (int i = j - 1; i + 1 < m; ++i) e->bends[i] = e->bends[i + 1];
  ResetBend(&e->bends[m - 1]);
  e->bend_count = static_cast<uint16_t>(m - 1);
  DivMon_DrawLine(mon, table, k);
  DrawBendMarkers(mon, e);
  return 1;
}

int DivLine_Hit(DBCB* mon, int mode, const DivTable* table, double x, double y, int* index) {
  if (!mon || !index) return 0;
  // Searches within 10 around the point, and the first element that matches a line wins. Mode 1
  // also accepts the spare line while the table has room for another line.
  for (int32_t found = DB_SEARCH_AREA(mon, x, y, 10.0); found >= 0; found = DB_SEARCH_NEXT(mon)) {
    for (int k = 1; k <= table->count; ++k) {
      if (DivTable_Line(table, k)->element == found) {
        *index = k;
        return 1;
      }
    }
    if (mode == 1 && table->count != kDivMaxLines && DivTable_Line(table, kDivSpareLine)->element == found) {
      *index = kDivSpareLine;
      return 1;
    }
  }
  return 0;
}
