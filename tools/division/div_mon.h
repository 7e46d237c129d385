// The division lines as figures of the monitor drawing ("*"): each division
// line a polyline through its bend points, each bend point a small circle
// with its number, the long-sheet line, the spare line, and a number label
// in every part. The long-sheet and the automatic division tools share it.
//
// Positions come from the division table in placed millimetres; they are
// divided by the matrix's axis scales into drawing units and then mapped
// into the monitor drawing by the matrix. One state per process, reset by
// DivMon_Begin. Every call with a null drawing does nothing, so the table's
// operations run without a monitor.
#pragma once

#include <cstdint>

#include "toolframe/dbcal.h"
#include "toolframe/geometry/mtx.h"
#include "tools/division/div_table.h"

constexpr char kDivLabelGroup[] = "VEKDIV_NO";
constexpr int kDivMaxRowLines = 9;  // row lines of the automatic division

// The angle the matrix turns by: the angle of M(100, 100) - M(0, 0) minus
// pi/4.
double Mtx_RotateAngle(const Mtx* m);
// |M(100, 0) - M(0, 0)| / 100 and |M(0, 100) - M(0, 0)| / 100.
void DivMon_AxisScales(const Mtx* m, double* sx, double* sy);

// Resets the state, keeps the frame (drawing units) and the matrix, and
// registers the line, face and text attributes sized from the frame's
// diagonal. 0, or -1 when an attribute cannot be registered.
int DivMon_Begin(DBCB* mon, double width, double height, const Mtx* matrix);
// Sizes of the module: label text height 0.05 x diagonal, bend marker
// radius 0.02 x min(W, H) scaled by the matrix.
double DivMon_LabelHeight();
double DivMon_BendRadius();

// Writes line k (1..n) of the table as a polyline from its top point through
// its bend points to its bottom point (in place when it is not longer, else
// anew) and keeps its element in the entry; then relabels.
void DivMon_DrawLine(DBCB* mon, DivTable* table, int k);
// Bend point j (1..10) as a circle of the bend radius and its number, or
// (draw false) deletes both. Elements kept in the bend's entry.
void DivMon_DrawBendMarker(DBCB* mon, int j, DivBendPoint* bend, bool draw);
// Deletes line k's polyline and its bend markers (the entry keeps its
// positions; the table moves entries itself), then relabels.
void DivMon_DeleteLine(DBCB* mon, DivTable* table, int k);
// Draws the long-sheet line at the table's position across the sheet and
// the spare line at its x from H to 0, each with its title ("長　尺　線",
// "分割予備線", a fifth of the frame's diagonal long), keeps the elements,
// relabels.
void DivMon_DrawLongLine(DBCB* mon, DivTable* table);
// One label per part, then the group "VEKDIV_NO" rebuilt from exactly the
// label elements: 1..n+1 from left to right in the lower row, n+2..2n+2 in
// the upper one, which exists only while the long-sheet line lies below H;
// with row lines "row-column" in every part.
void DivMon_Relabel(DBCB* mon, const DivTable* table);

// Row lines of the automatic division, kept beside the table's column
// lines: row line k (1..9, at most one past the count) at y (placed mm) as
// the line (0, y)-(W, y) through the matrix, written anew; from then on the
// labels read "%d-%d" (row, column, from the bottom left) instead of the
// long-sheet rules. *element gets its element, or -1 when k is refused.
void DivMon_DrawRowLine(DBCB* mon, const DivTable* table, int k, double y, int32_t* element);
// Deletes row line k (1..count; others change nothing), moves the later
// ones down and relabels; with the last one gone the labels read "%d"
// (the column) again.
void DivMon_DeleteRowLine(DBCB* mon, const DivTable* table, int k);
int DivMon_RowLineCount();
int32_t DivMon_RowLineElement(int k);  // -1 outside 1..count

// The label elements (row 0 lowest, column 0 leftmost; -1 none), for the
// tests and the automatic division tool.
int32_t DivMon_LabelElement(int row, int column);
// The title of the spare line (spare) or of the long-sheet line; -1 none.
int32_t DivMon_TitleElement(bool spare);
