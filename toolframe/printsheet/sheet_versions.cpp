/*
 * Fills a print sheet's version-300 defaults and converts sheets between the version-200 and
 * version-300 text forms. Both conversions use ConvertTexts, which runs one text conversion over
 * the three name texts. Unless the output code is 1, 6 or 7, it also covers the four page texts.
 * The version words decide whether any work is needed. The upgrade first applies the defaults for
 * the sheet's own output code, then fills the fields those defaults leave. It converts the texts,
 * commits the placement and repairs the pen rows.
 */
#include "toolframe/printsheet/sheet_versions.h"

#include <cstring>

#include "base/devdef/pstr.h"

namespace {

// Codes whose pen block carries only its name text; the others carry the
// four page texts as well.
bool NameOnlyCode(int output_code) {
  return output_code == 1 || output_code == 6 || output_code == 7;
}

constexpr VekPrnTextField kPageTexts[] = {kVekPrnTextTopTitle, kVekPrnTextBottomTitle,
                                          kVekPrnTextPagePrefix, kVekPrnTextPageSuffix};

template <typename Convert>
void ConvertTexts(VekPrintCondition* sheet, Convert convert) {
  // Each conversion is given its field's capacity from VekPrn_TextCapacity, so it works within
  // that field.
  auto one = [&](VekPrnTextField field) {
    convert(VekPrn_TextField(sheet, field), VekPrn_TextCapacity(field));
  };
  one(kVekPrnTextName);
  one(kVekPrnTextName2);
  one(kVekPrnTextBlockName);
  if (!NameOnlyCode(sheet->output_code)) {
    for (VekPrnTextField field : kPageTexts) one(field);
  }
}

}  // namespace

int VekPrn_SheetDefaults(int kind, VekPrintCondition* sheet) {
  if (sheet == nullptr) return 0;
  sheet->version_first = kVekPrintSheetVersion300;
  sheet->version_second = kVekPrintSheetVersion300;
  sheet->block.version = kVekPrintSheetVersion300;
  std::memset(sheet->defaults_zero_207, 0, sizeof sheet->defaults_zero_207);
  sheet->pen_select_mode = 1;
  sheet->pen_select_values[0] = 3;
  sheet->pen_select_values[1] = 3;
  sheet->pen_select_values[2] = 4;
  sheet->pen_select_values[3] = 1;
  sheet->job_start = 1;
  sheet->job_end = 1;
  sheet->job_max_x_words.word_226 = 0;
  sheet->job_max_x_words.word_230 = 0;
  sheet->drawing_flag = 0;
  sheet->image_clip_kind = -1;
  sheet->pen_colours_from_sheet = 0;
  sheet->defaults_zero_318 = 0;
  sheet->defaults_zero_359 = 0;
  sheet->defaults_zero_365 = 0;
  sheet->defaults_zero_366 = 0;
  sheet->file_flags = 0;
  sheet->defaults_zero_368 = 0;

  // Kind 0 stops after the common defaults and leaves output_code as it was, so upgrading a sheet
  // whose code is 0 keeps that code.
  if (kind == 0) return 1;
  const int output_class = VekPrn_OutputClass(kind);
  if (output_class == 1) {
    sheet->output_code = static_cast<uint16_t>(kind);
    return 1;
  }
  // Class 2 also sets the flag in the page body; any other class, such as 13, which
  // VekPrn_OutputClass returns unchanged, gives 0 with the common fields already written.
  if (output_class == 2) {
    sheet->output_code = static_cast<uint16_t>(kind);
    sheet->block.body.pages.class2_flag = 1;
    return 1;
  }
  return 0;
}

void VekPrn_PrintSheetToVer200(int /*machine_id*/, VekPrintCondition* sheet) {
  if (sheet == nullptr) return;
  // Either word at 200 counts as already converted, so a repeated call does not convert the texts
  // a second time.
  if (sheet->version_first == kVekPrintSheetVersion200 ||
      sheet->version_second == kVekPrintSheetVersion200) {
    return;
  }
  sheet->version_first = kVekPrintSheetVersion200;
  sheet->version_second = kVekPrintSheetVersion200;
  sheet->several_names = NameOnlyCode(sheet->output_code) ? 0 : 1;
  ConvertTexts(sheet, [](char* field, size_t capacity) { PStr_FromCStr(field, capacity); });
  sheet->remote = 0;
}

void VekPrn_PrintSheetToVer300(int machine_id, VekPrintCondition* sheet) {
  if (sheet == nullptr) return;
  VekPrnBlockTail& tail = sheet->block.tail;
  // This copy runs before the version check, so it applies to version-300 sheets as well.
  if (NameOnlyCode(sheet->output_code) && tail.modes_kind10.single_byte == 0) {
    // Both sets are 16-byte runs of packed pairs; copy them as bytes.
    std::memcpy(&tail.modes_kind10, &tail.modes_kind0, 16);
  }
  // Only the first word is checked here, while the down-conversion checks both.
  if (sheet->version_first == kVekPrintSheetVersion300) return;

  // The defaults overwrite carried fields such as pen_select_values, file_flags and drawing_flag
  // with their version-300 values.
  VekPrn_SheetDefaults(sheet->output_code, sheet);
  // several_names takes the low byte of block.drawing_kind_id, e.g. 0x0102 gives 2.
  sheet->several_names = static_cast<uint8_t>(sheet->block.drawing_kind_id & 0xFF);
  sheet->block.second_machine_id = machine_id;
  sheet->machine_id = machine_id;
  sheet->background_marks[0] = 1;
  sheet->calc_pen_mode2 = 1;

  ConvertTexts(sheet, [](char* field, size_t capacity) { PStr_ToCStr(field, capacity); });

  VekPrn_CommitPlacement(sheet);
  tail.pen_mode = 2;

  // Only the pens layout has pen rows: in a class-2 sheet the same bytes are
  // the titles and page texts, which the row fix would overwrite.
  for (int n = 1; n <= 10 && VekPrn_OutputClass(sheet->output_code) != 2; ++n) {
    VekPenAttrRow* row = VekPrn_PenRow(sheet, n);
    if (row->holder_kind <= 0) continue;
    if (row->pen_number < 0) row->pen_number = 0;
    if (row->holder_pen < 1) row->holder_pen = 1;
  }
  sheet->remote = 0;
}
