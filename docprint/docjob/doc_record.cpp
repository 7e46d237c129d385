// The sheet record of a document job and the operator's choices in it.
#include <cstring>
#include <string>

#include "docprint/docjob/doc_job.h"
#include "docprint/docjob/prn_transfer.h"
#include "docprint/docjob/sheet_info.h"
#include "maker/drawimage/drawimage.h"
#include "spooler/drawing_head.h"
#include "spooler/pinfo/pinfo_sheet.h"
#include "spooler/sheetdefs/sheet_defaults.h"
#include "spooler/sheetdefs/sheet_layout.h"
#include "toolframe/dos_files.h"
#include "toolframe/placement/layout.h"
#include "toolframe/printsheet/sheet_path.h"
#include "tools/printerfiles/printer_ppt.h"

namespace {

// Path bytes start at record offset 0; the title is written at offset 81.
constexpr size_t kPathField = 80;       // record offset 0 up to the title at 81
// kRecordTitle bounds the title at offset 81; kSheetTitle bounds the print condition's two name
// fields.
constexpr size_t kRecordTitle = 32;
constexpr size_t kSheetTitle = 20;
constexpr double kMarginMm = 15.0;

unsigned char* recordBytes(VekSheetRecord* r) { return reinterpret_cast<unsigned char*>(r); }

template <typename T>
T readAt(const unsigned char* bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}
template <typename T>
void writeAt(unsigned char* bytes, size_t offset, T value) {
  std::memcpy(bytes + offset, &value, sizeof value);
}

// The record names the document by its full suite path, a native path inside
// the suite root by its drive letter. A document whose path still does not
// fit record offset 0 is printed through a copy of a short name in the work
// folder: the path would otherwise run over the title, version, id and
// extents that follow it.
bool fitPath(const DocJobVariant& v, std::string* document) {
  std::string full, why;
  if (VekSheet_DrawingPathFor(document->c_str(), &full, &why)) {
    *document = full;
    return true;
  }
  std::string copy;
  // The copy keeps the document's extension so its sheet kind stays the same.
  if (!DocJob_TempName(v, DocJob_Extension(document->c_str()).c_str(), &copy)) return false;
  // A copy name longer than the field, or a failed copy, removes the reserved name and ends the
  // job.
  if (copy.size() > kPathField || !VekDos_CopyFile(document->c_str(), copy.c_str())) {
    VekDos_RemoveFile(copy.c_str());
    return false;
  }
  *document = copy;
  return true;
}

void setDrawingFields(const char* path, VekSheetRecord* record) {
  unsigned char head[kDrawingHeadSize] = {};
  unsigned char* r = recordBytes(record);
  // Without a readable head, offsets 114 and 116 and the extents keep the values they had.
  if (!VekDb_Head_DirectRead(path, head)) return;
  writeAt<int16_t>(r, 114, readAt<int16_t>(head, 0));
  char kind_text[17] = {};
  std::memcpy(kind_text, head + 54, 16);
  int32_t id = 0;
  // A kind text the image library does not map, or maps to 0, falls back to id 9.
  if (!VekIMG_ZFile_GetDrawID(kind_text, &id, 0) || id == 0) id = 9;
  writeAt<int16_t>(r, 116, static_cast<int16_t>(id));
  // Extents are differences of head doubles: 98 minus 82 for the width, 106 minus 90 for the
  // height.
  record->drawing_width = readAt<double>(head, 98) - readAt<double>(head, 82);
  record->drawing_height = readAt<double>(head, 106) - readAt<double>(head, 90);
}

void takeBuiltInCondition(const DocJobVariant& v, const char* path, VekPrintCondition* print) {
  // Without transfer the print sheet is read as stored; with it, a raster condition found for the
  // document is moved to the session machine.
  if (!v.transfer_conditions) {
    VekPInfo_ReadPrintSheet(path, print);
    return;
  }
  VekPrintCondition found;
  if (SheetInfo_FindRaster(path, &found)) {
    PrnCond_TransferToMachine(static_cast<int>(v.session_id), &found);
    std::memcpy(print, &found, sizeof found);
  } else {
    // With no raster condition found, the session's default condition is kept and only given
    // automatic pens and a recomputed paper layout.
    VekPrn_Def_AutoPen(print);
    VekPrn_CalcLayoutPaper(print);
  }
}

}  // namespace

