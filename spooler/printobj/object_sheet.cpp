// Which print object a sheet is, and the three parts of a print sheet that
// the spooler's defaults take from the library.
#include <strings.h>

#include <cstring>

#include "base/devdef/device_def.h"
#include "platform/kernel/text.h"
#include "spooler/printobj/print_object.h"
#include "toolframe/printsheet/print_condition.h"
#include "toolframe/printsheet/sheet_record.h"

namespace {

// The extension of a bounded path text (after its last dot behind the last
// separator); "" when none. A trail byte 0x5C never counts as a separator.
const char* ExtensionOf(const char* path, size_t size, char* out, size_t out_size) {
  size_t end = strnlen(path, size);
  size_t dot = end;
  for (size_t i = 0; i < end; ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (Kernel_IsLeadByte(c)) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/') dot = end;
    else if (c == '.') dot = i;
  }
  size_t n = end - dot < out_size - 1 ? end - dot : out_size - 1;
  std::memcpy(out, path + dot, n);
  out[n] = '\0';
  return out;
}

bool IsStep(const VekSheetRecord* record) {
  if (!record) return false;
  char ext[8];
  ExtensionOf(record->drawing_path, sizeof record->drawing_path, ext, sizeof ext);
  return strcasecmp(ext, ".SFC") == 0 || strcasecmp(ext, ".P21") == 0;
}

constexpr int16_t kIsoHolderKind = 20;
constexpr int16_t kPenHolderKind = 1;
constexpr int kPenHolderColours = 8;  // the plotter pens' colour codes 1..8

}  // namespace

int VekR3Ctl_GetObjectSheet(const VekPrintCondition* sheet, const VekSheetRecord* record) {
  if (record) sheet = &record->print;
  if (!sheet) return 0;
  switch (sheet->output_code) {
    case 1: {
      const int source = sheet->block.tail.source_kind;
      if (source >= 1 && source <= 3) return 3;
      if (source >= 101 && source <= 104) return 4;
      if (IsStep(record)) return 9;
      return sheet->drawing_flag > 0 ? 2 : 1;
    }
    case 10: return 4;
    case 2: return 5;
    case 12: return 6;
    case 4: return 7;
    default: return 0;
  }
}

int VekR3Ctl_PshRep(int part, int sheet_kind, int value, int /*zero*/, VekPrintCondition* sheet) {
  if (!sheet) return 0;
  switch (part) {
    case 1: {
      sheet->machine_id = value;
      const int object = VekPrn_OutputClass(sheet_kind) == 1 ? 1 : 7;
      VekStdInput in;
      if (VekR3Ctl_Object_GetStanderdInput(object, value, &in)) {
        VekR3Ctl_Object_SetStanderdInputtoPsh(&in, 0, 0, 0, sheet);
      }
      return 1;
    }
    case 2:
      sheet->copies = 1;
      sheet->print_items = 7;
      sheet->placement_state = 2;
      sheet->alignment = 0;
      sheet->enlarge = 2;
      sheet->shrink = 2;
      return 1;
    case 3: {
      sheet->block.drawing_kind_id = static_cast<uint16_t>(value);
      VekStkHold pens;
      int status = -1;
      device_stkhold_read(sheet->machine_id, &pens, &status);
      if (status != 0) return 1;
      const int count = pens.pen_count < 10 ? pens.pen_count : 10;
      // Pen n in colour n (1 black, 2 blue, 3 red, ...) at a width of its
      // own, 0.25, 0.5, 0.7 mm for the first three, in the ISO holder where
      // the machine has one, else in its plotter pen holder: a row that
      // named the holder's pen alone printed every line black at the
      // thinnest width.
      static constexpr int16_t kIsoWidthCodes[10] = {3, 5, 7, 4, 2, 6, 8, 1, 9, 10};
      static constexpr int16_t kPenWidthCodes[10] = {4, 7, 9, 5, 3, 8, 10, 2, 11, 12};
      const bool iso = pens.holder20[0] != 0, pen_holder = pens.holders[0] != 0;
      for (int n = 1; n <= count; ++n) {
        VekPenAttrRow* row = VekPrn_PenRow(sheet, n);
        row->holder_pen = static_cast<int16_t>(n);
        if (iso) {
          row->holder_kind = kIsoHolderKind;
          row->thickness = kIsoWidthCodes[n - 1];
          row->colour = n;
        } else if (pen_holder) {
          row->holder_kind = kPenHolderKind;
          row->thickness = kPenWidthCodes[n - 1];
          row->colour = (n - 1) % kPenHolderColours + 1;
        }
      }
      return 1;
    }
    default:
      return 0;
  }
}
