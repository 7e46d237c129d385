/*
 * Turns a sheet's print condition and a text file into FTF. MkPdf_FtfHeader writes the paper lines
 * (a free size mapped to the largest standard sheet in it), the fixed unit, font-size and font
 * lines, then optional page-number, date and title lines; each line's place comes from PlaceKey
 * and its form from QuotedCommand. MkPdf_FtfTextLines doubles '#' and cuts a text line into pieces
 * of at most kMkPdfFtfLineMax bytes. MkPdf_TextToFtf reads the whole text, splits it on line
 * feeds, strips a CR before each one, and writes the header and pieces in a single write.
 */
#include "docprint/textftf/text_to_ftf.h"

#include <cstdio>
#include <cstring>

#include "driver/plot/drv_job.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/text.h"
#include "spooler/machine/machine.h"
#include "toolframe/placement/paper_sizes.h"
#include "toolframe/printsheet/fixed_text.h"

namespace {

// "#KEY{\"text\"}" and its line feed.
std::string QuotedCommand(const char* key, const std::string& text) {
  return std::string("#") + key + "{\"" + text + "\"}\n";
}

// The FTF's name of a standard paper row; empty when it has none.
std::string PaperName(int series, int number) {
  static const char* const kFanfold[] = {"9ｲﾝﾁ", "10ｲﾝﾁ", "11ｲﾝﾁ", "12ｲﾝﾁ", "13ｲﾝﾁ"};
  if (series == kVekPaperKindA || series == kVekPaperKindB)
    return (series == kVekPaperKindA ? "A" : "B") + std::to_string(number);
  // Other kinds inside the fanfold range index the table by their offset from the first fanfold
  // kind; any other kind has no name.
  if (series >= kVekPaperKindFanfoldFirst && series <= kVekPaperKindFanfoldLast)
    return kFanfold[series - kVekPaperKindFanfoldFirst];
  return {};
}

// The paper's name and orientation: a free size as the largest standard
// sheet inside it.
void Paper(const VekPrintCondition* sheet, std::string* name, int* orientation) {
  const VekPaperDesc paper = sheet->paper;
  // A free size takes the largest standard sheet that fits; when none fits, the name is empty and
  // the orientation stays 0, which the header writes as portrait.
  if (paper.paper_kind == kVekPaperKindCustom) {
    int series = 0, number = 0;
    *orientation = 0;
    if (VekPrn_StdSheetFitLargest(paper.size.custom.width_mm, paper.size.custom.height_mm, 0, &series, orientation,
                                  &number, nullptr, nullptr))
      *name = PaperName(series, number);
    else
      name->clear();
    return;
  }
  *name = PaperName(paper.paper_kind, paper.size.series.number);
  *orientation = paper.size.series.orientation;
}

// The header or footer key of a place: vertical 1 top, else bottom;
// horizontal 1 left, 2 middle, 3 right (no key for other places).
const char* PlaceKey(int vertical, int horizontal) {
  static const char* const kTop[] = {"HEADERLEFT", "HEADERMIDDLE", "HEADERRIGHT"};
  static const char* const kBottom[] = {"FOOTERLEFT", "FOOTERMIDDLE", "FOOTERRIGHT"};
  // A horizontal outside 1 to 3 has no key; any vertical other than 1, even 0, counts as the
  // bottom.
  if (horizontal < 1 || horizontal > 3) return nullptr;
  return (vertical == 1 ? kTop : kBottom)[horizontal - 1];
}

std::string PageNumberLine(const VekPrintCondition* sheet) {
  const VekPrnBlockPages& pages = sheet->block.body.pages;
  // A page of a book numbers as the book does; a book without numbers on
  // the PDF maker's machine prints none, elsewhere the text's own.
  const bool book_page = (VekPrn_GetBookFlags(sheet) & 1) != 0;
  const bool book_numbers = book_page && sheet->page_numbering != 0;
  // A book page without numbering prints no number on the PDF maker's machine; on other machines
  // it falls through to the text's own settings.
  if (book_page && !book_numbers && sheet->machine_id == kVekPdfMakerMid) return {};
  int on, vertical, horizontal, first;
  char prefix[12], suffix[12];
  if (book_numbers) {
    on = 1, vertical = sheet->page_number_row, horizontal = sheet->page_number_column;
    // Book numbers keep their start as it is and are framed by fixed dashes, so a start of -1
    // gives "-$-1P-".
    first = sheet->page_number_start;
    std::strcpy(prefix, "-");
    std::strcpy(suffix, "-");
  } else {
    on = pages.page_number_on, vertical = pages.page_number_vertical, horizontal = pages.page_number_horizontal;
    first = pages.first_page_number;
    // The fixed-width prefix and suffix fields are copied into 12-byte strings.
    FixedText_Get(pages.page_prefix, sizeof pages.page_prefix, prefix, sizeof prefix);
    FixedText_Get(pages.page_suffix, sizeof pages.page_suffix, suffix, sizeof suffix);
  }
  const char* key = PlaceKey(vertical, horizontal);
  // Numbering that is off, or one at a place without a key, gives no line.
  if (!on || !key) return {};
  // The text is prefix, '$', the first number, 'P', suffix: for example "P$3P頁".
  return QuotedCommand(key, std::string(prefix) + "$" + std::to_string(first) + "P" + suffix);
}

std::string DateLine(const VekPrintCondition* sheet) {
  const VekPrnBlockPages& pages = sheet->block.body.pages;
  if (!pages.date_on) return {};
  const int form = pages.date_form;
  // A form we do not know is written in the Western form at the right.
  const char* key = PlaceKey(pages.date_vertical, form == 1 || form == 2 ? pages.date_horizontal : 3);
  if (!key) return {};
  // Form 2 writes the era text, and every other form writes the Western text.
  return QuotedCommand(key, form == 2 ? "平成$y年$M月$D日" : "$Y年$M月$D日");
}

std::string TitleLine(uint8_t on, int horizontal, const char* field, size_t capacity, int vertical) {
  char title[96];
  FixedText_Get(field, capacity, title, sizeof title);
  const char* key = PlaceKey(vertical, horizontal);
  // A title that is switched on but has an empty text gives no line.
  if (!on || !title[0] || !key) return {};
  return QuotedCommand(key, title);
}

}  // namespace

