/*
 * Carries out the reception's steps that go beyond storing a sheet's files, on a job already
 * received. A written file is settled: its size is read and, with flush, its bytes are forced to
 * disk. A printer-driver machine's first sheet gets the machine's default printer property file,
 * and then every sheet takes its printer's paper. Machine 5's calculation sheets take their pen
 * mode from the machine's defaults, and a background image sent without a drawing becomes a
 * drawing at the sheet's base name. The steps share no state; each works only on the record or job
 * it is handed.
 */
#include "spooler/transfer/throw_receive_steps.h"

#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/images/image_drafts.h"
#include "maker/devinfo/devinfo.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "spooler/drawing_head.h"
#include "spooler/printers/printer_select.h"
#include "spooler/sheetdefs/sheet_defaults.h"
#include "toolframe/dos_files.h"
#include "toolframe/printsheet/fixed_text.h"
#include "tools/printerfiles/printer_ppt.h"

namespace {

// Machine ids the steps single out: the first never gets a default printer property file, and only
// the second gets the calculation pen mode.
constexpr int kPdfMakerMachine = 12003;
constexpr int kCalcPenMachine = 5;
constexpr int kImageDrawingKind = 9;  // the defaults' variant for drawings made from images

// Drawing header fields a drawing made from a background image starts with.
constexpr int kHeadImageDrawing = 1886;
constexpr int kHeadBackgroundShown = 1620;
constexpr int kHeadImageOffsetX = 1878;  // int32
constexpr int kHeadImageOffsetY = 1882;  // int32
constexpr int kHeadDrawAttributes = 1887;  // 3 bytes

// The sheet's drawing path with its extension changed to ext, or "" when the record names no
// drawing or the change fails; callers treat "" as nothing to do. The buffer is one byte longer
// than the record's field.
std::string BesideDrawing(const VekSheetRecord* record, const char* ext) {
  char drawing[sizeof record->drawing_path + 1] = "";
  VekSheet_DrawingPath(record, drawing, sizeof drawing);
  char out[MAX_PATH] = "";
  if (!drawing[0] || VekDos_ChangeExt(drawing, ext, out, sizeof out) != 0) return "";
  return out;
}

}  // namespace

