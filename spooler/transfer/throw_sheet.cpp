#include "spooler/transfer/throw_sheet.h"

#include <strings.h>

#include <cstring>

#include "maker/drawdb/reader.h"
#include "maker/settings/settings.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "spooler/transfer/throw_remote_internal.h"
#include "spooler/pinfo/pinfo_sheet.h"
#include "spooler/sheetdefs/sheet_defaults.h"
#include "spooler/sheetdefs/sheet_paper.h"
#include "toolframe/dos_files.h"
#include "toolframe/placement/layout.h"
#include "toolframe/printsheet/fixed_text.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "toolframe/printsheet/sheet_path.h"
#include "toolframe/printsheet/sheet_versions.h"

namespace {

constexpr size_t kSheetNameBytes = 34;
// Sheet sub-kind: one page job per sheet.
constexpr int16_t kSubKindPageJobs = 5;

// The frame's extents in millimetres: 1, or 0 when it cannot be read.
int DrawingFrame(const char* path, double* width, double* height) {
  DBCB dbcb{};
  if (ODB_OPEN_forREAD(&dbcb, path) != 0) return 0;
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  int read = OGET_PFRAME(&dbcb, &min_x, &min_y, &max_x, &max_y) == 0;
  ODB_CLOSE(&dbcb);
  *width = max_x - min_x;
  *height = max_y - min_y;
  return read && *width > 0 && *height > 0;
}

}  // namespace

int VekThrow_DrawingSheet(VekSheetRecord* record, long machine_id, const char* given, const char* ps_path,
                          int net_index, bool continuous, std::string* why) {
  std::memset(record, 0, sizeof *record);
  DWORD attributes = GetFileAttributes(given);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *why = "the drawing does not exist";
    return 0;
  }
  // The receiving spooler reads the drawing by the record's path.
  std::string full;
  if (!VekSheet_DrawingPathFor(given, &full, why)) return 0;
  const char* drawing = full.c_str();
  double width = 0, height = 0;
  if (!DrawingFrame(drawing, &width, &height)) {
    *why = "the drawing's frame cannot be read";
    return 0;
  }
  VekSheet_SetDrawingPath(record, drawing);
  char sheet_name[kSheetNameBytes + 1] = {};
  FixedText_Put(sheet_name, sizeof sheet_name, Path_FileName(drawing).c_str());
  VekSheet_SetSheetName(record, sheet_name);
  record->drawing_width = width;
  record->drawing_height = height;

  VekPrintCondition& sheet = record->print;
  if (ps_path && ps_path[0]) {
    if (!VekPrn_QueryPrintingSheet(ps_path, &sheet)) {
      *why = "the print sheet cannot be read";
      return 0;
    }
  } else {
    // Made as the spooler makes the sheet of a drawing path: the drawing's
    // name is the sheet's title, and the machine's pens are the ones a
    // device plots; bare defaults would leave both empty and a plotter
    // would skip every element.
    if (VekPrn_MakeForDrawing(static_cast<int>(machine_id), drawing, &sheet) != 0) {
      *why = "the drawing's header cannot be read";
      return 0;
    }
    // Conditions stored in the drawing are the ones its author chose: only
    // a sheet made from the machine's defaults gets its paper here.
    if (!VekPInfo_IsFromDrawing(&sheet)) {
      sheet.copies = 1;
      sheet.print_items = 7;
      // The drawing goes out on the standard paper its frame is or fits in,
      // as far as the machine takes it, placed by the machine's own rule
      // (actual size, or shrunk to the paper): a fixed A3 fitted both ways
      // printed an A4 drawing enlarged to the A3 paper.
      int series = 0, orientation = 0, number = 0;
      VekPrn_PaperFromSize(height, width, &series, &orientation, &number);
      VekPrn_PaperRangeClamp(static_cast<int>(machine_id), &series, orientation, &number);
      VekPaper_SetSeries(&sheet.paper, series, orientation, number);
    }
  }
  sheet.extent_x = width;
  sheet.extent_y = height;
  if (!ps_path || !ps_path[0]) {
    if (VekPrn_Layout(&sheet) < 0) {
      *why = "the drawing cannot be placed on the paper";
      return 0;
    }
  }
  sheet.machine_id = static_cast<int32_t>(machine_id);
  uint8_t* bytes = ThrowRemote_Bytes(record);
  bytes[kRecNetIndex] = static_cast<uint8_t>(net_index);
  bytes[kRecContinuous] = continuous ? 1 : 0;
  uint8_t flags = 0;
  const char* companions[] = {".PPP", ".PPT", ".EXI"};
  for (int bit = 0; bit < 3; ++bit) {
    char path[MAX_PATH];
    if (VekDos_ChangeExt(drawing, companions[bit], path, sizeof path) == 0 && ThrowRemote_Exists(path))
      flags |= static_cast<uint8_t>(1 << bit);
  }
  bytes[kRecFileFlags] = flags;
  return 1;
}

void VekThrow_SheetsOnOwnPages(VekSheetJob* job) {
  // Sub-kind 0 lays every sheet of a job on the first one's page: that is
  // the multi-sheet layout, never what a list of drawings asks for.
  if (job->Count() < 2) return;
  for (size_t i = 0; i < job->Count(); ++i) {
    VekPrintCondition& sheet = job->Sheet(i)->print;
    if (sheet.sheet_sub_kind == 0) sheet.sheet_sub_kind = kSubKindPageJobs;
  }
}

int VekThrow_NetIdOfName(const char* name) {
  USHORT ids[256];
  int count = VekIni_SovGetNetCount(3, ids, 256);
  for (int i = 0; i < count && i < 256; ++i) {
    char known[MAX_PATH] = "";
    if (VekIni_SovGetNetName(ids[i], known) && strcasecmp(known, name) == 0) return ids[i];
  }
  return -1;
}
