/*
 * Builds the texts a page-oriented sheet prints on its pages, and the one-line summaries shown
 * beside the page-number, date and title check boxes, from the pages part of a print condition's
 * settings block. The summaries and the page lines read the same block fields through a few shared
 * helpers. Field reads every text with strnlen bounded by its array, so an unterminated block
 * field is never overrun. Dates pass through Date_ToEra and VekCalc_DateText. Today's date comes
 * from VekCalc_Today, which asks the clock stored in g_clock, set by VekCalc_SetClock, and falls
 * back to the local time when none is set.
 */
#include "tools/k3s/page_texts.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel/system.h"

namespace {

// The file's only shared state. Null means GetLocalTime; a test installs a fixed clock and resets
// it with null.
void (*g_clock)(SYSTEMTIME*) = nullptr;

// Any stored value outside the known codes shows as "**" rather than failing the summary.
const char* Vertical(int v) { return v == 1 ? "上" : v == 2 ? "下" : "**"; }
const char* Horizontal(int h) { return h == 1 ? "左" : h == 2 ? "ｾﾝﾀｰ" : h == 3 ? "右" : "**"; }
constexpr const char* kFont = "明朝";

// A text field of the block: up to its zero, never past the field.
std::string Field(const char* text, size_t field) { return std::string(text, strnlen(text, field)); }

// "%s %d %s" with the texts around the number, or "番号のみ" without texts.
std::string NumberText(const VekPrnBlockPages* b) {
  // Unlike Number below, the summary shows the block's first page number and reads "番号のみ" when
  // neither text is set.
  const std::string before = Field(b->page_prefix, sizeof b->page_prefix);
  const std::string after = Field(b->page_suffix, sizeof b->page_suffix);
  if (before.empty() && after.empty()) return "番号のみ";
  return before + " " + std::to_string(b->first_page_number) + " " + after;
}

std::string Number(const VekPrnBlockPages* b, int number) {
  const std::string before = Field(b->page_prefix, sizeof b->page_prefix);
  const std::string after = Field(b->page_suffix, sizeof b->page_suffix);
  // With no texts only the digits are printed, e.g. "5". With prefix "-" and suffix "-" it becomes
  // "- 5 -", one blank on each side of the number.
  if (before.empty() && after.empty()) return std::to_string(number);
  return before + " " + std::to_string(number) + " " + after;
}

std::string TodayText(int form) {
  SYSTEMTIME now{};
  VekCalc_Today(&now);
  char text[64];
  // Form 2 gives the era form, any other form the western year.
  VekCalc_DateText(text, sizeof text, form, now.wYear, now.wMonth, now.wDay);
  return text;
}

// A value the dialogs would not store reads as the dialog shows it.
VekPageAlign Align(int h, int shown) {
  // The caller passes the alignment its dialog shows for an unset value: 1 for the top title, 3
  // for the bottom title and the date, 2 for the page number.
  if (h < 1 || h > 3) h = shown;
  return h == 1 ? VekPageAlign::kLeft : h == 3 ? VekPageAlign::kRight : VekPageAlign::kCentre;
}

void Put(VekPageLine* line, const std::string& text, VekPageBand band, VekPageAlign align) {
  std::snprintf(line->text, sizeof line->text, "%s", text.c_str());
  line->band = band;
  line->align = align;
}

}  // namespace

int Date_ToEra(int year, int month, int day, int* era, int* year_in_era) {
  // The checks run in this order, so year 10000 with month -1 yields -9196, not -9197.
  if (year > 9999 || month > 12 || day > 31) return -9196;
  if (year < 0 || month < 0 || day < 0) return -9197;
  // Dates compare as YYYYMMDD integers, e.g. 1989-01-07 becomes 19890107.
  const long key = year * 10000L + month * 100L + day;
  if (key < 18680908) return -9198;
  struct Span {
    long last;
    int era, offset;
  };
  // Each span holds its era's last day and the year subtracted to give the year in the era.
  // 1989-01-07 falls in Showa as 1989 - 1925 = 64, and 2019-05-01 falls in Reiwa as 2019 - 2018 =
  // 1.
  static constexpr Span kSpans[] = {{19120729, kEraMeiji, 1867},
                                    {19261224, kEraTaisho, 1911},
                                    {19890107, kEraShowa, 1925},
                                    {20190430, kEraHeisei, 1988},
                                    {99991231, kEraReiwa, 2018}};
  for (const Span& s : kSpans)
    if (key <= s.last) {
      if (era) *era = s.era;
      if (year_in_era) *year_in_era = year - s.offset;
      return 0;
    }
  return -9195;
}