int DocJob_FillRecord(const DocJobVariant& v, std::string* document, const char* title, VekSheetRecord* record) {
  if (DocJob_Stopped(v)) return 1;
  const int kind = DocJob_SheetKind(document->c_str());
  // The kind is decided on the document as given, before fitPath may rewrite the path.
  if (kind == 0) return 0;
  if (!fitPath(v, document)) return 0;
  std::memset(record->drawing_path, 0, sizeof record->drawing_path);
  // The field is cleared first so no bytes of an earlier path remain after this one.
  std::memcpy(record->drawing_path, document->data(), document->size());
  DocJob_CutText(title ? title : "", kRecordTitle, reinterpret_cast<char*>(recordBytes(record) + 81));
  if (kind == 1) setDrawingFields(document->c_str(), record);
  // A session machine that cannot be read ends the job.
  if (!device_machine_read(static_cast<int>(v.session_id), &record->device)) return 0;
  // Only drawings pass their id from offset 116 to the defaults lookup; other kinds use 0.
  const int drawing_id = kind == 1 ? readAt<int16_t>(recordBytes(record), 116) : 0;
  if (!VekPrn_QuzDefReadByKind(static_cast<int>(v.session_id), kind, drawing_id, &record->print)) return 0;
  VekPrintCondition& print = record->print;
  // For kind 1 these come from the drawing head; other kinds take whatever the record held, 0
  // after DocJob_RunVariant's clearing.
  print.extent_y = record->drawing_height;
  print.extent_x = record->drawing_width;
  if (kind == 1) {
    // The built-in condition overwrites the defaults, so machine id, output code and pen use bits
    // are set again after it, with every pen and group pen marked used.
    takeBuiltInCondition(v, document->c_str(), &print);
    print.machine_id = static_cast<int32_t>(v.session_id);
    print.output_code = 1;
    std::memset(print.pen_use_bits, 0xFF, sizeof print.pen_use_bits);
    std::memset(print.group_pen_use_bits, 0xFF, sizeof print.group_pen_use_bits);
  }
  if (title && *title) {
    // Both name fields get the same title cut to 20 bytes; a null or empty title leaves the
    // defaults' names.
    char cut[kSheetTitle + 1];
    DocJob_CutText(title, kSheetTitle, cut);
    std::memset(print.name, 0, sizeof print.name);
    std::memset(print.name2, 0, sizeof print.name2);
    std::memcpy(print.name, cut, std::strlen(cut));
    std::memcpy(print.name2, cut, std::strlen(cut));
  }
  print.copies = 1;
  print.background_marks[0] = 0;
  return 1;
}

int DocJob_ApplyDialog(const DocJobVariant& v, const DEVMODEA* devmode, VekSheetRecord* record,
                       const PrintChoice* choice) {
  if (DocJob_Stopped(v)) return 1;
  VekPrintCondition& print = record->print;
  print.paper.paper_kind = kVekPaperKindCustom;
  if (devmode) VekPrn_PptToSheet(devmode, record);
  print.book_page_count = 1;
  print.book_page_index = 1;
  print.scale_selection = 0;
  print.no_margin = 1;
  print.placement_state = 2;
  print.alignment = 2;
  // A block shorter than 12 bytes carries no scaling, so the remembered one (0) is used.
  const int scaling = choice && choice->size >= 12 ? choice->scaling : 0;
  struct Row {
    uint8_t enlarge, shrink;
    double margin;
  };
  // Rows by scaling 0..5 give enlarge and shrink codes and a margin; scalings 3 and 5 add 15 mm
  // margins, and an out-of-range scaling takes row 0. Scaling 4, for example, gives enlarge 1,
  // shrink 2 and no margin.
  static const Row kRows[6] = {{2, 2, 0}, {1, 1, 0}, {2, 2, 0}, {2, 2, kMarginMm}, {1, 2, 0}, {1, 2, kMarginMm}};
  const Row& row = kRows[scaling >= 1 && scaling <= 5 ? scaling : 0];
  print.enlarge = row.enlarge;
  print.shrink = row.shrink;
  print.margin_y = row.margin;
  print.margin_x = row.margin;
  VekPrn_Layout(&print);
  // Drawing output (code 1) keeps scale selection 0 and gets no page range.
  if (print.output_code == 1) return 1;
  // Scaling 1 selects -1, scalings 4 and 5 select -2, and 0, 2 and 3 select -3.
  print.scale_selection = static_cast<int16_t>(scaling == 1 ? -1 : (scaling == 4 || scaling == 5) ? -2 : -3);
  // The range fields lie above byte 23, so only a block of 24 bytes or more sets them; flag 2
  // means a range, 1 all pages.
  const bool ranged = choice && choice->size > 23 && choice->range != 0;
  print.page_range_flag = ranged ? 2 : 1;
  if (choice && choice->size > 23) {
    print.block.body.pages.range_first = static_cast<int16_t>(choice->first_page);
    print.block.body.pages.range_last = static_cast<int16_t>(choice->last_page);
  }
  return 1;
}
