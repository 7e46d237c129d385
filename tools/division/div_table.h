// The division table of the long-sheet division tool: the vertical
// division lines (each a polyline from the sheet's top edge through its
// bend points to the bottom edge), the horizontal long-sheet line and the
// spare line that inserts a line when it is dragged into the sheet. The
// table is handed to the cutting program byte for byte, so its memory form
// is its file form: packed, little-endian, no pointers.
//
// Positions are placed millimetres: x along the sheet's length from its left
// edge, y from its lower edge, after the print condition's scales and
// before the placement's rotation and translation.
//
// Every operation that changes what the operator sees redraws it on the
// monitor drawing through the DivMon_* module; a null monitor drawing
// changes only the table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolframe/dbcal.h"
#include "toolframe/printsheet/print_condition.h"

constexpr int kDivMaxLines = 9;   // division lines in use, entries 1..9
constexpr int kDivSpareLine = 10; // entry of the spare line
constexpr int kDivMaxBends = 10;  // bend points of one line
constexpr int kDivMaxParts = 10;  // parts of one row

#pragma pack(push, 1)
struct DivBendPoint {
  int32_t marker;  // monitor element of its circle, -1 none
  int32_t label;   // monitor element of its number, -1 none
  double x;
  double y;
};

struct DivLineEntry {
  int32_t element;  // monitor element of the polyline, -1 none
  double x;         // x of its top and bottom point
  uint16_t bend_count;
  DivBendPoint bends[kDivMaxBends];  // from top to bottom
};

struct DivTable {
  double height;          // H: extent Y x scale Y
  double length;          // L: extent X x scale X
  int32_t long_element;   // monitor element of the long-sheet line, -1 none
  double long_y;          // long-sheet line position
  uint16_t count;         // n, division lines in use
  DivLineEntry lines[kDivSpareLine];  // entries 1..10 at [0..9]
};
#pragma pack(pop)

static_assert(sizeof(DivBendPoint) == 24);
static_assert(offsetof(DivBendPoint, label) == 4 && offsetof(DivBendPoint, x) == 8 &&
              offsetof(DivBendPoint, y) == 16);
static_assert(sizeof(DivLineEntry) == 254);
static_assert(offsetof(DivLineEntry, x) == 4 && offsetof(DivLineEntry, bend_count) == 12 &&
              offsetof(DivLineEntry, bends) == 14);
static_assert(sizeof(DivTable) == 2570);
static_assert(offsetof(DivTable, length) == 8 && offsetof(DivTable, long_element) == 16 &&
              offsetof(DivTable, long_y) == 20 && offsetof(DivTable, count) == 28 &&
              offsetof(DivTable, lines) == 30);

// Entry k (1..10) of the table.
DivLineEntry* DivTable_Line(DivTable* table, int k);
const DivLineEntry* DivTable_Line(const DivTable* table, int k);

// H and L from the print condition; no lines, every element -1; the
// long-sheet line at 1.1 H and the spare line at 1.1 L, both rounded to two
// decimals.
void DivTable_Init(DivTable* table, const VekPrintCondition* pc);

// Parts of the table: n + 1 in one row while the long-sheet line lies at or
// above H, else twice that.
int DivTable_PartCount(const DivTable* table);

// Applies a division size S (apply_size) and a long-sheet line position
// (apply_long), redrawing what changed. The number of parts.
int DivTable_Apply(DBCB* mon, DivTable* table, const VekPrintCondition* pc, bool apply_size, bool apply_long,
                   double size, double long_y);

// Whether two segments cross (both parameters within -0.00001..1.00001).
bool DivTable_SegCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);

// Whether line k (1..n) may move by dx: it stays strictly between its
// neighbours (the sheet's edges for the outer lines) and none of its
// segments crosses theirs. 1 valid, 0 invalid.
int DivTable_CheckLineMove(double dx, const DivTable* table, int k);
// Moves line k and its bend points by dx and redraws it (no check).
void DivTable_MoveLine(int k, double dx, DBCB* mon, DivTable* table);
// The first line whose x is greater than x; n + 1 when none.
int DivTable_SlotOf(const DivTable* table, double x);
// Inserts a line at the spare line's x + dx in x order when it fits between
// its neighbours. 1 inserted, 0 refused (also with nine lines in use).
int DivTable_InsertLine(double dx, DBCB* mon, DivTable* table);
// A move of line k by a click at the sheet point x (already mapped, see
// DivTable_ClickToSheet): x rounded to two decimals, checked, then moved
// (or, for the spare line, inserted). 1 done, 0 refused.
int DivTable_MoveLineCheck(int k, double x, DBCB* mon, DivTable* table);
// Maps a point of the placed sheet back into sheet coordinates through the
// inverse of the placement without its scales (origin and angle). 0, or
// the geometry error with the point unchanged.
int DivTable_ClickToSheet(double origin_x, double origin_y, double angle, double* x, double* y);
// Deletes line k (1..n): its monitor elements go, later entries move down,
// the last entry in use is reset; the spare entry keeps its state.
void DivTable_DeleteLine(int k, DBCB* mon, DivTable* table);

// Whether bend j (1..m + 1) of line k may lie at (x, y): strictly between
// the points before and after it in y, and its two segments cross neither
// neighbour. 1 valid, 0 invalid.
int DivTable_CheckBend(int k, int j, double x, double y, const DivTable* table);
// Whether bend j of line k may be chosen for setting: j <= m + 1 and no
// insertion pending.
bool DivTable_CanChooseBend(const DivTable* table, int k, int j, bool pending);
// Sets bend j (m grows to j when j is past it), redraws the line and the
// marker; clears a pending insertion.
void DivTable_SetBend(int k, int j, double x, double y, DBCB* mon, DivTable* table, bool* pending);
// Opens an empty slot before bend j; allowed only without a pending
// insertion, j <= m and m < 10. Sets *pending. 1 done, 0 refused.
int DivTable_InsertBend(int k, int j, DBCB* mon, DivTable* table, bool* pending);
// Deletes bend j (j <= m) and redraws the line. 1 done, 0 refused.
int DivTable_DeleteBend(int k, int j, DBCB* mon, DivTable* table);

// The line under a click on the monitor drawing (area search within 10.0):
// 1 with its index (1..n; in mode 1 also 10 for the spare line while n is
// not 9), 0 when the click hits none.
int DivLine_Hit(DBCB* mon, int mode, const DivTable* table, double x, double y, int* index);
