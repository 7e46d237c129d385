// Print dispatch: the head job to the device main program (one sheet at a
// time), to the plot driver (the whole job), or to a print engine (class 2
// sheets without a device main program). Every program runs on a waiting
// thread that owns its block (moved to it, never shared with the dialog)
// and reports the end of the sheet to the dialog.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "maker/devinfo/devinfo.h"
#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/process.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/text.h"
#include "spooler/reservations/queue_list.h"
#include "spooler/dispatch/dispatch_files.h"
#include "spooler/dispatch/dispatch_pages.h"
#include "spooler/dispatch/dispatch_printer_check.h"
#include "spooler/launch/vek_spool.h"
#include "spooler/state/output_record.h"
#include "spooler/sheetdefs/device_end.h"
#include "spooler/splemu/splemu.h"
#include "spooler/state/vek_state.h"
#include "tools/devlink/devlink.h"
#include "toolframe/msg_box.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "toolframe/temp_names.h"

namespace {

// Exit codes of the plot driver.
constexpr int kDriverDone = 0;
constexpr int kDriverOutputKilled = 12;
constexpr int kDriverStopSeen = 100;

int Mid() { return static_cast<int>(VekSpool_Ctx().mid); }

void ErrorBox(HWND dialog, const char* format, const char* value) {
  char text[512];
  std::snprintf(text, sizeof text, format, value);
  Msg_PrintError(dialog, text);
}

std::string SheetName(const VekSheetRecord* record) {
  char name[40] = "";
  VekSheet_SheetName(record, name, sizeof name);
  return name;
}

std::string DrawingPath(const VekSheetRecord* record) {
  char path[96] = "";
  VekSheet_DrawingPath(record, path, sizeof path);
  return path;
}

// The job as its output's record names it: the head's output of `path`,
// marked when the head has more to put out after it, so a start after a
// kill finishes the head only on an output that completed it.
std::string RecordedJob(const std::string& path) {
  return VekSpool_JobWhole() ? path : path + kVekOutPartMark;
}

// A ".WF" file holding the record's print sheet; empty on failure.
std::string WriteSheetFile(const VekSheetRecord* record) {
  char path[MAX_PATH] = "";
  if (!TmpFile_UniqueName(Mid(), path)) return "";
  if (!VekPrn_MakePrintSheet(path, &record->print)) return "";
  return path;
}

void RemoveAll(const std::vector<std::string>& files) {
  for (const std::string& file : files)
    if (!file.empty()) crt_remove(file.c_str());
}

// --- Plot driver -----------------------------------------------------------

struct DriverBlock {
  HWND dialog = 0;
  int mid = 0;
  std::string job;  // the first sheet's drawing: names the job in its record
  std::string param_path;
  std::string script_path;
  std::vector<std::string> sheet_files;
};

// A machine printing to a printer queue has the queue to itself while the
// sheet goes out (the dialog releases it at the sheet's end). False when
// the spooler ended while the hold waited: nothing may be sent then, the
// job was saved to print at the next start.
bool HoldQueue(int mid) {
  if (SplEmu_Hold(mid) >= 0) return true;
  DbgPrt_Printf("SplEmu_Hold Mid=%d ended unheld: not sent\n", mid);
  return false;
}

// The trace line of a program's end; a signal is named as such, so a crash
// or a kill is never read as an exit code.
void TraceEnd(const char* thread, const char* program, int code) {
  if (const int signal = code == -1 ? 0 : Kernel_ExitSignal(static_cast<DWORD>(code)))
    DbgPrt_Printf("%s %s ended by signal %d (%s)\n", thread, program, signal, sigabbrev_np(signal) ? sigabbrev_np(signal) : "?");
  else
    DbgPrt_Printf("%s %s exit code %d\n", thread, program, code);
}

void DriverThread(std::unique_ptr<DriverBlock> block) {
  unsigned pid = 0;
  const int code =
      HoldQueue(block->mid) ? VekSpool_RunOutputAndWait("DRVVK.EXE", {block->param_path}, block->job, &pid) : -1;
  TraceEnd("VekDrv_PM_PrintThread", "DRVVK", code);
  RemoveAll(block->sheet_files);
  crt_remove(block->param_path.c_str());
  crt_remove(block->script_path.c_str());
  if (code == kDriverStopSeen) VekSpool_Ctx().stop_seen = true;
  VekSpool_Ctx().output_pid = pid;
  VekSpool_PostEndStatus(block->dialog, VekSpool_DriverEnd(code));
}

bool RightAngle(double angle) {
  for (double quarter : {0.0, M_PI / 2, M_PI, 3 * M_PI / 2})
    if (std::fabs(angle - quarter) <= 1e-5) return true;
  return false;
}

int PmPrintInit(HWND dialog, const std::vector<const VekSheetRecord*>& sheets, DriverBlock* block) {
  const size_t count = sheets.size();
  for (size_t i = 0; i < count; ++i) {
    const VekPrintCondition& sheet = sheets[i]->print;
    if (sheet.drawing_flag > 0 && (sheet.print_items & 0x04) && !RightAngle(sheet.committed_angle)) {
      Msg_PrintError(dialog, "ｲﾒｰｼﾞは回転角が0ﾟ/90ﾟ/180ﾟ/270ﾟでないと印刷できません");
      return 0;
    }
  }
  const std::string param_path = VekSpool_DriverParamPath(VekSheet_MachineId(sheets[0]));
  if (param_path.empty()) {
    char folder[MAX_PATH] = "";
    VekIni_GetTmpDir(0, folder);
    ErrorBox(dialog, "PmPrintInit DRVVK用TEXT [%s]: パスが長すぎます", folder);
    return 0;
  }
  const char* param = param_path.c_str();
  crt_remove(param);
  char destination[MAX_PATH] = "";
  if (TmpFile_UniqueNameExt(Mid(), destination, ".PMP") == 0) destination[0] = 0;
  FILE* file = crt_fopen(param, "w");
  if (!file) {
    ErrorBox(dialog, "PmPrintInit DRVVK用TEXT [%s]", param);
    return 0;
  }
  block->param_path = param;
  block->script_path = destination;
  block->job = RecordedJob(DrawingPath(sheets[0]));
  const VekSheetRecord* first = sheets[0];
  std::string ppt =
      first->print.file_flags & kVekFileFlagPrinterProperties ? Path_WithExt(DrawingPath(first), ".PPT") : "";
  std::fprintf(file, "ALLCOUNT = %ld\n", static_cast<long>(count));
  // The job as this spooler records the run: a driver it had no time to
  // record records itself under it.
  std::fprintf(file, "%s = [%s]\n", VekSpool_JobWhole() ? "JOB" : "JOBPART", DrawingPath(first).c_str());
  std::fprintf(file, "DESTINATION = [%s]\n", destination);
  std::fprintf(file, "PPTFILE = [%s]\n", ppt.c_str());
  bool written = true;
  for (size_t i = 0; i < count; ++i) {
    std::string sheet_file = WriteSheetFile(sheets[i]);
    if (sheet_file.empty()) written = false;
    block->sheet_files.push_back(sheet_file);
    std::fprintf(file, "DRAFTFILE = [%s]\n", DrawingPath(sheets[i]).c_str());
    std::fprintf(file, "SHEETFILE = [%s]\n", sheet_file.c_str());
  }
  if (std::fclose(file) != 0) written = false;
  if (!written) {
    ErrorBox(dialog, "PmPrintInit DRVVK用TEXT [%s]", param);
    RemoveAll(block->sheet_files);
    crt_remove(param);
    return 0;
  }
  return 1;
}

// --- Device main program ---------------------------------------------------

struct DeviceBlock {
  HWND dialog = 0;
  int mid = 0;
  std::string sheet_path;
  std::string drawing_path;
  int flag = 0;
  // The sheet as sent (its mirror byte and drawing extent).
  VekPrintCondition sheet{};
};

void DeviceThread(std::unique_ptr<DeviceBlock> block) {
  if (!HoldQueue(block->mid)) {
    VekSpool_PostEndStatus(block->dialog, kSpoolEndFailed);
    return;
  }
  std::string drawing = block->drawing_path;
  if (VekSpool_DeviceWantsMirror(block->sheet)) {
    drawing = VekSpool_MakeMirroredCopy(drawing, block->sheet, block->mid);
    if (drawing.empty()) {
      // The original would come out the wrong way round: the sheet fails
      // and stays at the head.
      DbgPrt_Printf("VekDriverPrintStart !VekDos_MakeReverseDraft[%s]\n", block->drawing_path.c_str());
      VekSpool_PostEndStatus(block->dialog, kSpoolEndFailed);
      return;
    }
  }
  // A refused or undelivered order posts its failed end itself.
  uint16_t reply = DevOrder_PrintJob(block->dialog, block->sheet_path.c_str(), drawing.c_str(), 0,
                                     block->flag);
  if (reply != 0) DbgPrt_Printf("VekDriverPrintStart DEVMAIN reply %u\n", reply);
}

// --- Engines -----------------------------------------------------------------

struct EngineBlock {
  HWND dialog = 0;
  const char* program = "";
  std::vector<std::string> args;
  std::vector<std::string> remove;
  const char* thread_name = "";
  std::string job;  // the sheet's data file: names the job in its record
  // A document's second name for its engine, removed when the engine ends.
  std::string second_name;
};

void EngineThread(std::unique_ptr<EngineBlock> block) {
  unsigned pid = 0;
  int code = VekSpool_RunOutputAndWait(block->program, block->args, block->job, &pid);
  TraceEnd(block->thread_name, block->program, code);
  RemoveAll(block->remove);
  if (!block->second_name.empty() && crt_remove(block->second_name.c_str()) != 0)
    DbgPrt_Printf("QDML_PrintThread  !remove[%s]\n", block->second_name.c_str());
  VekSpool_Ctx().output_pid = pid;
  VekSpool_PostEndStatus(block->dialog, VekSpool_EngineEnd(code));
}

// A document prints under the name of its kind, which PRNQDML and its
// converter go by: a second name, so that the received name the list
// saves stays valid while the engine runs; the engine's thread removes it.
bool DocumentBlock(VekSheetRecord* record, const std::string& data, const std::string& ppt, EngineBlock* block) {
  static const char* const kExts[] = {".QDF", ".CSF", ".DOC", ".XLS", ".PDF", ".TIF"};
  static const char* const kConverters[] = {"DRVQDML1.EXE", "DRVQDML2.EXE", "OLECONV.EXE", "OLECONV.EXE",
                                            "PDFCONV.EXE", nullptr};
  const int sub = record->print.block.body.pages.document_sub_kind;
  if (sub < 1 || sub > 6) {
    DbgPrt_Printf("K3S_Print ?sub_id=%d\n", sub);
    return false;
  }
  const std::string renamed = Path_WithExt(data, kExts[sub - 1]);
  if (renamed.empty() || renamed.size() >= sizeof record->drawing_path) {
    DbgPrt_Printf("K3S_Print  !rename[%s,%s]\n", data.c_str(), renamed.c_str());
    return false;
  }
  std::string sheet_file = WriteSheetFile(record);
  char param[MAX_PATH] = "";
  FILE* file = !sheet_file.empty() && TmpFile_GetTempFileName(Mid(), param) ? crt_fopen(param, "w") : nullptr;
  if (!file) {
    DbgPrt_Printf("QDML_ParamSet fopen [%s]\n", param);
    RemoveAll({sheet_file, param});
    return false;
  }
  std::fprintf(file, "PSHEET %s\n", sheet_file.c_str());
  if (!ppt.empty()) std::fprintf(file, "PROPERTY %s\n", ppt.c_str());
  if (kConverters[sub - 1]) std::fprintf(file, "DRVNAME %s\n", kConverters[sub - 1]);
  std::fprintf(file, "QDMLNAME %s\n", renamed.c_str());
  const bool written = std::fclose(file) == 0;
  if (!written) DbgPrt_Printf("QDML_ParamSet fopen [%s]\n", param);
  const bool second = !Kernel_EqualNoCase(renamed, data);
  if (!written || (second && !VekSpool_SecondName(data, renamed))) {
    if (written) DbgPrt_Printf("K3S_Print  !link[%s,%s]\n", data.c_str(), renamed.c_str());
    RemoveAll({sheet_file, param});
    return false;
  }
  block->program = "PRNQDML.EXE";
  block->thread_name = "QDML_PrintThread";
  block->args = {param};
  block->remove = {sheet_file, param};
  block->second_name = second ? renamed : "";
  return true;
}

// Model 8551 with raster kind 1 (print sheet byte 447) goes to the plot
// driver even though the machine has a device main program.
bool RasterToDriver(const VekSheetRecord* first) {
  return VekDevDef_ModelCode(&VekSpool_Ctx().def) == 8551 && first->print.reserved_446[1] == 1;
}

}  // namespace

