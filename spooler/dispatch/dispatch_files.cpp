#include "spooler/dispatch/dispatch_files.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "maker/idlist/idl_sort.h"
#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "spooler/drawing_head.h"
#include "spooler/reservations/queue_list.h"
#include "spooler/machine/machine.h"
#include "spooler/launch/tool_launch.h"
#include "spooler/launch/vek_spool.h"
#include "spooler/penprops/colour_file.h"
#include "spooler/penprops/pen_property_file.h"
#include "spooler/sheetdefs/sheet_layout.h"
#include "spooler/sheetdefs/sheet_pens.h"
#include "platform/kernel/path_split.h"
#include "toolframe/dos_files.h"
#include "toolframe/drafts/drafts.h"
#include "toolframe/msg_box.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "toolframe/temp_names.h"
#include "tools/machines/machine_ids.h"

namespace {

std::string Drawing(const VekSheetRecord* record) {
  char path[sizeof record->drawing_path + 1] = "";
  VekSheet_DrawingPath(record, path, sizeof path);
  return path;
}

// An i16 of the print sheet at its offset (the image adjustment values and
// the text modes are addressed so).
int16_t PrintI16(const VekPrintCondition& sheet, size_t offset) {
  int16_t value = 0;
  std::memcpy(&value, reinterpret_cast<const uint8_t*>(&sheet) + offset, sizeof value);
  return value;
}
void SetPrintI16(VekPrintCondition* sheet, size_t offset, int16_t value) {
  std::memcpy(reinterpret_cast<uint8_t*>(sheet) + offset, &value, sizeof value);
}

bool AnyAdjustmentNegative(const VekPrintCondition& sheet) {
  for (size_t at = 1632; at <= 1646; at += 2)
    if (PrintI16(sheet, at) < 0) return true;
  for (size_t at = 1650; at <= 1660; at += 2)
    if (PrintI16(sheet, at) < 0) return true;
  return PrintI16(sheet, 1664) < 0;
}

// Writes the whole record into a new temporary file of the machine; its
// path, or empty.
std::string WriteRecordFile(const VekSheetRecord& record) {
  char path[MAX_PATH] = "";
  if (!TmpFile_UniqueName(static_cast<int>(VekSpool_Ctx().mid), path)) return "";
  FILE* file = crt_fopen(path, "wb");
  if (!file) return "";
  const bool written = std::fwrite(&record, sizeof record, 1, file) == 1;
  if (std::fclose(file) != 0 || !written) {
    crt_remove(path);
    return "";
  }
  return path;
}

// Machines 97 and 98 draw no half-width text in ROM fonts: stroke instead.
void StrokeForRomFonts(HWND dialog, VekSheetRecord* copy) {
  bool changed = false;
  for (size_t at : {size_t{1650}, size_t{1654}, size_t{1658}}) {
    if (PrintI16(copy->print, at) != 2) continue;
    SetPrintI16(&copy->print, at, 1);
    changed = true;
  }
  if (changed) Msg_PrintError(dialog, "半角ｻｲｽﾞ文字列をROMﾌｫﾝﾄ描画できない為、ｽﾄﾛｰｸに置き換えます");
}

}  // namespace

namespace {

// The common temporary folder; the settings look at (and make) its folders
// on disk at every question, so a caller that names several files in it
// asks once.
std::string CommonTempFolder() {
  char folder[MAX_PATH] = "";
  VekIni_GetTmpDir(0, folder);
  return folder;
}

std::string InCommonTemp(const std::string& folder, long machine_id, const char* ext) {
  char path[MAX_PATH];
  std::snprintf(path, sizeof path, "%s\\%ld%s", folder.c_str(), machine_id, ext);
  return path;
}

}  // namespace

std::string VekSpool_CommonTempFile(long machine_id, const char* ext) {
  return InCommonTemp(CommonTempFolder(), machine_id, ext);
}

