/*
 * Converts between a sheet's paper description and sizes in mm, and limits a standard paper to
 * what a machine's model takes. The range and the clamp share one index scheme: 2 x number, plus 1
 * for series A, which interleaves B0, A0, B1 and so on. Clamping is therefore a plain min/max on
 * one integer, decoded back into series and number.
 */
#include "spooler/sheetdefs/sheet_paper.h"

#include <algorithm>

#include "tools/machines/machine_ids.h"
#include "toolframe/geometry/angles.h"
#include "toolframe/placement/paper_sizes.h"

namespace {

constexpr int kSeriesA = 2;
constexpr int kSeriesB = 3;
// Larger than any standard paper: the first paper that holds a size is
// measured against it.
constexpr double kBeyondB0 = 1457;

}  // namespace

void VekPrn_PaperSizeOfSheet(const VekPaperDesc* paper, double* out_width, double* out_height) {
  double width = 0, height = 0;
  if (paper && paper->paper_kind == kVekPaperKindCustom) {
    width = paper->size.custom.width_mm;
    height = paper->size.custom.height_mm;
  } else if (paper) {
    VekPrn_StdPaperLookup(paper->paper_kind, paper->size.series.orientation, paper->size.series.number, &width,
                          &height);
  }
  if (out_width) *out_width = width;
  if (out_height) *out_height = height;
}

void VekPrn_PaperFromSize(double height, double width, int* out_series, int* out_orientation, int* out_number) {
  // Equal sides count as portrait, so a 200 x 200 size is matched against portrait rows.
  const int orientation = width <= height ? 1 : 2;
  int series = kSeriesB, number = 0;
  double chosen_width = kBeyondB0, chosen_height = kBeyondB0;
  bool exact = false;
  // The table's order: A0..A6, then B0..B6, each size portrait then landscape.
  for (int s : {kSeriesA, kSeriesB}) {
    // The search stops at the first exact match. A rows are scanned before B rows, so an exact A
    // size is found first.
    for (int n = 0; n <= 6 && !exact; ++n) {
      double row_width = 0, row_height = 0;
      if (!VekPrn_StdPaperLookup(s, orientation, n, &row_width, &row_height)) continue;
      // A match within Math_NearlyEqual's tolerance counts as exact and ends the search.
      if (Math_NearlyEqual(row_width, width) && Math_NearlyEqual(row_height, height)) {
        series = s, number = n, exact = true;
      } else if (row_width >= width && row_height >= height && row_width < chosen_width &&
                 row_height < chosen_height) {
        // A row that holds the size replaces the current choice only when it is smaller on both
        // sides. For example, 300 x 400 first fits A2, then B3, which is below A2 on both sides.
        series = s, number = n;
        chosen_width = row_width, chosen_height = row_height;
      }
    }
    if (exact) break;
  }
  if (out_series) *out_series = series;
  if (out_orientation) *out_orientation = orientation;
  if (out_number) *out_number = number;
}

void VekPrn_ModelPaperRange(int model, int* out_first, int* out_last) {
  // Unlisted models take every paper, from index 0 (B0) to 13 (A6).
  int first = 0, last = 13;
  switch (model) {
    case 11: case 17: case 20: case 61: case 63: case 64: case 65: case 66: case 67:
    case 97: case 99: case 101: case 203:
      first = 1, last = 13;
      break;
    case 8021: case 8025: case 8111: first = 7, last = 11; break;
    case 8026: first = 1, last = 11; break;
    case 8501: case 8503: case 8551: case 8552: case 11001: first = 1, last = 10; break;
    default: break;
  }
  if (out_first) *out_first = first;
  if (out_last) *out_last = last;
}

void VekPrn_PaperRangeClamp(int machine_id, int* series, int orientation, int* number) {
  (void)orientation;
  if (!series || !number) return;
  int first, last;
  VekPrn_ModelPaperRange(VekPrn_DmyPenLookup(machine_id), &first, &last);
  // For example, A1 is index 3 and B4 is index 8. Model 8021's range of 7..11 lifts A1 to 7, which
  // decodes back to A3.
  int index = 2 * *number + (*series == kSeriesA ? 1 : 0);
  index = std::min(std::max(index, first), last);
  *series = index % 2 ? kSeriesA : kSeriesB;
  *number = index / 2;
}