int VekSpool_DriverEnd(int code) {
  if (code == kDriverDone) return kSpoolEndDone;
  if (code == kDriverOutputKilled || (code != -1 && Kernel_ExitSignal(static_cast<DWORD>(code)) != 0))
    return kSpoolEndCrashed;
  return kSpoolEndFailed;
}

int VekSpool_EngineEnd(int code) {
  if (code == 0) return kSpoolEndDone;
  if (code != -1 && Kernel_ExitSignal(static_cast<DWORD>(code)) != 0) return kSpoolEndCrashed;
  // Not started (-1), its input refused or nothing printed: the sheet was
  // not put out.
  return kSpoolEndFailed;
}

namespace {

// The sheets to the plot driver, the first a drawing.
int PmPrint(HWND dialog, const std::vector<const VekSheetRecord*>& sheets) {
  if (sheets.empty() || VekSheet_Kind(sheets[0]) != kVekSheetDrawing) {
    Msg_PrintError(dialog, "VekDrv_PM_Print 図面以外");
    return 0;
  }
  auto block = std::make_unique<DriverBlock>();
  block->dialog = dialog;
  block->mid = Mid();
  if (!PmPrintInit(dialog, sheets, block.get())) return 0;
  std::thread(DriverThread, std::move(block)).detach();
  return 1;
}

// A paged document's copy becomes the sheet of its next page (the page
// counter advances); anything else stays as it is. Past the last page, or
// when the page could not be made, the counter starts again.
VekPageResult NextPage(const char* caller, VekSheetRecord* copy) {
  if (!VekSpool_IsPagedDocument(copy)) return kVekPageMade;
  VekSpoolContext& ctx = VekSpool_Ctx();
  const std::string document = DrawingPath(copy);
  ++ctx.page_counter;
  char printer[256] = "";
  if (VekDevDef_UsesPrinterQueue(&ctx.def)) DevInf_GetPrintDriverName(Mid(), printer, sizeof printer);
  VekPageResult page = VekSpool_MakePageSheet(Mid(), ctx.page_counter, printer[0] ? printer : nullptr, copy);
  if (page != kVekPageMade) {
    DbgPrt_Printf("%s !Ole2Drf_Page_Page OLE[%s] MICnt=%d\n", caller, document.c_str(), ctx.page_counter);
    ctx.page_counter = 0;
  }
  return page;
}

int DevicePrintStart(HWND dialog, int sheet_index, int start_flag, int end_flag, VekPageResult* page) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  *page = kVekPageMade;
  VekSheetRecord* record = VekQueue_SheetRecord(1, sheet_index);
  VekQueueNode* node = VekQueue_SheetNode(1, sheet_index);
  if (!record || !node) return 0;
  VekSheetRecord copy = *record;
  *page = NextPage("VekDriverPrintStart", &copy);
  if (*page != kVekPageMade) return 0;
  copy.print.job_start = static_cast<uint8_t>(start_flag);
  copy.print.job_end = static_cast<uint8_t>(end_flag);
  // A job sent sheet by sheet repeats itself for its copies (the copy
  // counter): the device must print each sheet once, or every copy would
  // come out as many times again.
  if (ctx.sheet_counter > 0) copy.print.copies = 1;
  if (!VekSpool_PrepareDeviceSheet(dialog, sheet_index, &copy)) return 0;
  char ps_path[96] = "";
  VekQueueNode_PsPath(node, ps_path, sizeof ps_path);
  if (!VekPrn_MakePrintSheet(ps_path, &copy.print))
    DbgPrt_Printf("VekDriverPrintStart  !VekPrn_MakePrintSheet[%s]\n", ps_path);
  auto block = std::make_unique<DeviceBlock>();
  block->dialog = dialog;
  block->mid = Mid();
  block->sheet_path = ps_path;
  block->drawing_path = DrawingPath(&copy);
  block->flag = VekDevDef_DeviceClass(&ctx.def) == 1;
  block->sheet = copy.print;
  Dev_to_MainWatchRetarget(dialog);
  std::thread(DeviceThread, std::move(block)).detach();
  return 1;
}