int VekSpool_PenPropertyFiles(HWND dialog) {
  VekSheetJob* job = VekQueue_JobSheets(1);
  if (!job) return 1;
  bool changed = false;
  for (size_t i = 0; i < job->Count(); ++i) {
    VekSheetRecord* record = job->Sheet(i);
    const uint8_t flags = record->print.file_flags;
    const std::string drawing = Drawing(record);
    const std::string ppp = Path_WithExt(drawing, ".PPP");
    if (ppp.empty()) continue;
    if (record->print.pens_from_drawing == 1) {
      const int code = VekDb32_Pdb2Ppp(drawing.c_str(), ppp.c_str(), VekSheet_MachineId(record));
      if (code != 0) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "データの解析に失敗しました。\n環境がおかしくなっている可能性があります。\n\nPDB -> ppp: error[%d]\n",
                      code);
        Msg_PrintError(dialog, text);
        if (changed) VekQueue_MarkChanged(1);
        return 0;
      }
      record->print.file_flags |= kVekFileFlagPenProperties;
    } else if (!(record->print.file_flags & kVekFileFlagPenProperties) || !VekDos_FileExistQuiet(ppp.c_str())) {
      // No valid ".PPP" (the bit is cleared when a job's printing ends, so
      // a file left on disk is not trusted): made again from the
      // sheet's pen settings, which the operator may have changed since.
      const std::string psh = Path_WithExt(drawing, ".PSH");
      const bool made = !psh.empty() && VekDos_FileExistQuiet(psh.c_str()) &&
                        VekDb32_PshPen2Ppp(drawing.c_str(), psh.c_str(), ppp.c_str()) == 1;
      if (made)
        record->print.file_flags |= kVekFileFlagPenProperties;
      else
        record->print.file_flags &= static_cast<uint8_t>(~kVekFileFlagPenProperties);
    }
    changed = changed || record->print.file_flags != flags;
  }
  // The bit is made again before every print (a clear one remakes the file),
  // so it needs no write of its own.
  if (changed) VekQueue_MarkChanged(1);
  return 1;
}

void VekSpool_ForgetPenProperties() {
  VekSheetJob* job = VekQueue_JobSheets(1);
  if (!job) return;
  bool changed = false;
  for (size_t i = 0; i < job->Count(); ++i) {
    VekPrintCondition& sheet = job->Sheet(i)->print;
    const int multi_sheet_kind = sheet.block.tail.source_kind;
    if ((multi_sheet_kind == 2 || multi_sheet_kind == 3) && (sheet.file_flags & kVekFileFlagPenProperties)) {
      sheet.file_flags &= static_cast<uint8_t>(~kVekFileFlagPenProperties);
      changed = true;
    }
  }
  if (changed) VekQueue_Sync(1);
}

void VekSpool_CopyColourFile() {
  const long mid = VekSpool_Ctx().mid;
  char source[MAX_PATH] = "";
  VekClr_GetPath(mid, source, sizeof source);
  char folder[MAX_PATH] = "";
  if (!source[0] || !VekDos_FileExistQuiet(source) || !VekIni_GetSheetDir(folder)) return;
  char target[MAX_PATH];
  const int written = std::snprintf(target, sizeof target, "%s\\%ld.CLR", folder, mid);
  if (written < 0 || static_cast<size_t>(written) >= sizeof target) {
    DbgPrt_Printf("VekSpool_Dispatch path too long [%s]\n", folder);
    return;
  }
  if (strcasecmp(source, target) != 0 && !CopyFile(source, target, FALSE))
    DbgPrt_Printf("VekSpool_Dispatch !CopyFile[%s,%s]\n", source, target);
}

