/*
 * Fills print sheets with a machine's defaults and builds a sheet for a drawing file from its
 * header. VekPrn_QuzDefReadByKind does the core work: the two narrower readers call it,
 * VekPrn_MakeForDrawing calls it with the drawing kind read from the header, and
 * VekPrn_Def_AutoPen reads the defaults into a scratch sheet only to copy its pen block.
 * MakeForDrawing keeps a fixed order: defaults first, then stored conditions, then header values,
 * then layout, with automatic pens last. Each later step therefore sees the final paper, extents
 * and pen mode.
 */
#include "spooler/sheetdefs/sheet_defaults.h"

#include <cstdint>
#include <cstring>

#include "toolframe/path_base_name.h"
#include "maker/settings/settings.h"
#include "spooler/printobj/print_object.h"
#include "platform/kernel/crt.h"
#include "spooler/drawing_head.h"
#include "spooler/pinfo/draw_kind_id.h"
#include "spooler/pinfo/pinfo_sheet.h"
#include "spooler/sheetdefs/sheet_layout.h"
#include "spooler/sheetdefs/sheet_paper.h"
#include "toolframe/printsheet/sheet_versions.h"

namespace {

// Drawing-header fields the sheet is made from.
constexpr int kHeadKindName = 54;  // 16 bytes
// Byte offsets of the header's four doubles: min x, min y, max x and max y, each 8 bytes apart.
constexpr int kHeadMinX = 82, kHeadMinY = 90, kHeadMaxX = 98, kHeadMaxY = 106;

// memcpy reads the double from any byte offset without needing alignment.
double HeadDouble(const unsigned char* head, int at) {
  double value;
  std::memcpy(&value, head + at, sizeof value);
  return value;
}

}  // namespace

// Three VekR3Ctl_PshRep passes run first: by machine, with 0, and, for output class 1 only, by
// drawing kind. The sheet defaults follow. The paper those passes leave is then measured, matched
// back to a standard A or B paper, clamped to the model's range and stored as the standard input
// of object 1 or 7. Example: an A1 sheet on model 8021 becomes index 3, which is lifted to 7, so
// the result is A3.
int VekPrn_QuzDefReadByKind(int machine_id, int sheet_kind, int drawing_kind_id, VekPrintCondition* sheet) {
  const int output_class = VekPrn_OutputClass(sheet_kind);
  VekR3Ctl_PshRep(1, sheet_kind, machine_id, 0, sheet);
  VekR3Ctl_PshRep(2, sheet_kind, 0, 0, sheet);
  if (output_class == 1) VekR3Ctl_PshRep(3, sheet_kind, drawing_kind_id, 0, sheet);
  VekPrn_SheetDefaults(sheet_kind, sheet);
  sheet->output_code = static_cast<uint16_t>(sheet_kind);
  double width = 0, height = 0;
  VekPrn_PaperSizeOfSheet(&sheet->paper, &width, &height);
  int series = 0, orientation = 0, number = 0;
  // Height goes first. A custom size becomes the smallest standard paper that holds it.
  VekPrn_PaperFromSize(height, width, &series, &orientation, &number);
  VekPrn_PaperRangeClamp(machine_id, &series, orientation, &number);
  VekR3Ctl_Object_SetStanderdInputtoPsh_ofObjID(output_class == 1 ? 1 : 7, machine_id, series, orientation, number,
                                                sheet);
  return 1;
}

int VekPrn_QuzDefRead(int machine_id, int drawing_kind_id, VekPrintCondition* sheet) {
  return VekPrn_QuzDefReadByKind(machine_id, 1, drawing_kind_id, sheet);
}

int VekPrn_QuzDefReadKind(int machine_id, int /*ignored*/, int sheet_kind, VekPrintCondition* sheet) {
  return VekPrn_QuzDefReadByKind(machine_id, sheet_kind, 0, sheet);
}

int VekPrn_MakeForDrawing(int machine_id, const char* drawing_path, VekPrintCondition* sheet) {
  unsigned char head[kDrawingHeadSize] = {};
  // A file shorter than a header is no drawing: its "extents" would be
  // whatever the buffer held.
  if (!drawing_path || !sheet || VekDb_Head_DirectReadCount(drawing_path, head) != kDrawingHeadSize) return 1;
  crt_stat_t info{};
  // If stat fails the size counts as 0, so file_kb becomes 0 and the sheet is still made.
  const uint64_t bytes = crt_stat(drawing_path, &info) == 0 ? static_cast<uint64_t>(info.size) : 0;
  const int drawing_kind_id = VekImg_DrawIdOfName(reinterpret_cast<const char*>(head + kHeadKindName));

  VekPrn_QuzDefRead(machine_id, drawing_kind_id, sheet);
  // Conditions the CAD application stored in the drawing for this machine's
  // series replace the defaults; they come bound to the series' key, so the
  // sheet is given back to this machine. A machine set to lay its own
  // defaults over stored conditions gets them again on top.
  if (VekPInfo_ReadPrintSheet(drawing_path, sheet) == 1) {
    sheet->machine_id = machine_id;
    if (VekIni_ReadMid_Def_HardInner(machine_id) == 1)
      VekPrn_QuzDefReadByKind(machine_id, 1, drawing_kind_id, sheet);
  }
  // Any nonzero background byte becomes 1.
  sheet->drawing_flag = head[kHeadBackgroundFlag] != 0 ? 1 : 0;
  // Extents are max minus min of the header rectangle. For example, 10..430 by 20..317 gives 420 x
  // 297.
  sheet->extent_x = HeadDouble(head, kHeadMaxX) - HeadDouble(head, kHeadMinX);
  sheet->extent_y = HeadDouble(head, kHeadMaxY) - HeadDouble(head, kHeadMinY);
  // Rounds up to whole KB: 5000 bytes give 5 and 2048 give 2.
  sheet->file_kb = static_cast<uint32_t>((bytes + 1023) / 1024);
  char name[MAX_PATH];
  Path_BaseName(drawing_path, name, sizeof name);
  VekPrn_SetText(sheet, kVekPrnTextName, name);
  VekPrn_SetText(sheet, kVekPrnTextName2, name);
  sheet->block.drawing_kind_id = static_cast<uint16_t>(drawing_kind_id);
  // This is written after the defaults, which set 300, so a sheet made for a drawing ends up
  // marked 200.
  sheet->version_second = kVekPrintSheetVersion200;
  // Layout reads the extents and the paper, so it must run after both are final.
  VekPrn_CalcLayoutPaper(sheet);
  VekPrn_Def_AutoPen(sheet);
  return 0;
}

// Only pen mode 1 asks for this. Setting mode 2 afterwards makes a second call do nothing. The
// whole pen block is replaced from defaults read for the sheet's own machine and drawing kind.
void VekPrn_Def_AutoPen(VekPrintCondition* sheet) {
  if (!sheet || sheet->block.tail.pen_mode != 1) return;
  VekPrintCondition defaults;
  std::memset(&defaults, 0, sizeof defaults);
  VekPrn_QuzDefRead(sheet->machine_id, sheet->block.drawing_kind_id, &defaults);
  const uint16_t source_kind = sheet->block.tail.source_kind;
  std::memcpy(&sheet->block, &defaults.block, sizeof sheet->block);
  // The block copy overwrote the source kind, so the saved value is put back.
  sheet->block.tail.source_kind = source_kind;
  sheet->block.tail.pen_mode = 2;
}
