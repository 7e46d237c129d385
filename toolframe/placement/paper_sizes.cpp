/*
 * Answers paper-size questions from one table of standard rows, each giving a series, orientation
 * and size number with its height and width in whole mm. Lookups by series, orientation and number
 * walk the table in order and take the first match. Name queries compare a size with the rows of
 * one orientation, and the ISO and fanfold sizes are computed rather than read. A missing row
 * falls back to kEndRow, whose 0 x 0 size and asterisk name stand for an unknown paper. Every
 * output pointer may be null, and names are written as fixed-size texts through FixedText_Put.
 */
#include "toolframe/placement/paper_sizes.h"

#include <cmath>
#include <cstring>

#include "toolframe/geometry/geom_codes.h"
#include "toolframe/printsheet/fixed_text.h"

namespace {

// One table row: series 2 and 3 carry numbers 0..6, the inch rows (series 19..23) number 0, and
// orientation 1 or 2.
struct PaperRow {
  int series;
  int orientation;
  int number;
  const char* name;
  int height;
  int width;
};

// Portrait rows have height >= width; landscape rows exchange the two.
constexpr PaperRow kPaperTable[] = {
    {2, 1, 0, "A0縦", 1189, 841}, {2, 2, 0, "A0横", 841, 1189},
    {2, 1, 1, "A1縦", 841, 594},  {2, 2, 1, "A1横", 594, 841},
    {2, 1, 2, "A2縦", 594, 420},  {2, 2, 2, "A2横", 420, 594},
    {2, 1, 3, "A3縦", 420, 297},  {2, 2, 3, "A3横", 297, 420},
    {2, 1, 4, "A4縦", 297, 210},  {2, 2, 4, "A4横", 210, 297},
    {2, 1, 5, "A5縦", 210, 148},  {2, 2, 5, "A5横", 148, 210},
    {2, 1, 6, "A6縦", 148, 105},  {2, 2, 6, "A6横", 105, 148},
    {3, 1, 0, "B0縦", 1456, 1030}, {3, 2, 0, "B0横", 1030, 1456},
    {3, 1, 1, "B1縦", 1030, 728}, {3, 2, 1, "B1横", 728, 1030},
    {3, 1, 2, "B2縦", 728, 515},  {3, 2, 2, "B2横", 515, 728},
    {3, 1, 3, "B3縦", 515, 364},  {3, 2, 3, "B3横", 364, 515},
    {3, 1, 4, "B4縦", 364, 257},  {3, 2, 4, "B4横", 257, 364},
    {3, 1, 5, "B5縦", 257, 182},  {3, 2, 5, "B5横", 182, 257},
    {3, 1, 6, "B6縦", 182, 128},  {3, 2, 6, "B6横", 128, 182},
    {19, 1, 0, "9ｲﾝﾁ", 366, 228},  {19, 2, 0, "9ｲﾝﾁ", 228, 366},
    {20, 1, 0, "10ｲﾝﾁ", 366, 254}, {20, 2, 0, "10ｲﾝﾁ", 254, 366},
    {21, 1, 0, "11ｲﾝﾁ", 366, 279}, {21, 2, 0, "11ｲﾝﾁ", 279, 366},
    {22, 1, 0, "12ｲﾝﾁ", 366, 304}, {22, 2, 0, "12ｲﾝﾁ", 304, 366},
    {23, 1, 0, "13ｲﾝﾁ", 366, 330}, {23, 2, 0, "13ｲﾝﾁ", 330, 366},
};
// Pins the row count at 38, so adding or dropping a row fails at compile time.
static_assert(sizeof(kPaperTable) / sizeof(kPaperTable[0]) == 38);
// Stands in for a missing row: its 0 x 0 size is the answer of a failed lookup, and its name is
// given to sheets of other paper kinds.
constexpr PaperRow kEndRow = {0, 0, 0, "*****", 0, 0};

// Linear search; no two rows share all three keys, so the first match is the only one.
const PaperRow* FindRow(int series, int orientation, int number) {
  for (const PaperRow& row : kPaperTable) {
    if (row.series == series && row.orientation == orientation && row.number == number) {
      return &row;
    }
  }
  return nullptr;
}

void PutSize(double height, double width, double* out_height, double* out_width) {
  if (out_height != nullptr) *out_height = height;
  if (out_width != nullptr) *out_width = width;
}

void PutName(char* relation, const char* relation_text, char* name, const char* name_text) {
  if (relation != nullptr) FixedText_Put(relation, kVekPrnPaperRelationSize, relation_text);
  if (name != nullptr) FixedText_Put(name, kVekPrnPaperNameSize, name_text);
}

}  // namespace

int VekPrn_StdPaperLookup(int series, int orientation, int number, double* out_width,
                          double* out_height) {
  const PaperRow* row = FindRow(series, orientation, number);
  // A missing row still writes 0 x 0 through kEndRow, so every non-null output is set.
  if (row == nullptr) row = &kEndRow;
  PutSize(row->height, row->width, out_height, out_width);
  return row == &kEndRow ? 0 : 1;
}

int VekPrn_IsoPaperSize(int series, int number, int orientation, double* out_height,
                        double* out_width) {
  int height;
  int width;
  if (series == kVekPaperKindA) {
    height = 1189;
    width = 841;
  } else if (series == kVekPaperKindB) {
    height = 1456;
    width = 1030;
  } else {
    PutSize(0, 0, out_height, out_width);
    return 0;
  }
  // Out-of-range size numbers and orientations are rejected after the series, each with 0 x 0.
  if (number < 0 || number > 6 || (orientation != 1 && orientation != 2)) {
    PutSize(0, 0, out_height, out_width);
    return 0;
  }
  // Each step makes the old width the new height and halves the old height with integer division:
  // A from 1189 x 841 gives A1 841 x 594, A2 594 x 420 and A3 420 x 297.
  for (int step = 0; step < number; ++step) {
    int halved = height / 2;
    height = width;
    width = halved;
  }
  if (orientation == 2) {
    // Orientation 2 exchanges the sides, so A4 landscape is 210 high and 297 wide.
    PutSize(width, height, out_height, out_width);
  } else {
    PutSize(height, width, out_height, out_width);
  }
  return 1;
}