std::string MkPdf_FtfHeader(const VekPrintCondition* sheet) {
  const VekPrnBlockPages& pages = sheet->block.body.pages;
  std::string name;
  int orientation = 0;
  Paper(sheet, &name, &orientation);
  const double font_size = pages.font_size;
  char numbers[96];
  std::string out = "#PAPERSIZE{" + name + "}\n";
  // Orientation 2 is landscape (横); any other value, 0 included, is portrait (縦).
  out += std::string("#PAPERDIR{") + (orientation == 2 ? "横" : "縦") + "}\n";
  out += "#UNIT{ﾐﾘ}\n";
  // The line space is the font size × 0.099 with one decimal: 10.5 gives 1.0 and 20 gives 2.0.
  std::snprintf(numbers, sizeof numbers, "#FONTSIZE{%.1lf}\n#FONTSPACE{0.0}\n#LINESPACE{%.1lf}\n", font_size,
                font_size * 0.099);
  out += numbers;
  out += "#FONT{\"ＭＳ 明朝\"}\n";
  out += PageNumberLine(sheet);
  out += DateLine(sheet);
  // Top titles go to vertical 1 (header) and bottom titles to vertical 2 (footer).
  out += TitleLine(pages.top_title_on, pages.top_title_horizontal, pages.top_title, sizeof pages.top_title, 1);
  out += TitleLine(pages.bottom_title_on, pages.bottom_title_horizontal, pages.bottom_title,
                   sizeof pages.bottom_title, 2);
  return out;
}

std::vector<std::string> MkPdf_FtfTextLines(const std::string& line) {
  // Starts with one empty piece, so an empty line returns one empty line.
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < line.size();) {
    // A lead byte pairs only when a byte follows it; a lead byte at the end of the line is taken
    // alone.
    const bool pair = Kernel_IsLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size();
    const std::string character = line[i] == '#' ? "##" : line.substr(i, pair ? 2 : 1);
    // A character or doubled '#' that would pass the limit opens a new piece, so no unit is ever
    // split.
    if (pieces.back().size() + character.size() > kMkPdfFtfLineMax) pieces.emplace_back();
    pieces.back() += character;
    i += pair ? 2 : 1;
  }
  return pieces;
}

int MkPdf_TextToFtf(const char* text_path, const VekPrintCondition* sheet, const char* ftf_path) {
  FILE* in = crt_fopen(text_path, "rb");
  if (!in) return 0;
  std::string text;
  char buffer[65536];
  // The whole file is read in 64 KiB blocks before anything is written.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
  const bool read = !std::ferror(in);
  std::fclose(in);
  if (!read) return 0;
  std::string ftf = MkPdf_FtfHeader(sheet);
  // An empty text gives the header alone; a final line feed ends the loop without adding an empty
  // line.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    // Only a CR just before the line feed is removed; other CRs stay in the text.
    if (end > start && text[end - 1] == '\r') --end;
    for (const std::string& piece : MkPdf_FtfTextLines(text.substr(start, end - start))) ftf += piece + "\n";
    start = next;
  }
  // The output is opened only after the input has been read, so a read failure creates no file.
  FILE* out = crt_fopen(ftf_path, "wb");
  if (!out) return 0;
  const bool written = std::fwrite(ftf.data(), 1, ftf.size(), out) == ftf.size();
  // A short write or a failed close removes the partly written file.
  if (std::fclose(out) != 0 || !written) {
    DeleteFile(ftf_path);
    return 0;
  }
  return 1;
}
