/*
 * Builds a print condition (sheet) for one machine and one drawing, lets callers change named
 * fields, and lays the drawing out on the paper. VekPrnSheet_Defaults zeroes the sheet and applies
 * the library defaults. It then reads the machine's device definition for the paper size, opens
 * the drawing only to read its frame extents, and ends by calling VekPrnSheet_Place.
 * VekPrnSheet_SetField applies one "field=value" at a time after Defaults, checking each value's
 * range. Place runs the layout again, so it should follow the last SetField call. Every function
 * returns 1 on success, or 0 with a message in *error.
 */
#include "driver/plot/prnsheet_make.h"

#include <cstdlib>
#include <cstring>

#include "base/devdef/device_def.h"
#include "maker/drawdb/reader.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/file_reason.h"
#include "spooler/printobj/print_object.h"
#include "toolframe/placement/layout.h"
#include "toolframe/printsheet/sheet_versions.h"

namespace {

// Accepts only a whole base-10 number within [low, high]. Empty text, trailing characters ("12x"
// stops at 'x') and out-of-range values all fail. On failure *out is left untouched.
bool Number(const char* text, long low, long high, long* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < low || v > high) return false;
  *out = v;
  return true;
}

// Splits at the first slash, and each half must be 0..32767: "3/1" gives 3 and 1. "3" fails for
// lack of a slash, and "3/1/2" fails because "1/2" has trailing text.
bool Pair(const char* text, long* a, long* b) {
  const char* slash = std::strchr(text, '/');
  if (!slash) return false;
  const std::string first(text, size_t(slash - text));
  return Number(first.c_str(), 0, 32767, a) && Number(slash + 1, 0, 32767, b);
}

}  // namespace

// The memset comes first, so any field the defaults do not set starts at zero. If a later step
// fails, the sheet is left partly filled and 0 is returned.
int VekPrnSheet_Defaults(long mid, const char* drawing, VekPrintCondition* sheet, std::string* error) {
  std::memset(sheet, 0, sizeof *sheet);
  VekPrn_SheetDefaults(1, sheet);
  sheet->machine_id = int32_t(mid);
  sheet->block.second_machine_id = int32_t(mid);
  VekDeviceDef def;
  if (!device_machine_read(int(mid), &def)) {
    *error = "machine " + std::to_string(mid) + " has no device definition";
    return 0;
  }
  DBCB dbcb{};
  ODBX_DLL_INIT(&dbcb);
  // A nonzero rc gives the kernel's reason the path is unreadable; only when that reason is empty
  // does the message fall back to the reader's code.
  if (const int rc = ODB_OPEN_forREAD(&dbcb, drawing); rc != 0) {
    const std::string why = Kernel_WhyUnreadable(drawing);
    *error = "cannot read the drawing " + Kernel_UserPath(drawing) + ": " +
             (why.empty() ? "it is no drawing the reader takes (" + std::to_string(rc) + ")" : why);
    return 0;
  }
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The frame corners are read before the drawing is closed. Only the differences are kept as the
  // extents, so a frame from (5, 5) to (105, 55) gives 100 x 50.
  OGET_PFRAME(&dbcb, &x0, &y0, &x1, &y1);
  ODB_CLOSE(&dbcb);
  ODBX_DLL_FIN(&dbcb);
  sheet->extent_x = x1 - x0;
  sheet->extent_y = y1 - y0;
  // The machine's largest paper, as a custom size.
  sheet->paper.paper_kind = kVekPaperKindCustom;
  sheet->paper.size.custom.width_mm = float(VekDevDef_PaperWidthMm(&def));
  sheet->paper.size.custom.height_mm = float(VekDevDef_PaperHeightMm(&def));
  sheet->copies = 1;
  sheet->print_items = 7;
  // A drawing without a frame has nothing to fit: it prints at its own
  // size from the origin.
  const bool framed = sheet->extent_x > 0.00001 && sheet->extent_y > 0.00001;
  // An extent of 0.00001 or less on either axis counts as unframed; for example, a frame whose
  // corners are all 0 gives extents of 0 and selection -1.
  sheet->scale_selection = framed ? -3 : -1;
  sheet->x_scale = sheet->y_scale = 1.0;
  // Every pen 1..10 prints; texts: single-byte characters as text records,
  // double-byte ones in the stroke fonts.
  sheet->pen_use_bits[0] = 0xFF;
  sheet->pen_use_bits[1] = 0x03;
  // The same modes, 2 and 1, go to each font kind in the list. SetField "text" writes the same
  // list with other modes.
  for (int kind : {0, 1, 2, 10, 11, 12, 98}) VekPrn_SetTextPrintMode(sheet, kind, 2, 1);
  std::snprintf(sheet->name, sizeof sheet->name, "%s", "SHEET");
  // The result of Defaults is the placement's result, so a drawing that cannot be laid out fails
  // here too.
  return VekPrnSheet_Place(sheet, error);
}