int DriverPrintStart(HWND dialog, VekPageResult* page) {
  *page = kVekPageMade;
  VekSheetRecord* first = VekQueue_SheetRecord(1, 0);
  if (!VekSpool_IsPagedDocument(first)) return VekDrv_PM_Print(dialog);
  VekSheetRecord copy = *first;
  *page = NextPage("VekDriverPMPrintStart", &copy);
  return *page == kVekPageMade ? PmPrint(dialog, {&copy}) : 0;
}

}  // namespace

int VekDrv_PM_Print(HWND dialog) {
  std::vector<const VekSheetRecord*> sheets;
  for (int i = 0; const VekSheetRecord* record = VekQueue_SheetRecord(1, i); ++i) sheets.push_back(record);
  return PmPrint(dialog, sheets);
}

int VekDriverPrintStart(HWND dialog, int sheet_index, int start_flag, int end_flag) {
  VekPageResult page;
  return DevicePrintStart(dialog, sheet_index, start_flag, end_flag, &page);
}

int VekDriverPMPrintStart(HWND dialog) {
  VekPageResult page;
  return DriverPrintStart(dialog, &page);
}

int VekDrv_K3S_Print(HWND dialog, int print_flag, int sheet_index) {
  VekSheetRecord* record = VekQueue_SheetRecord(1, sheet_index);
  if (!record) return 0;
  const int kind = VekSheet_Kind(record);
  if (kind != kVekSheetCalc && kind != kVekSheetText && kind != kVekSheetFtf && kind != kVekSheetDocument) {
    Msg_PrintError(dialog, "VekDrv_K3S_Print sheet_id Error");
    return 0;
  }
  const std::string data = DrawingPath(record);
  const std::string ppt =
      record->print.file_flags & kVekFileFlagPrinterProperties ? Path_WithExt(data, ".PPT") : "";
  auto block = std::make_unique<EngineBlock>();
  block->dialog = dialog;
  block->job = RecordedJob(data);
  char param[MAX_PATH] = "";
  if (kind == kVekSheetDocument) {
    if (!DocumentBlock(record, data, ppt, block.get())) return 0;
    std::thread(EngineThread, std::move(block)).detach();
    return 1;
  }
  if (kind == kVekSheetFtf) {
    FILE* file = TmpFile_UniqueName(Mid(), param) ? crt_fopen(param, "wb") : nullptr;
    if (!file) {
      DbgPrt_Printf("FTF_ParamSet !fopen[%s]\n", param);
      return 0;
    }
    size_t written = std::fwrite(record, sizeof *record, 1, file);
    if (std::fclose(file) != 0 || written != 1) {
      DbgPrt_Printf("FTF_ParamSet !fwrite[%s]\n", param);
      crt_remove(param);
      return 0;
    }
    block->program = "DRVVKFTF.EXE";
    block->thread_name = "FTF_PrintThread";
    block->args = {param};
    if (!ppt.empty()) block->args.push_back(ppt);
    block->remove = {param};
  } else {
    VekSheetRecord copy = *record;
    if (kind == kVekSheetCalc) copy.print.pen_select_mode = record->print.calc_pen_mode2 ? 2 : 1;
    std::string sheet_file = WriteSheetFile(&copy);
    FILE* file = !sheet_file.empty() && TmpFile_UniqueName(Mid(), param) ? crt_fopen(param, "w") : nullptr;
    if (!file) {
      DbgPrt_Printf(kind == kVekSheetText ? "YqTxtPrn !fopen[%s]\n" : "K3S_ParamSet fopen [%s]\n", param);
      if (!sheet_file.empty()) crt_remove(sheet_file.c_str());
      return 0;
    }
    if (kind == kVekSheetText) {
      std::fprintf(file, "%s %s\n", "OUTPUT_ID", "PRINTER");
      std::fprintf(file, "%s %s\n", "SHEETFILE", sheet_file.c_str());
      if (!ppt.empty()) std::fprintf(file, "%s %s\n", "PROPERTYFILE", ppt.c_str());
      std::fprintf(file, "%s\n", "TERMINATE");
      block->program = "TXTPRN.EXE";
      block->thread_name = "TEXT_PrintThread";
      block->args = {data, param};
    } else {
      std::fprintf(file, "PRINTFLG %s\n", print_flag == 1 ? "PRINTER" : "VIEW");
      std::fprintf(file, "SHEETID %d\n", kind);
      std::fprintf(file, "K3S %s\n", data.c_str());
      std::fprintf(file, "SHEETREC %s\n", sheet_file.c_str());
      if (!ppt.empty()) std::fprintf(file, "PROPERTYFILE %s\n", ppt.c_str());
      std::fprintf(file, "EOF\n");
      block->program = "CSHTPRN.EXE";
      block->thread_name = "K3S_PrintThread";
      block->args = {param};
    }
    std::fclose(file);
    block->remove = {sheet_file, param};
  }
  std::thread(EngineThread, std::move(block)).detach();
  return 1;
}

