/*
 * Reads printer property files, each one serialized DEVMODE of at most 64 KiB, and applies them to
 * a sheet record. VekPrn_SheetPaperFromPrinter drives the path: it looks for the ".PPT" beside the
 * sheet's drawing, else the machine's default in the cabinet folder, reads it through ReadPpt,
 * then VekPrn_PptToSheet sets the colour and the paper. Paper sizes come from the printer itself
 * (VekPrn_PaperSizeByCode, VekPrn_PhysicalPageSize in printer_query) and are matched to a standard
 * size against kStdRows by VekPrn_NearestStdPaper. Apart from that constant table no state is kept
 * between calls.
 */
#include "tools/printerfiles/printer_ppt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "maker/devinfo/devinfo.h"
#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "toolframe/dos_files.h"
#include "tools/printerfiles/printer_query.h"

namespace {

// A property file is one DEVMODE; a file much larger than that is none.
constexpr long kPptLimit = 64 * 1024;

// Short and long side in millimetres, with the kind and size number written into a paper
// description when this row is chosen.
struct StdRow {
  int shortSide, longSide, kind, number;
};
// Order matters: on equal waste the earlier row wins. The kind 2 rows are the ISO A sizes. By area
// the largest row is 1030 x 1456 (1,499,680), which beats 841 x 1189 (999,949), so it is the
// fallback.
constexpr StdRow kStdRows[] = {
    {841, 1189, 2, 0}, {594, 841, 2, 1},   {420, 594, 2, 2},   {297, 420, 2, 3},   {210, 297, 2, 4},
    {148, 210, 2, 5},  {105, 148, 2, 6},   {1030, 1456, 3, 0}, {728, 1030, 3, 1},  {515, 728, 3, 2},
    {364, 515, 3, 3},  {257, 364, 3, 4},   {182, 257, 3, 5},   {128, 182, 3, 6},   {228, 336, 19, 0},
    {254, 336, 20, 0}, {279, 336, 21, 0},  {304, 336, 22, 0},  {330, 336, 23, 0},
};

}  // namespace

// The sheet kind and the third value are not used; only the machine number shapes the name.
int VekPrn_CabinetPptPath(int machine_id, int, int, char* out) {
  if (!out) return 0;
  out[0] = '\0';
  char cabinet[MAX_PATH];
  if (!VekIni_GetTolvanCabinetDir(2, cabinet)) return 0;
  // "%.3d" pads 0 to "000", so machine 101 gives "<cabinet>\Pr101.000"; a result that would not
  // fit in MAX_PATH is cleared so no cut-off path reaches the caller.
  const int n = std::snprintf(out, MAX_PATH, "%s\\%s%d.%.3d", cabinet, "Pr", machine_id, 0);
  if (n < 0 || n >= MAX_PATH) {
    out[0] = '\0';
    return 0;
  }
  return 1;
}

namespace {

// Shared read: 1 with a calloc'd DEVMODE in *out that the caller frees, else 0 with *out null;
// drop_empty decides whether an empty file is deleted.
int ReadPpt(const char* path, DEVMODEA** out, bool drop_empty) {
  if (out) *out = nullptr;
  if (!path || !*path || !out) return 0;
  FILE* file = crt_fopen(path, "rb");
  if (!file) return 0;  // kept: it may be only locked or out of reach for now
  // One byte more than the limit is read, so a file larger than kPptLimit shows as got > kPptLimit
  // without asking for its size.
  std::vector<unsigned char> bytes(kPptLimit + 1);
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return 0;
  if (got == 0) {
    // An empty property file only hides the machine's default: drop it.
    if (drop_empty) crt_remove(path);
    return 0;
  }
  // 65,537 bytes read means the file is over the limit: it is refused whole, never imported in
  // part.
  if (got > static_cast<size_t>(kPptLimit)) return 0;
  // The block starts zeroed for the import; if the import fails it is freed and *out stays null.
  auto* dm = static_cast<DEVMODEA*>(std::calloc(1, sizeof(DEVMODEA)));
  if (!dm) return 0;
  if (!Prn_DevModeImport(bytes.data(), got, dm)) {
    std::free(dm);
    return 0;
  }
  *out = dm;
  return 1;
}

}  // namespace

// The using read: an empty file is deleted.
int VekPrn_PptRead(const char* path, DEVMODEA** out) { return ReadPpt(path, out, true); }

// A look that never deletes, even an empty file.
int VekPrn_PptPeek(const char* path, DEVMODEA** out) { return ReadPpt(path, out, false); }

int VekPrn_PptPrinterName(const DEVMODEA* devmode, char* out) {
  // -1 on null; out must hold 256 bytes, as Prn_CopyText is given that size.
  if (!devmode || !out) return -1;
  // A long-name mark whose name is missing cannot stand for any printer.
  if (devmode->dmReserved1 == kDevModeLongName && !Prn_DevModeHasOurArea(*devmode)) return -1;
  const std::string name = Prn_DevModeName(*devmode);
  Prn_CopyText(out, 256, name);
  return 0;
}

