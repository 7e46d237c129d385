// Paper sizes: the standard paper table (A and B series, fanfold), computed
// ISO sizes, the size of a sheet's paper description, the nearest standard
// name of a size and the names of the paper feeds. Sizes are in mm.
#pragma once

#include <cstddef>

#include "toolframe/printsheet/print_condition.h"

// Capacity of a paper name ("A4縦", "13ｲﾝﾁ", "*****") with its zero.
constexpr size_t kVekPrnPaperNameSize = 16;
// Capacity of a size relation ("=", "<", ">") with its zero.
constexpr size_t kVekPrnPaperRelationSize = 2;
// A feed name: nine bytes and the zero.
constexpr size_t kVekPrnFeedNameSize = 10;

// The table row (series 2, 3 or 19..23; orientation 1 portrait, 2
// landscape; size number) as width x height: A0 portrait is 841 x 1189.
// 1 when found, else 0 with 0 x 0. Out pointers may be null.
int VekPrn_StdPaperLookup(int series, int orientation, int number, double* out_width,
                          double* out_height);

// Computed ISO size of series 2 (A, from 1189 x 841) or 3 (B, from
// 1456 x 1030), halved per size step 0..6 and truncated to whole mm;
// orientation 2 exchanges the two. 1, or 0 with 0 x 0 for any other series,
// number or orientation.
int VekPrn_IsoPaperSize(int series, int number, int orientation, double* out_height,
                        double* out_width);

// Size of a paper description: custom papers give their two floats, series
// papers the table, fanfold kind k (19..23) (k - 10) x 25.4 high and 366
// wide. 1, or 0 with 0 x 0 for anything else (a series paper missing from
// the table included).
int VekPrn_PaperSize(const VekPaperDesc* paper, double* out_height, double* out_width);

// Nearest standard name of a size: relation "=" and the row's name for a
// row of the same size; else "<" and the smallest row of that orientation
// that holds it; else ">" and "B0縦" / "B0横" (landscape when the width is
// greater). relation holds kVekPrnPaperRelationSize bytes, name
// kVekPrnPaperNameSize.
void VekPrn_PaperSizeName(double height, double width, char* relation, char* name);

// Name of a sheet's paper: custom sizes as VekPrn_PaperSizeName, series
// papers "=" and their row's name (outputs unchanged when there is no row),
// other kinds the name "*****" (relation unchanged).
void VekPrn_SheetPaperName(const VekPrintCondition* sheet, char* relation, char* name);

// The largest standard sheet that fits width x height (orientation 2 when
// wider than high, else 1), taking the table's rows in order up to the row
// of `end_series` (0: the whole table): a row replaces the best only when
// both its sides are larger. 1 when one was found, else 0 with series,
// number and size 0. Outputs may be null.
int VekPrn_StdSheetFitLargest(double width, double height, int end_series, int* out_series, int* out_orientation,
                              int* out_number, double* out_width, double* out_height);

// The ten-byte feed name of feed kind 0..5, "*********" for any other kind.
// out holds kVekPrnFeedNameSize bytes.
void VekPrn_FeedName(int feed_kind, char* out);