namespace {
VekSpoolDispatchStub g_dispatch_stub = nullptr;
}  // namespace

void VekSpool_SetDispatchStub(VekSpoolDispatchStub stub) { g_dispatch_stub = stub; }

int VekSpool_Dispatch(HWND dialog) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  ctx.page_counter = ctx.sheet_counter = ctx.copy_counter = 0;
  ctx.stop_asked = false;
  ctx.stop_seen = false;
  VekSheetRecord* first = VekQueue_SheetRecord(1, 0);
  if (!first) return 0;
  if (first->print.book_page_count == 0 || first->print.book_page_index == 1) VekState_StopSet(ctx.mid, 0);
  if (!VekSpool_CheckSubstitutePrinters(dialog)) {
    ctx.dispatched = false;
    return 0;
  }
  if (!(VekIni_GetSystemStage() & 0x20)) VekIni_SysCab_FileCtl_exclusion();
  const int kind = VekSheet_Kind(first);
  int started = 0;
  if (g_dispatch_stub) {
    started = g_dispatch_stub(dialog);
  } else if (VekPrn_OutputClass(kind) == 2 && !ctx.devmain_used) {
    started = VekDrv_K3S_Print(dialog, 1, 0);
    if (!started) ErrorBox(dialog, "計算書/ﾃｷｽﾄ印刷に失敗しました[%s]", SheetName(first).c_str());
  } else if (VekDevDef_DeviceClass(&ctx.def) == 2 && first->print.print_items == 0) {
    Msg_PrintError(dialog, "用紙設定で、印刷項目が指示されていません");
  } else if (!VekSpool_PenPropertyFiles(dialog)) {
    started = 0;
  } else if (ctx.devmain_used && !RasterToDriver(first)) {
    VekSpool_CopyColourFile();
    const int sub_kind = first->print.sheet_sub_kind;
    if (sub_kind >= 5 && sub_kind <= 7) {
      ctx.sheet_counter = ctx.copy_counter = 1;
      started = VekDriverPrintStart(dialog, 0, 1, sub_kind == 5 ? 1 : 0);
    } else {
      started = VekDriverPrintStart(dialog, 0, 1, 1);
    }
  } else {
    started = VekDriverPMPrintStart(dialog);
    if (!started) ErrorBox(dialog, "図面印刷に失敗しました[%s]", SheetName(first).c_str());
  }
  ctx.dispatched = started != 0;
  return started;
}