void VekCalc_DateText(char* out, size_t size, int form, int year, int month, int day) {
  if (!out || size == 0) return;
  int era = 0, in_era = 0;
  // Any form other than 2, or a date Date_ToEra refuses, falls through to the western-year text.
  if (form == 2 && Date_ToEra(year, month, day, &era, &in_era) == 0) {
    static const char* const kNames[] = {"明治", "大正", "昭和", "平成", "令和"};
    // The era codes 101..105 index kNames as 0..4.
    std::snprintf(out, size, "%s%d年%d月%d日", kNames[era - kEraMeiji], in_era, month, day);
    return;
  }
  std::snprintf(out, size, "%d年%d月%d日", year, month, day);
}

void VekCalc_Today(SYSTEMTIME* out) {
  if (g_clock) g_clock(out);
  else GetLocalTime(out);
}

void VekCalc_SetClock(void (*clock)(SYSTEMTIME*)) { g_clock = clock; }

void VekYoshiCalc_PageNoText(char* buffer, size_t size, const VekPrnBlockPages* b) {
  if (!buffer || size == 0 || !b) return;
  char from[24];
  // With all pages set the summary starts at P1, otherwise at the range's first page.
  std::snprintf(from, sizeof from, "P%d～", b->all_pages == 1 ? 1 : b->range_first);
  std::snprintf(buffer, size, "(%s/%s,%s,%s,%s)", Vertical(b->page_number_vertical), Horizontal(b->page_number_horizontal),
                from, NumberText(b).c_str(), kFont);
}

void VekYoshiCalc_DateText(char* buffer, size_t size, const VekPrnBlockPages* b) {
  if (!buffer || size == 0 || !b) return;
  std::snprintf(buffer, size, "(%s/%s,%s,%s)", Vertical(b->date_vertical), Horizontal(b->date_horizontal),
                TodayText(b->date_form).c_str(), kFont);
}

void VekYoshiCalc_TitleText(char* buffer, size_t size, const VekPrnBlockPages* b, bool top) {
  if (!buffer || size == 0 || !b) return;
  // The top flag picks both the alignment and the text of the same title.
  const int horizontal = top ? b->top_title_horizontal : b->bottom_title_horizontal;
  const std::string text =
      top ? Field(b->top_title, sizeof b->top_title) : Field(b->bottom_title, sizeof b->bottom_title);
  std::snprintf(buffer, size, "(%s,%s,[%s])", Horizontal(horizontal), kFont, text.c_str());
}

bool VekCalc_PagePrinted(const VekPrintCondition* sheet, int page) {
  if (!sheet || page < 1) return false;
  // Any flag other than 2 means every page from 1 on is printed.
  if (sheet->page_range_flag != 2) return true;
  const VekPrnBlockPages& b = sheet->block.body.pages;
  return page >= b.range_first && page <= b.range_last;
}

int VekCalc_PageLines(const VekPrintCondition* sheet, int page, const SYSTEMTIME& date, VekPageLine out[4]) {
  if (!sheet || !out) return 0;
  const VekPrnBlockPages& b = sheet->block.body.pages;
  int n = 0;
  // n advances only for lines switched on, so out fills from 0 without gaps and never takes more
  // than four entries.
  if (b.top_title_on)
    Put(&out[n++], Field(b.top_title, sizeof b.top_title), VekPageBand::kTop, Align(b.top_title_horizontal, 1));
  if (b.bottom_title_on)
    Put(&out[n++], Field(b.bottom_title, sizeof b.bottom_title), VekPageBand::kBottom,
        Align(b.bottom_title_horizontal, 3));
  if (b.date_on) {
    char text[64];
    VekCalc_DateText(text, sizeof text, b.date_form, date.wYear, date.wMonth, date.wDay);
    // Only vertical 2 puts the date in the bottom band; any other stored value puts it at the top.
    // For the page number it is the reverse: only 1 means top.
    Put(&out[n++], text, b.date_vertical == 2 ? VekPageBand::kBottom : VekPageBand::kTop, Align(b.date_horizontal, 3));
  }
  if (b.page_number_on) {
    // Worked example: range 3..6, first number 5, page 4 gives 5 + (4 - 3) = 6. Without a range
    // the same page gives 5 + (4 - 1) = 8.
    const int first_printed = sheet->page_range_flag == 2 ? b.range_first : 1;
    Put(&out[n++], Number(&b, b.first_page_number + (page - first_printed)),
        b.page_number_vertical == 1 ? VekPageBand::kTop : VekPageBand::kBottom, Align(b.page_number_horizontal, 2));
  }
  return n;
}