int VekSpool_PrepareDeviceSheet(HWND dialog, int sheet_index, VekSheetRecord* copy) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  VekSheetJob* job = VekQueue_JobSheets(1);
  copy->print.job_max_x = VekPrn_PlacedMaxX(&copy->print);
  const std::string mls = VekSpool_CommonTempFile(ctx.mid, ".MLS");
  crt_remove(mls.c_str());
  if (job && copy->print.job_start == 1 && copy->print.job_end == 0) {
    // The first sheet of a continued job tells the device how far the
    // job's further sheets reach.
    double max_x = copy->print.job_max_x;
    double max_y = 0.0;
    for (size_t i = static_cast<size_t>(sheet_index) + 1; i < job->Count(); ++i) {
      max_x = std::max(max_x, VekPrn_PlacedMaxX(&job->Sheet(i)->print));
      max_y = std::max(max_y, VekPrn_PlacedMaxY(&job->Sheet(i)->print));
    }
    copy->print.job_max_x = max_x;
    FILE* file = crt_fopen(mls.c_str(), "w");
    if (file) {
      std::fprintf(file, "%lf\n", max_y);
      std::fclose(file);
    } else {
      DbgPrt_Printf("VekDriverPrintStart !fopen[%s]\n", mls.c_str());
    }
  }
  if (copy->print.pen_select_mode == 2) VekPrn_SetPenUseBits(&copy->print);
  const std::string drawing = Drawing(copy);
  if (VekDevDef_DeviceClass(&ctx.def) == 1) {
    const std::string idl = Path_WithExt(drawing, ".IDL");
    const int sorted = copy->print.file_flags & kVekFileFlagPenProperties
                           ? Idl_ThickPenSort(drawing.c_str(), idl.c_str(), &copy->print.block)
                           : Idl_PenSort(drawing.c_str(), idl.c_str(), &copy->print.block);
    if (sorted != 0) DbgPrt_Printf("VekDriverPrintStart V2IDAR %d [%s]\n", sorted, drawing.c_str());
  }
  if (ctx.mid == 97 || ctx.mid == 98) StrokeForRomFonts(dialog, copy);
  if (ctx.mid == 8620 || ctx.mid == 8621) copy->print.device_sheet_flag = 1;
  if (VekDev_IsRipMachine(static_cast<int>(ctx.mid)) || ctx.mid == 8652 || ctx.mid == 8654) {
    copy->print.committed_mirror = 1;
    copy->print.mirror = 1;
  }
  const std::string hds = VekSpool_CommonTempFile(ctx.mid, ".HDS");
  if (!VekPrn_MakePrintSheet(hds.c_str(), &copy->print)) DbgPrt_Printf("装置固有情報  !fopen[%s]\n", hds.c_str());
  if (VekDev_IsImagePrintMid(ctx.mid)) {
    char ps_path[96] = "";
    if (VekQueueNode* node = VekQueue_SheetNode(1, sheet_index)) VekQueueNode_PsPath(node, ps_path, sizeof ps_path);
    if (!VekSpool_WriteImageList(dialog, copy, ps_path)) return 0;
  }
  return 1;
}

namespace {

// The record file the last image-print list named: `path` replaces it; the
// one it replaced is given back. The dialog writes the list and the end of
// the sheet may come from another thread, so it is guarded.
std::string ImageListRecord(const std::string& path) {
  static std::mutex lock;
  static std::string current;
  std::lock_guard<std::mutex> hold(lock);
  std::string previous = current;
  current = path;
  return previous;
}

}  // namespace

