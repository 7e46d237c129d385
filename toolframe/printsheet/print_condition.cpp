/*
 * Gives access to the packed print-condition record: the output class of a code, the working and
 * committed transforms, committing the placement, pen rows and their groups, text print modes by
 * font kind, the paper description, and the fixed text fields. Every accessor turns a null record
 * and any number out of its range into nullptr, 0 or no action. Text fields are found by byte
 * offset: the field's enum value is its offset in the record and VekPrn_TextCapacity gives its
 * size, so the two must agree. VekPrn_CommitPlacement copies the working placement into the
 * committed copy that the layout leaves alone for fixed scales.
 */
#include "toolframe/printsheet/print_condition.h"

#include <cstring>

#include "toolframe/printsheet/fixed_text.h"

// Codes 2, 3, 4, 5, 9 and 12 are class 2; 1, 6, 7, 8, 10 and 11 are class 1; any other code comes
// back unchanged, for example 0 or 13.
int VekPrn_OutputClass(int output_code) {
  switch (output_code) {
    case 2: case 3: case 4: case 5: case 9: case 12:
      return 2;
    case 1: case 6: case 7: case 8: case 10: case 11:
      return 1;
    default:
      return output_code;
  }
}

// The transforms are byte spans in the record, so memcpy is the only access:
// a double* into a packed record would be misaligned.
void VekPrn_GetTransform(const VekPrintCondition* sheet, double out[16]) {
  std::memcpy(out, sheet->transform, sizeof sheet->transform);
}
void VekPrn_SetTransform(VekPrintCondition* sheet, const double in[16]) {
  std::memcpy(sheet->transform, in, sizeof sheet->transform);
}
void VekPrn_GetCommittedTransform(const VekPrintCondition* sheet, double out[16]) {
  std::memcpy(out, sheet->committed_transform, sizeof sheet->committed_transform);
}
void VekPrn_SetCommittedTransform(VekPrintCondition* sheet, const double in[16]) {
  std::memcpy(sheet->committed_transform, in, sizeof sheet->committed_transform);
}

// Copies the five placement doubles, placement_value, the transform bytes and mirror into their
// committed counterparts; a null sheet is ignored.
void VekPrn_CommitPlacement(VekPrintCondition* sheet) {
  if (sheet == nullptr) return;
  sheet->committed_x_offset = sheet->x_offset;
  sheet->committed_y_offset = sheet->y_offset;
  sheet->committed_angle = sheet->angle;
  sheet->committed_x_scale = sheet->x_scale;
  sheet->committed_y_scale = sheet->y_scale;
  sheet->committed_placement_value = sheet->placement_value;
  std::memcpy(sheet->committed_transform, sheet->transform, sizeof sheet->transform);
  sheet->committed_mirror = sheet->mirror;
}

// n is 1-based: n = 1 is rows[0], and anything outside 1..10 gives nullptr.
VekPenAttrRow* VekPrn_PenRow(VekPrintCondition* sheet, int n) {
  if (sheet == nullptr || n < 1 || n > 10) return nullptr;
  return &sheet->block.body.pens.rows[n - 1];
}
const VekPenAttrRow* VekPrn_PenRow(const VekPrintCondition* sheet, int n) {
  if (sheet == nullptr || n < 1 || n > 10) return nullptr;
  return &sheet->block.body.pens.rows[n - 1];
}

// Group numbers 1 to 4 pick one of four named fields; other numbers and a null row read as 0.
int VekPenRow_GroupThickness(const VekPenAttrRow* row, int g) {
  if (row == nullptr) return 0;
  switch (g) {
    case 1: return row->group_thickness_1;
    case 2: return row->group_thickness_2;
    case 3: return row->group_thickness_3;
    case 4: return row->group_thickness_4;
    default: return 0;
  }
}
int VekPenRow_GroupColour(const VekPenAttrRow* row, int g) {
  if (row == nullptr) return 0;
  switch (g) {
    case 1: return row->group_colour_1;
    case 2: return row->group_colour_2;
    case 3: return row->group_colour_3;
    case 4: return row->group_colour_4;
    default: return 0;
  }
}
void VekPenRow_SetGroupThickness(VekPenAttrRow* row, int g, int value) {
  if (row == nullptr) return;
  // Narrowed to int16_t, so values outside that range are not stored as given.
  int16_t v = static_cast<int16_t>(value);
  switch (g) {
    case 1: row->group_thickness_1 = v; break;
    case 2: row->group_thickness_2 = v; break;
    case 3: row->group_thickness_3 = v; break;
    case 4: row->group_thickness_4 = v; break;
    default: break;
  }
}
void VekPenRow_SetGroupColour(VekPenAttrRow* row, int g, int value) {
  if (row == nullptr) return;
  int16_t v = static_cast<int16_t>(value);
  switch (g) {
    case 1: row->group_colour_1 = v; break;
    case 2: row->group_colour_2 = v; break;
    case 3: row->group_colour_3 = v; break;
    case 4: row->group_colour_4 = v; break;
    default: break;
  }
}

