// The lines a page-oriented sheet (calculation sheet, text, document) puts on
// every page: page number, date and the two titles, as the print settings
// block of its print condition asks for them; the one-line summaries the
// paper settings tool shows beside their check boxes; and the Japanese era
// a date is shown in. Texts are CP932.
#pragma once

#include <cstddef>

#include "platform/kernel/win_types.h"
#include "toolframe/printsheet/print_condition.h"

// Era codes.
inline constexpr int kEraMeiji = 101, kEraTaisho = 102, kEraShowa = 103, kEraHeisei = 104, kEraReiwa = 105;

// The era and the year in it of a date: 0, or -9196 (year above 9999, month
// above 12 or day above 31), -9197 (a negative value), -9198 (before
// 1868-09-08). Each out value is written only when given. Heisei ends on
// 2019-04-30; Reiwa begins on 2019-05-01.
int Date_ToEra(int year, int month, int day, int* era, int* year_in_era);

// "%d年%d月%d日" (form 1, and any era date that cannot be converted) or the
// era's form ("平成%d年%d月%d日", form 2) into out.
void VekCalc_DateText(char* out, size_t size, int form, int year, int month, int day);

// Today's date as the summaries and page lines take it. Tests replace the
// clock with one of fixed dates (null: the local time again).
void VekCalc_Today(SYSTEMTIME* out);
void VekCalc_SetClock(void (*clock)(SYSTEMTIME*));

// The summaries beside the check boxes, into buffers of `size` bytes:
//   page number "(下/ｾﾝﾀｰ,P3～,- 5 -,明朝)", date "(上/右,2026年12月13日,明朝)",
//   title "(左,明朝,[TEXT])" (top = true: the top title, else the bottom one).
void VekYoshiCalc_PageNoText(char* buffer, size_t size, const VekPrnBlockPages* block);
void VekYoshiCalc_DateText(char* buffer, size_t size, const VekPrnBlockPages* block);
void VekYoshiCalc_TitleText(char* buffer, size_t size, const VekPrnBlockPages* block, bool top);

enum class VekPageBand { kTop, kBottom };
enum class VekPageAlign { kLeft, kCentre, kRight };

struct VekPageLine {
  char text[128];
  VekPageBand band;
  VekPageAlign align;
};

// Whether page p (1-based) of the sheet is printed: with a page range
// (print-sheet offset 204 = 2) only the pages first..last of the block.
bool VekCalc_PagePrinted(const VekPrintCondition* sheet, int page);
// The lines of page p, at most four, in the order titles (top, bottom),
// date, page number: each switched on in the block, with its band and
// alignment. The number printed on page p is the block's first number plus
// p minus the first page printed. Returns the count.
int VekCalc_PageLines(const VekPrintCondition* sheet, int page, const SYSTEMTIME& date, VekPageLine out[4]);