int VekSpool_WriteImageList(HWND dialog, VekSheetRecord* record, const char* ps_path) {
  VekPrintCondition& sheet = record->print;
  const bool image_drawing = sheet.drawing_flag > 0 && (sheet.print_items & 0x04);
  const bool negative = AnyAdjustmentNegative(sheet);
  bool needed = image_drawing || negative;
  if (negative || image_drawing || sheet.sheet_sub_kind == 7) sheet.image_prep = 1;
  const std::string drawing = Drawing(record);
  if ((sheet.image_prep == 2 || !needed) && (sheet.print_items & 0x01)) {
    int32_t element = 0;
    if (VekDb_HasTrueTypeText(drawing.c_str(), &element) > 0) {
      sheet.image_prep = 1;
      needed = true;
    }
  }
  const std::string list = VekSpool_CommonTempFile(VekSpool_Ctx().mid, ".PIM");
  FILE* file = crt_fopen(list.c_str(), "w");
  if (!file) {
    char text[MAX_PATH + 64];
    std::snprintf(text, sizeof text, "ｲﾒｰｼﾞ処理不良  fopen[%s]", list.c_str());
    Msg_PrintError(dialog, text);
    return 0;
  }
  VekSheetRecord copy = *record;
  if (needed) {
    // The image work happens on a copy of the drawing, made once.
    const std::string prepared = Path_WithExt(drawing, ".002");
    if (!prepared.empty()) {
      VekSheet_SetDrawingPath(&copy, prepared.c_str());
      if (!VekDos_FileExistQuiet(prepared.c_str()) && !CopyFile(drawing.c_str(), prepared.c_str(), TRUE))
        DbgPrt_Printf("VekSpool_WriteImageList !CopyFile[%s]\n", prepared.c_str());
    }
  }
  const std::string record_file = WriteRecordFile(copy);
  if (record_file.empty()) {
    std::fclose(file);
    crt_remove(list.c_str());
    Msg_PrintError(dialog, "ｲﾒｰｼﾞ処理不良  DlgInf fopen");
    return 0;
  }
  std::fprintf(file, "%s\n%s\n", record_file.c_str(), ps_path ? ps_path : "");
  ImageListRecord(record_file);
  if (std::fclose(file) != 0) {
    char text[MAX_PATH + 64];
    std::snprintf(text, sizeof text, "ｲﾒｰｼﾞ処理不良  fopen[%s]", list.c_str());
    Msg_PrintError(dialog, text);
    return 0;
  }
  return 1;
}

void ImagePrintFinish(HWND dialog, const VekSheetRecord* record) {
  const long mid = VekSpool_Ctx().mid;
  // The sheet's record file of the list before the job: the clean-up list
  // gets a record file of its own, which the clean-up run deletes, so this
  // one would stay in the machine's temporary folder for ever.
  const std::string job_record = ImageListRecord("");
  if (!job_record.empty()) crt_remove(job_record.c_str());
  const std::string folder = CommonTempFolder();
  crt_remove(InCommonTemp(folder, mid, ".HDS").c_str());
  crt_remove(InCommonTemp(folder, mid, ".BI").c_str());
  VekSpool_DropMirroredCopy();
  if (!record || !VekDev_IsImagePrintMid(mid)) return;
  const std::string list = InCommonTemp(folder, mid, ".PIM");
  const std::string record_file = WriteRecordFile(*record);
  FILE* file = record_file.empty() ? nullptr : crt_fopen(list.c_str(), "w");
  if (!file) {
    char text[MAX_PATH + 64];
    std::snprintf(text, sizeof text, "ImagePrintFinish fopen[%s]", list.c_str());
    Msg_PrintError(dialog, text);
    if (!record_file.empty()) crt_remove(record_file.c_str());
    return;
  }
  std::fprintf(file, "%s\n\n", record_file.c_str());
  std::fclose(file);
  // Waited for: the next sheet writes the list anew.
  const int code = VekTool_RunPrevImg(list.c_str());
  if (code != 0) DbgPrt_Printf("ImagePrintFinish PREVIMG[%s] %d\n", list.c_str(), code);
}

namespace {
// The drafts keep the last mirrored copy's path process-wide, unguarded:
// the device main program's thread makes it while the dialog may be
// handling a late end of the sheet before.
std::mutex g_mirror_lock;
}  // namespace

bool VekSpool_DeviceWantsMirror(const VekPrintCondition& sheet) { return sheet.mirror != 1; }

std::string VekSpool_MakeMirroredCopy(const std::string& drawing, const VekPrintCondition& sheet, int mid) {
  std::lock_guard<std::mutex> hold(g_mirror_lock);
  char copy[MAX_PATH] = "";
  if (!VekDos_MakeReverseDraft(drawing.c_str(), sheet.extent_x, sheet.extent_y, copy, mid)) return "";
  return copy;
}

void VekSpool_DropMirroredCopy() {
  std::lock_guard<std::mutex> hold(g_mirror_lock);
  VekDos_MakeReverseDraftDel();
}
