/*
 * Builds and tears down the editing object of one sheet. VekPen_SwitchSheet runs
 * VekPen_CollectLayerPens on the record's print block and counts the VEK pens. When a drawing file
 * exists outside mode 7, it scans the drawing and loads it through LoadMonitor, which also opens
 * the DBCB on "*". VekPen_CloseEdit closes that DBCB, and VekPen_ReloadMonitor closes it, unloads
 * the draft and loads both again. monitor_open records whether there is a DBCB to close, so
 * CloseEdit can be called twice without closing twice.
 */
#include "tools/pen/pen_edit.h"

#include <cstring>

#include "drawlib/prog_dlg.h"
#include "platform/kernel/files.h"
#include "platform/user/msgbox.h"
#include "toolframe/dbcal.h"
#include "tools/machines/pen_tables.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/pen/pen_job.h"
#include "tools/pen/pen_lists.h"

namespace {

bool LoadMonitor(VekPenEdit* e) {
  char path[96] = "";
  VekSheet_DrawingPath(e->record, path, sizeof path);
  // Any nonzero LoadDraft result fails the load before the title, pointer or database are touched:
  // the monitor's code, or 0xFFFF when there is no monitor.
  if (WndMon_LoadDraft(path, VekSheet_MachineId(e->record), 0) != 0) return false;
  char name[40] = "";
  VekSheet_SheetName(e->record, name, sizeof name);
  WndMon_SetTitle(name);
  WndMon_SetPointer(2);
  // A failed open does not fail the load; it only leaves CloseEdit nothing to close.
  e->monitor_open = DB_OPEN(&e->dbcb, "*") == 0;
  WndMon_Redraw();
  return true;
}

}  // namespace

bool VekPen_DrawingExists(const VekSheetRecord& record) {
  char path[96] = "";
  VekSheet_DrawingPath(&record, path, sizeof path);
  if (!path[0]) return false;
  const DWORD attributes = GetFileAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::unique_ptr<VekPenEdit> VekPen_SwitchSheet(HWND owner, VekSheetRecord* record, int mode, bool scan_layers) {
  auto e = std::make_unique<VekPenEdit>();
  if (!record) {
    MessageBoxA(owner, "新たなｼｰﾄ変更に失敗しました", "ﾍﾟﾝｸﾞﾙｰﾌﾟ設定", MB_OK | MB_ICONSTOP);
    return nullptr;
  }
  ProgDlg_Open(owner, 0, "『ﾍﾟﾝｸﾞﾙｰﾌﾟ設定』起動中");
  e->record = record;
  e->mode = mode;
  VekPen_CollectLayerPens(&record->print.block);
  e->vek_pens = VekPen_VekPenCount(*record, mode);
  bool ok = true;
  // Mode 7 and a missing drawing file both leave has_drawing false and ok true. The object is
  // still returned, and ReloadMonitor later does nothing for it.
  if (mode != kVekPenModeNoDrawing && VekPen_DrawingExists(*record)) {
    char path[96] = "";
    VekSheet_DrawingPath(record, path, sizeof path);
    if (scan_layers) VekPen_ScanDrawing(path, e->scan.get());
    ok = LoadMonitor(e.get());
    e->has_drawing = ok;
  }
  ProgDlg_Close();
  // The progress window is closed before any error box is shown.
  if (!ok) {
    MessageBoxA(owner, "新たなｼｰﾄ変更に失敗しました", "ﾍﾟﾝｸﾞﾙｰﾌﾟ設定", MB_OK | MB_ICONSTOP);
    return nullptr;
  }
  return e;
}

void VekPen_CloseEdit(VekPenEdit* e) {
  if (e && e->monitor_open) {
    DB_CLOSE(&e->dbcb);
    e->monitor_open = false;
  }
}

void VekPen_ReloadMonitor(VekPenEdit* e) {
  if (!e || !e->has_drawing) return;
  // The DBCB is closed before the draft is unloaded; LoadMonitor then reloads the draft and
  // reopens the DBCB.
  VekPen_CloseEdit(e);
  WndMon_UnloadDraft();
  LoadMonitor(e);
}