int VekPrn_PaperSize(const VekPaperDesc* paper, double* out_height, double* out_width) {
  if (paper == nullptr) {
    PutSize(0, 0, out_height, out_width);
    return 0;
  }
  int kind = paper->paper_kind;
  if (kind == kVekPaperKindCustom) {
    // Custom sizes are the two stored floats, not checked against the table.
    float width = paper->size.custom.width_mm;
    float height = paper->size.custom.height_mm;
    PutSize(height, width, out_height, out_width);
    return 1;
  }
  if (kind == kVekPaperKindA || kind == kVekPaperKindB) {
    int orientation = paper->size.series.orientation;
    int number = paper->size.series.number;
    // Series papers go through the table, so an orientation or number missing there gives 0 and 0
    // x 0.
    return VekPrn_StdPaperLookup(kind, orientation, number, out_width, out_height);
  }
  if (kind >= kVekPaperKindFanfoldFirst && kind <= kVekPaperKindFanfoldLast) {
    // Fanfold kind k is k - 10 inches high: kind 21 gives 11 x 25.4 = 279.4 mm, always with a
    // width of 366.
    PutSize((kind - 10) * 25.4, 366.0, out_height, out_width);
    return 1;
  }
  PutSize(0, 0, out_height, out_width);
  return 0;
}

void VekPrn_PaperSizeName(double height, double width, char* relation, char* name) {
  // Equal sides count as portrait.
  int orientation = width > height ? 2 : 1;
  // The default answer, ">" and B0 of that orientation, stands unless a row matches or holds the
  // size.
  PutName(relation, ">", name, orientation == 2 ? "B0横" : "B0縦");
  // Starts above every side in the table (the largest is 1456), so the first row that holds the
  // size always becomes the best.
  double best_height = 1457;
  double best_width = 1457;
  for (const PaperRow& row : kPaperTable) {
    if (row.orientation != orientation) continue;
    // Sides within kGeomTol count as equal, and such a row ends the search at once.
    if (std::fabs(row.height - height) <= kGeomTol && std::fabs(row.width - width) <= kGeomTol) {
      PutName(relation, "=", name, row.name);
      return;
    }
    bool holds = row.height >= height && row.width >= width;
    // A holding row replaces the best only when both its sides are strictly smaller: 280 high x
    // 200 wide ends at "<" A4縦, since B4 and the 9-inch row also hold it but are not smaller.
    if (holds && row.height < best_height && row.width < best_width) {
      PutName(relation, "<", name, row.name);
      best_height = row.height;
      best_width = row.width;
    }
  }
}

void VekPrn_SheetPaperName(const VekPrintCondition* sheet, char* relation, char* name) {
  if (sheet == nullptr) return;
  const VekPaperDesc& paper = sheet->paper;
  int kind = paper.paper_kind;
  if (kind == kVekPaperKindCustom) {
    float width = paper.size.custom.width_mm;
    float height = paper.size.custom.height_mm;
    VekPrn_PaperSizeName(height, width, relation, name);
    return;
  }
  if (kind == kVekPaperKindA || kind == kVekPaperKindB) {
    const PaperRow* row = FindRow(kind, paper.size.series.orientation, paper.size.series.number);
    // With no row for the series paper, neither output is written.
    if (row != nullptr) PutName(relation, "=", name, row->name);
    return;
  }
  // Other kinds write only the name; the relation keeps what it held.
  if (name != nullptr) FixedText_Put(name, kVekPrnPaperNameSize, kEndRow.name);
}

void VekPrn_FeedName(int feed_kind, char* out) {
  // The names are padded with spaces to one common width, so the fixed feed field lines up.
  static constexpr const char* kFeedNames[] = {
      "未設定   ", "自動給紙 ", "自動ﾛｰﾙ紙", "手差し紙 ", "ｾﾝｻｰ用紙 ", "連続用紙 ",
  };
  if (out == nullptr) return;
  const char* text = "*********";
  // Any kind outside 0..5, negative ones included, gives the asterisk text.
  if (feed_kind >= 0 && feed_kind <= 5) text = kFeedNames[feed_kind];
  FixedText_Put(out, kVekPrnFeedNameSize, text);
}

int VekPrn_StdSheetFitLargest(double width, double height, int end_series, int* out_series, int* out_orientation,
                              int* out_number, double* out_width, double* out_height) {
  const int orientation = width > height ? 2 : 1;
  int series = 0, number = 0;
  double best_w = 0, best_h = 0;
  bool found = false;
  for (const PaperRow& row : kPaperTable) {
    // The scan stops at the first row of end_series; with 0, which no row has, it runs through the
    // whole table.
    if (row.series == end_series) break;
    if (row.orientation != orientation) continue;
    if (row.height > height || row.width > width) continue;
    // Both sides must grow, so row order matters: 600 wide x 900 high gives A1 (594 x 841),
    // because B2 is not larger on both sides.
    if (row.height > best_h && row.width > best_w) {
      series = row.series;
      number = row.number;
      best_w = row.width;
      best_h = row.height;
      found = true;
    }
  }
  if (out_series) *out_series = series;
  if (out_orientation) *out_orientation = orientation;
  if (out_number) *out_number = number;
  if (out_width) *out_width = best_w;
  if (out_height) *out_height = best_h;
  return found ? 1 : 0;
}