namespace {

// The mode pair of a font kind. The pairs are packed structs of alignment 1,
// so pointers to them are sound; their i16 members are read by value.
const VekTextModePair* ModePair(const VekPrintCondition* sheet, int font_kind) {
  const VekPrnBlockTail& tail = sheet->block.tail;
  switch (font_kind) {
    case 0: return &tail.modes_kind0;
    case 1: return &tail.modes_kind1;
    case 2: return &tail.modes_kind2;
    // Kinds 98 and 99 share one pair; unknown kinds give nullptr, which both mode accessors turn
    // into a 0 result.
    case 98: case 99: return &tail.modes_kind98_99;
    case 10: return &tail.modes_kind10;
    case 11: return &tail.modes_kind11;
    case 12: return &tail.modes_kind12;
    default: return nullptr;
  }
}

}  // namespace

int VekPrn_TextPrintMode(const VekPrintCondition* sheet, int font_kind, int* single_byte,
                         int* double_byte) {
  if (sheet == nullptr) return 0;
  const VekTextModePair* pair = ModePair(sheet, font_kind);
  if (pair == nullptr) return 0;
  if (single_byte != nullptr) *single_byte = pair->single_byte;
  if (double_byte != nullptr) *double_byte = pair->double_byte;
  return 1;
}

int VekPrn_SetTextPrintMode(VekPrintCondition* sheet, int font_kind, int single_byte,
                            int double_byte) {
  if (sheet == nullptr) return 0;
  // ModePair takes a const record; the pointer it returns points into the caller's non-const
  // sheet, so writing through it is allowed.
  VekTextModePair* pair = const_cast<VekTextModePair*>(ModePair(sheet, font_kind));
  if (pair == nullptr) return 0;
  pair->single_byte = static_cast<int16_t>(single_byte);
  pair->double_byte = static_cast<int16_t>(double_byte);
  return 1;
}

// Only the custom member of the size union is written; the series fields it overlays are not
// cleared separately.
void VekPaper_SetCustom(VekPaperDesc* paper, float width_mm, float height_mm) {
  if (paper == nullptr) return;
  paper->paper_kind = kVekPaperKindCustom;
  paper->size.custom.width_mm = width_mm;
  paper->size.custom.height_mm = height_mm;
}

// The series number itself becomes paper_kind, so (2, 1, 4) is A4 portrait as the fixture uses it.
void VekPaper_SetSeries(VekPaperDesc* paper, int series, int orientation, int number) {
  if (paper == nullptr) return;
  paper->paper_kind = static_cast<int16_t>(series);
  paper->size.series.orientation = static_cast<uint16_t>(orientation);
  paper->size.series.number = static_cast<uint16_t>(number);
}

// Capacities include the terminating zero: the 25-byte name holds 24 bytes of text. An unknown
// enum value gives 0, which VekPrn_TextField treats as no field.
size_t VekPrn_TextCapacity(VekPrnTextField field) {
  switch (field) {
    case kVekPrnTextName: return 25;
    case kVekPrnTextName2: return 21;
    case kVekPrnTextBlockName: return 17;
    case kVekPrnTextTopTitle:
    case kVekPrnTextBottomTitle: return 81;
    case kVekPrnTextPagePrefix:
    case kVekPrnTextPageSuffix: return 11;
    case kVekPrnTextInfo1:
    case kVekPrnTextInfo2:
    case kVekPrnTextInfo3: return 30;
  }
  return 0;
}

char* VekPrn_TextField(VekPrintCondition* sheet, VekPrnTextField field) {
  if (sheet == nullptr || VekPrn_TextCapacity(field) == 0) return nullptr;
  // The enum value is the field's byte offset from the start of the record.
  return reinterpret_cast<char*>(sheet) + static_cast<int>(field);
}

const char* VekPrn_TextField(const VekPrintCondition* sheet, VekPrnTextField field) {
  if (sheet == nullptr || VekPrn_TextCapacity(field) == 0) return nullptr;
  return reinterpret_cast<const char*>(sheet) + static_cast<int>(field);
}

size_t VekPrn_GetText(const VekPrintCondition* sheet, VekPrnTextField field, char* out,
                      size_t out_size) {
  const char* bytes = VekPrn_TextField(sheet, field);
  // An unknown field or null sheet still leaves out empty when it has room.
  if (bytes == nullptr) {
    if (out != nullptr && out_size > 0) out[0] = 0;
    return 0;
  }
  return FixedText_Get(bytes, VekPrn_TextCapacity(field), out, out_size);
}

size_t VekPrn_SetText(VekPrintCondition* sheet, VekPrnTextField field, const char* text) {
  char* bytes = VekPrn_TextField(sheet, field);
  if (bytes == nullptr) return 0;
  // A null text stores the empty text; the text is cut on a character boundary to capacity - 1
  // bytes.
  return FixedText_Put(bytes, VekPrn_TextCapacity(field), text);
}