int VekPrnSheet_Place(VekPrintCondition* sheet, std::string* error) {
  // Only a negative layout result is a failure; zero and positive results both succeed.
  const int rc = VekPrn_Layout(sheet);
  if (rc < 0) {
    *error = "the drawing cannot be placed on the paper (" + std::to_string(rc) + ")";
    return 0;
  }
  return 1;
}

// The field name is the text before the first '='; anything after it, further '=' included, is the
// value. Each branch assigns ok inside its condition. If the name matches but the value fails, ok
// becomes false, no later name matches, and the "unknown field" branch is skipped. The call then
// reports a bad value, leaving the sheet unchanged.
int VekPrnSheet_SetField(VekPrintCondition* sheet, const char* assignment, std::string* error) {
  const char* eq = std::strchr(assignment, '=');
  if (!eq) {
    *error = "not FIELD=VALUE";
    return 0;
  }
  const std::string field(assignment, size_t(eq - assignment));
  const char* value = eq + 1;
  long v = 0, w = 0;
  bool ok = true;
  // The range 0..255 keeps the value within the uint8_t it is stored in.
  if (field == "copies" && (ok = Number(value, 0, 255, &v))) {
    sheet->copies = uint8_t(v);
  } else if (field == "items" && (ok = Number(value, 0, 7, &v))) {
    sheet->print_items = uint8_t(v);
  } else if (field == "mode" && (ok = Number(value, 0, 7, &v))) {
    sheet->sheet_sub_kind = int16_t(v);
  } else if (field == "double" && (ok = Number(value, 0, 1, &v))) {
    sheet->double_sided = uint8_t(v);
  } else if (field == "binding" && (ok = Pair(value, &v, &w))) {
    sheet->binding_side = uint8_t(v);
    sheet->binding_margin_mm = uint16_t(w);
  } else if (field == "rip" && (ok = Number(value, 0, 1, &v))) {
    sheet->rip_output = uint8_t(v);
  } else if (field == "edge" && (ok = Number(value, 0, 255, &v))) {
    sheet->white_edge_width = uint8_t(v);
  } else if (field == "book" && (ok = Pair(value, &v, &w))) {
    sheet->book_page_count = uint16_t(v);
    sheet->book_page_index = uint16_t(w);
  } else if (field == "stamp" && (ok = Pair(value, &v, &w))) {
    // A stamp always switches page numbering on; nothing here switches it off again.
    sheet->page_numbering = 1;
    sheet->page_number_row = uint8_t(v);
    sheet->page_number_column = uint8_t(w);
  } else if (field == "start" && (ok = Number(value, -32768, 32767, &v))) {
    sheet->page_number_start = int16_t(v);
  } else if (field == "pens" && (ok = Number(value, 0, 1, &v))) {
    sheet->pen_colours_from_sheet = uint8_t(v);
  } else if (field == "machinepens" && (ok = Number(value, 0, 1, &v))) {
    // The machine's own pen rows (holder, width and colour of each pen), as
    // the spooler's print object gives a sheet it makes.
    if (v) ok = VekR3Ctl_PshRep(3, 1, sheet->block.drawing_kind_id, 0, sheet) == 1;
  } else if (field == "material" && (ok = Number(value, 0, 255, &v))) {
    sheet->material_number = uint8_t(v);
  } else if (field == "clip" && (ok = Number(value, -1, 2, &v))) {
    sheet->image_clip_kind = int16_t(v);
  } else if (field == "colour" && (ok = Number(value, 0, 2, &v))) {
    sheet->colour_mode = uint8_t(v);
  } else if (field == "text" && (ok = Pair(value, &v, &w) && v >= 0 && v <= 9 && w >= 0 && w <= 9)) {
    // The text print modes of single- and double-byte characters, every
    // font kind alike.
    for (int kind : {0, 1, 2, 10, 11, 12, 98}) VekPrn_SetTextPrintMode(sheet, kind, int(v), int(w));
  } else if (field == "title") {
    // The value is taken verbatim with no check, so an empty title is accepted.
    VekPrn_SetText(sheet, kVekPrnTextName, value);
  } else if (ok) {
    *error = "unknown field '" + field + "'";
    return 0;
  }
  if (!ok) {
    *error = "bad value for " + field + ": '" + value + "'";
    return 0;
  }
  return 1;
}