// OPEN_EXISTING makes a missing file fail here instead of creating an empty one.
int64_t ThrowRx_SettleFile(const std::string& path, bool flush) {
  HANDLE file = CreateFile(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return -1;
  LARGE_INTEGER size{};
  // The flush runs only when the size was read, and the close's result counts too, so a failed
  // close also gives -1.
  bool ok = GetFileSizeEx(file, &size) && (!flush || FlushFileBuffers(file));
  ok = CloseHandle(file) && ok;
  return ok ? static_cast<int64_t>(size.QuadPart) : -1;
}

bool ThrowRx_PrinterProperties(VekSheetJob* job, bool flush, std::string* made) {
  VekSheetRecord* first = job ? job->First() : nullptr;
  if (!first) return true;
  const int mid = static_cast<int>(VekSheet_MachineId(first));
  // The PDF maker's machine, and any machine not printing through a driver, pass untouched with
  // true.
  if (mid == kPdfMakerMachine || !DevInf_VekMachine_IdCheck_PrintDriverUse(mid)) return true;
  const std::string ppt = BesideDrawing(first, ".PPT");
  // Only an absent file is made; an existing one is neither flagged nor added to the byte total.
  // made is set before the attempt, so a drop can remove whatever was written.
  if (!ppt.empty() && GetFileAttributes(ppt.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (made) *made = ppt;
    // Without one the job still comes: the spooler asks for a printer
    // before it prints.
    if (VekPrn_DefaultPpt(mid, VekSheet_Kind(first), ppt.c_str())) {
      // The flag and the byte total change only after the file settles; -1 gives false, which
      // drops the job.
      const int64_t size = ThrowRx_SettleFile(ppt, flush);
      if (size < 0) return false;
      first->print.file_flags |= kVekFileFlagPrinterProperties;
      job->byte_total += static_cast<uint64_t>(size);
    } else {
      DbgPrt_Printf("ThrowControl no default printer properties for %d [%s]\n", mid, ppt.c_str());
    }
  }
  // Every sheet takes its printer's paper, also when no property file was written or needed.
  for (size_t i = 0; i < job->Count(); ++i) VekPrn_SheetPaperFromPrinter(job->Sheet(i));
  return true;
}

void ThrowRx_CalcPenMode(int machine_id, VekSheetRecord* record) {
  // A failed defaults read leaves the pen-mode byte as it was sent.
  if (machine_id != kCalcPenMachine || !record) return;
  VekPrintCondition defaults{};
  if (VekPrn_QuzDefReadByKind(machine_id, kVekSheetCalc, 0, &defaults))
    record->print.calc_pen_mode2 = defaults.calc_pen_mode2;
}

bool ThrowRx_BackgroundDrawing(int machine_id, const std::string& image, const std::string& base,
                               VekSheetRecord* record) {
  if (!record) return false;
  // Made beside the base and renamed over it: the empty file at the base
  // keeps the sheet's name claimed until then.
  char made[MAX_PATH];
  // When no ".NEW" name can be formed, false comes back before anything on the disk is touched.
  if (VekDos_ChangeExt(base.c_str(), ".NEW", made, sizeof made) != 0) return false;
  // A failed conversion or rename removes the ".NEW" file, so base is left as it was.
  if (VekDb_WinBmp_ToDraft(image.c_str(), made) != 1 || !MoveFileEx(made, base.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DbgPrt_Printf("ThrowControl !VekDb_WinBmp_ToDraft(%s, %s)\n", image.c_str(), made);
    DeleteFile(made);
    return false;
  }
  uint8_t head[kDrawingHeadSize];
  // A short read returns false, with the new drawing already renamed into place.
  if (VekDb_Head_DirectReadCount(base.c_str(), head) != kDrawingHeadSize) {
    DbgPrt_Printf("BMPnameChange !Direct[%s]\n", base.c_str());
    return false;
  }
  // The header is marked as an image drawing with its background shown. Its background path is
  // zero-padded to the image's name, and its offsets, draw attributes and paste count are cleared.
  head[kHeadImageDrawing] = 1;
  head[kHeadBackgroundShown] = 1;
  char* background = reinterpret_cast<char*>(head + kHeadBackgroundPath);
  std::memset(background, 0, kHeadBackgroundPathSize);
  FixedText_Put(background, kHeadBackgroundPathSize, image.c_str());
  std::memset(head + kHeadImageOffsetX, 0, 4);
  std::memset(head + kHeadImageOffsetY, 0, 4);
  std::memset(head + kHeadDrawAttributes, 0, 3);
  std::memset(head + kHeadPasteCount, 0, 2);
  if (!VekDb_Head_DirectWrite(base.c_str(), head)) return false;

  // The machine's sheet for drawings made from images, with the sender's
  // names, continuous and forwarding choices and origin.
  const VekPrintCondition& sent = record->print;
  VekPrintCondition sheet{};
  // With no defaults for image drawings the sheet keeps its sent print condition, and the call
  // still returns true.
  if (!VekPrn_QuzDefReadByKind(machine_id, kVekSheetDrawing, kImageDrawingKind, &sheet)) return true;
  sheet.drawing_flag = 1;
  std::memcpy(sheet.name, sent.name, sizeof sheet.name);
  sheet.background_marks[0] = 1;
  sheet.background_marks[1] = sheet.background_marks[2] = sheet.background_marks[3] = 0;
  sheet.placement_state = sent.placement_state;
  sheet.continuous = sent.continuous;
  sheet.remote = sent.remote;
  sheet.reserved_1790[0] = sent.reserved_1790[0];
  std::memcpy(sheet.name2, sent.name2, sizeof sheet.name2);
  // Every field not copied from the sent condition comes from the machine's defaults.
  record->print = sheet;
  return true;
}