int VekPrn_NearestStdPaper(double width, double height, int* out_kind, int* out_number, int* out_orientation) {
  int kind = 0, number = 0;
  // Matching on short and long side makes a sheet fit a row in either orientation; a square sheet
  // gets orientation 1.
  const double s = width < height ? width : height, l = width < height ? height : width;
  const int orientation = height < width ? 2 : 1;
  const StdRow* best = nullptr;
  const StdRow* largest = nullptr;
  double best_waste = 999999999;
  // Example 100 x 100: A6 (105 x 148) wastes 5 + 48 = 53, B6 (128 x 182) 110, so A6, kind 2 number
  // 6, is chosen.
  for (const StdRow& row : kStdRows) {
    // The largest row is tracked over every row, whether or not it holds the size.
    if (!largest || row.shortSide * row.longSide > largest->shortSide * largest->longSide) largest = &row;
    // Rows smaller on either side cannot hold the paper and are skipped.
    if (row.shortSide < s || row.longSide < l) continue;
    const double waste = (row.longSide - l) + (row.shortSide - s);
    // Strict less-than keeps the first row of equal waste.
    if (waste < best_waste) {
      best_waste = waste;
      best = &row;
    }
  }
  // When no row holds the size (e.g. 1200 x 1500, wider than 1030), the largest row is reported
  // but the return is 0.
  const StdRow* chosen = best ? best : largest;
  kind = chosen->kind;
  number = chosen->number;
  if (out_kind) *out_kind = kind;
  if (out_number) *out_number = number;
  if (out_orientation) *out_orientation = orientation;
  return best ? 1 : 0;
}

void VekPrn_PaperDescFromSize(double width, double height, VekPaperDesc* paper) {
  if (!paper) return;
  int kind = 0, number = 0, orientation = 0;
  // Only on 1 is a series paper written; on 0 the reported largest row is ignored and the raw size
  // becomes a free size.
  if (VekPrn_NearestStdPaper(width, height, &kind, &number, &orientation)) {
    paper->paper_kind = static_cast<int16_t>(kind);
    paper->size.series.orientation = static_cast<uint16_t>(orientation);
    paper->size.series.number = static_cast<uint16_t>(number);
  } else {
    paper->paper_kind = kVekPaperKindCustom;
    paper->size.custom.width_mm = static_cast<float>(width);
    paper->size.custom.height_mm = static_cast<float>(height);
  }
}

void VekPrn_PptToSheet(const DEVMODEA* devmode, VekSheetRecord* record) {
  if (!devmode || !record) return;
  // Sheets of machines that do not print through a driver are left as they are.
  if (!DevInf_VekMachine_IdCheck_PrintDriverUse(VekSheet_MachineId(record))) return;
  // Colour is set before any printer lookup, so a later failure leaves only the colour changed.
  record->print.colour_mode = devmode->dmColor == DMCOLOR_MONOCHROME ? 2 : 1;
  char printer[256];
  if (VekPrn_PptPrinterName(devmode, printer) != 0) return;
  int width = 0, height = 0;
  // The size by code also checks that the printer offers the DEVMODE's paper: if not, the paper is
  // left alone, even for a free-size sheet that uses the physical page instead.
  if (VekPrn_PaperSizeByCode(printer, devmode->dmPaperSize, devmode->dmOrientation, &width, &height) != 0) return;
  VekPaperDesc* paper = &record->print.paper;
  if (paper->paper_kind == kVekPaperKindCustom) {
    int physical_w = 0, physical_h = 0;
    if (VekPrn_PhysicalPageSize(printer, devmode, &physical_w, &physical_h) != 0) return;
    // Integer division drops the tenths: 2970 (0.1 mm) becomes 297 mm.
    paper->size.custom.width_mm = static_cast<float>(physical_w / 10);
    paper->size.custom.height_mm = static_cast<float>(physical_h / 10);
    return;
  }
  // Also whole millimetres before matching: 2100 x 2970 becomes 210 x 297, A4, kind 2 number 4.
  VekPrn_PaperDescFromSize(width / 10, height / 10, paper);
}

int VekPrn_IsPrinterDriverSheet(const VekSheetRecord* record) {
  if (!record) return 0;
  const int machine = VekSheet_MachineId(record);
  return DevInf_VekMachine_IdCheck_PrintDriverUse(machine) && machine != kVekPdfMakerMachine ? 1 : 0;
}

int VekPrn_SheetPaperFromPrinter(VekSheetRecord* record) {
  if (!record) return -1;
  if (!DevInf_VekMachine_IdCheck_PrintDriverUse(VekSheet_MachineId(record))) return 0;
  if (record->print.paper.paper_kind != kVekPaperKindCustom) return 0;
  // One byte more than the stored path field for the copy of the path.
  char drawing[sizeof record->drawing_path + 1];
  VekSheet_DrawingPath(record, drawing, sizeof drawing);
  char ppt[MAX_PATH] = {};
  // The sheet's own file beside the drawing comes first; if the name cannot be made or the file is
  // absent the machine's default is read instead.
  if (VekDos_ChangeExt(drawing, ".PPT", ppt, sizeof ppt) != 0 || !VekDos_FileExistQuiet(ppt))
    VekPrn_CabinetPptPath(VekSheet_MachineId(record), VekSheet_Kind(record), 0, ppt);
  DEVMODEA* devmode = nullptr;
  // PptRead deletes an empty file here; the record is not touched on failure.
  if (!VekPrn_PptRead(ppt, &devmode)) return -2;
  VekPrn_PptToSheet(devmode, record);
  // Matches the calloc in ReadPpt.
  std::free(devmode);
  return 0;
}