namespace {

// What follows once a job's sheet ended done and its document (if any) has no
// page left: another sheet, another copy, or nothing (the job is whole).
enum class NextOutput { Sheet, Copy, None };

NextOutput NextOutputOf(const VekSpoolContext& ctx, VekSheetJob* job) {
  if (ctx.sheet_counter == 0 || job->Count() <= 1) return NextOutput::None;
  if (static_cast<size_t>(ctx.sheet_counter + 1) <= job->Count()) return NextOutput::Sheet;
  if (ctx.copy_counter < job->First()->print.copies) return NextOutput::Copy;
  return NextOutput::None;
}

}  // namespace

int VekSpool_JobWhole() {
  const VekSpoolContext& ctx = VekSpool_Ctx();
  VekSheetJob* job = VekQueue_JobSheets(1);
  // A document's next page is known only by making it: not whole.
  return job && ctx.page_counter == 0 && NextOutputOf(ctx, job) == NextOutput::None;
}

int VekSpool_ContinueJob(HWND dialog) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  VekSheetJob* job = VekQueue_JobSheets(1);
  if (!job) return 0;
  // A stop asked while a page or a sheet was out halts the job there: a page
  // the device finished after the stop must not start the next one.
  if (ctx.stop_asked || ctx.stop_seen.load()) return 0;
  if (ctx.page_counter > 0) {
    // The next page goes the way the document's first page went.
    VekPageResult page = kVekPageMade;
    const int started = ctx.devmain_used && !RasterToDriver(job->First())
                            ? DevicePrintStart(dialog, 0, 1, 1, &page)
                            : DriverPrintStart(dialog, &page);
    if (started) return 1;
    if (page != kVekPageNone) {
      // A page that exists but was not sent: the document ends as failed,
      // never as printed.
      VekSpool_PostEndStatus(dialog, kSpoolEndFailed);
      return 1;
    }
  }
  const NextOutput next = NextOutputOf(ctx, job);
  const int sub_kind = job->First()->print.sheet_sub_kind;
  if (next == NextOutput::Sheet) {
    const int sheet = ++ctx.sheet_counter;
    bool last = static_cast<size_t>(sheet) == job->Count();
    return VekDriverPrintStart(dialog, sheet - 1, sub_kind == 5 ? 1 : 0, sub_kind == 5 || last ? 1 : 0);
  }
  if (next == NextOutput::Copy) {
    ++ctx.copy_counter;
    ctx.sheet_counter = 1;
    return VekDriverPrintStart(dialog, 0, 1, sub_kind == 5 ? 1 : 0);
  }
  ctx.copy_counter = 0;
  return 0;
}
