// The printer property file (".PPT" beside a sheet's drawing) of jobs on a
// machine that prints through a printer driver: the default file a received
// job gets, the operator's questions when a job has none before it prints,
// and the printer selection of button 125.
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "maker/devinfo/devinfo.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "spooler/reservations/queue_list.h"
#include "spooler/machine/machine.h"
#include "spooler/launch/vek_spool.h"
#include "spooler/printers/printer_select.h"
#include "toolframe/dos_files.h"
#include "tools/printerfiles/printer_ppt.h"

namespace {

constexpr const char* kNoDriverTitle = "ﾄﾞﾗｲﾊﾞが選択されてません";

std::string PptPath(const VekSheetRecord* record) {
  char drawing[sizeof record->drawing_path + 1] = "";
  VekSheet_DrawingPath(record, drawing, sizeof drawing);
  char ppt[MAX_PATH] = "";
  if (!drawing[0] || VekDos_ChangeExt(drawing, ".PPT", ppt, sizeof ppt) != 0) return "";
  return ppt;
}

bool HasPpt(const VekSheetRecord* record) {
  const std::string ppt = PptPath(record);
  return !ppt.empty() && VekDos_FileExistQuiet(ppt.c_str());
}

// The printer selection over a record and its ".PPT"; false when the dialog
// could not be shown (nothing written).
bool SelectPrinter(HWND dialog, VekSheetRecord* record) {
  const std::string ppt = PptPath(record);
  if (ppt.empty()) return false;
  if (VekPrn_SelectPrinterPptSimple(dialog, dialog, ppt.c_str(), record) < 0) {
    DbgPrt_Printf("VekSpool printer selection not shown [%s]\n", ppt.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool VekSpool_AsksPrinterDriver() {
  const VekSpoolContext& ctx = VekSpool_Ctx();
  return VekDevDef_UsesPrinterQueue(&ctx.def) && !VekDev_IsPdfMakerMid(ctx.mid);
}

void VekSpool_DefaultPrinterProps(VekSheetJob* job) {
  VekSheetRecord* first = job ? job->First() : nullptr;
  if (!first) return;
  const int mid = static_cast<int>(VekSheet_MachineId(first));
  if (mid == 12003 || !DevInf_VekMachine_IdCheck_PrintDriverUse(mid)) return;
  if (!HasPpt(first)) {
    const std::string ppt = PptPath(first);
    if (!ppt.empty() && VekPrn_DefaultPpt(mid, VekSheet_Kind(first), ppt.c_str()))
      first->print.file_flags |= kVekFileFlagPrinterProperties;
  }
  for (size_t i = 0; i < job->Count(); ++i) VekPrn_SheetPaperFromPrinter(job->Sheet(i));
}

int VekSpool_PrinterDriverReady(HWND dialog) {
  VekSheetRecord* first = VekQueue_SheetRecord(1, 0);
  if (!first) return 0;
  while (!HasPpt(first)) {
    ShowWindow(dialog, SW_RESTORE);
    int answer = MessageBoxA(dialog, "このデータは出力先のプリンタドライバが未設定です。\nドライバを選択してください",
                             kNoDriverTitle, MB_OKCANCEL | MB_ICONEXCLAMATION);
    if (answer == IDOK) {
      // A selection that cannot be shown would ask for ever: the head
      // waits for the operator instead.
      if (!SelectPrinter(dialog, first)) return 0;
      VekQueue_Sync(1);
      continue;
    }
    answer = MessageBoxA(dialog, "このデータの印刷を取りやめますか？", "印刷の取りやめ", MB_OKCANCEL);
    if (answer == IDOK) {
      VekSpool_FinishHead(dialog);
      return -1;
    }
  }
  first->print.file_flags |= kVekFileFlagPrinterProperties;
  return 1;
}

int VekSpool_ManualPrinterCheck(HWND dialog, VekSheetRecord* copy) {
  VekSheetRecord* first = VekQueue_SheetRecord(1, 0);
  if (!first || !copy) return 0;
  if (HasPpt(first)) {
    first->print.file_flags |= kVekFileFlagPrinterProperties;
    copy->print.file_flags |= kVekFileFlagPrinterProperties;
    return 1;
  }
  if (MessageBoxA(dialog, "このデータは出力先のプリンタドライバが未設定です。\n今すぐ、ドライバを選択しますか？",
                  kNoDriverTitle, MB_OKCANCEL) != IDOK)
    return 0;
  if (SelectPrinter(dialog, copy)) {
    first->print = copy->print;
    VekQueue_Sync(1);
    // The start is asked again, now with the file (or the question).
    PostMessageA(dialog, WM_COMMAND, kSpoolStart, 0);
  }
  return 0;
}

void VekSpool_SelectHeadPrinter(HWND dialog) {
  VekSheetRecord* first = VekQueue_SheetRecord(1, 0);
  if (!first) return;
  VekSheetRecord copy = *first;
  if (!SelectPrinter(dialog, &copy)) return;
  first->print = copy.print;
  VekQueue_Sync(1);
}
