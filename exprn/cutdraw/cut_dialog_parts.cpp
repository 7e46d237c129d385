#include "exprn/cutdraw/cut_dialog_parts.h"

#include <algorithm>
#include <cmath>

#include "base/dbgprt/dbgprt.h"
#include "exprn/app/exprn_app.h"
#include "exprn/app/panel.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/system.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/msg_box.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/cut/cut_crossings.h"
#include "tools/dbops/manager_watch.h"
#include "tools/dbops/result_names.h"
#include "tools/monitor/wnd_mon.h"

namespace {

// The manager a dialog began with (0 none or not known).
int32_t g_manager = 0;

}  // namespace

void CutDlg_NoteManager() { g_manager = DbManager_Pid(); }

std::string CutDlg_AsideName(const char* path) { return std::string(path) + ".new~"; }

int CutDlg_OpenResult(DBCB* result, const char* path) {
  const std::string aside = CutDlg_AsideName(path);
  // Left by a run that ended without its clean-up; never an earlier result.
  if (crt_access(aside.c_str(), 0) == 0 && !DeleteFile(aside.c_str())) return kDbOpenUnreachable;
  return DB_OPEN(result, aside.c_str());
}

namespace {

void ErrorBox(HWND dialog, const char* text, bool lost);
constexpr char kResultFailed[] = "ﾍﾟｰｽﾄﾊﾞｯﾌｧｵｰﾌﾟﾝに失敗しました(file_pastebuf_open)";

}  // namespace

int CutDlg_CloseResult(DBCB* result, bool ok, const char* what, const char* path) {
  const std::string aside = CutDlg_AsideName(path);
  if (DB_CLOSE(result) != 0) ok = false;
  // A manager that ended while the regions were marked or the result was
  // written answers nothing for what it held: searches and reads then end
  // early as if nothing more were there, and a manager started anew takes
  // the result's requests. What was written is not the cut asked for. The
  // manager is asked after once: a look may wait seconds for an answer.
  const bool lost = DbManager_Lost(g_manager);
  if (lost) ok = false;
  if (ok && !MoveFileEx(aside.c_str(), path, MOVEFILE_REPLACE_EXISTING)) {
    DbgPrt_Printf("the result cannot take the place of the old one [%s]\n", path);
    ok = false;
  }
  if (!ok) {
    DeleteFile(aside.c_str());
    DbgPrt_Printf("%s [%s]\n", what, path);
    VekExPrn_SetFailed();
    ErrorBox(0, kResultFailed, lost);
    return 0;
  }
  return 1;
}

namespace {

// The box's text, with the manager's end below it when that is the cause:
// the text alone would leave the operator marking again against a manager
// that is gone.
void ErrorBox(HWND dialog, const char* text, bool lost) {
  std::string shown = text;
  if (lost) {
    shown += kDbManagerEndedLine;
    VekExPrn_SetFailed();
  }
  Msg_PrintError(dialog, shown.c_str());
}

}  // namespace

bool CutDlg_ManagerLost() { return DbManager_Lost(g_manager); }

void CutDlg_ResultFailedBox() {
  VekExPrn_SetFailed();
  ErrorBox(0, kResultFailed, DbManager_Lost(g_manager));
}

// Searches of a manager that ended find nothing: a region marked then
// takes nothing, and this is what the operator sees at the end.
void CutDlg_NothingChosenBox(HWND dialog) { ErrorBox(dialog, "図形を選択していません。", DbManager_Lost(g_manager)); }

void CutDlg_EndForMemory(HWND dialog, int template_id) {
  Msg_PrintError(dialog, "メモリが確保できません。終了します。");
  PostMessageA(VekExPrn_PanelWindow(), VekExPrnPanelMsg, template_id, static_cast<LPARAM>(dialog));
}

std::unique_ptr<CutResultNames> CutDlg_NamesOf(const VekSheetRecord* record) {
  return std::make_unique<CutResultNames>(record ? record->drawing_path : "");
}

void CutDlg_OpenFailed(HWND dialog, void (*close_dialog)(HWND)) {
  VekExPrn_SetFailed();
  Msg_PrintError(dialog, "異常オープン");
  close_dialog(dialog);
}

void CutDlg_Beep() { Beep(300, 100); }

void CutDlg_EnableItem(HWND dialog, int id, bool enable) {
  EnableWindow(GetDlgItem(dialog, id), enable ? TRUE : FALSE);
}

double CutDlg_FarDistance(DBCB* monitor) {
  double frame[4] = {};
  DB_GET_HEADRECT_A(monitor, frame);
  return CutGeom_FarDistance(std::max(std::fabs(frame[2] - frame[0]), std::fabs(frame[3] - frame[1])));
}

bool CutDlg_AddVertex(CutWorkStore* store, double x, double y) {
  if (!store->AppendVertex(x, y)) {
    CutDlg_Beep();
    return false;
  }
  if (store->VertexCount() == 1) WndMon_ShowMarker(x, y, x, y);
  else Mon_RubberAddPoint(WndMon_Get(), x, y);
  return true;
}

void CutDlg_DropVertex(CutWorkStore* store) {
  store->DropLastVertex();
  WndMon_RubberBackStep();
  if (store->VertexCount() == 0) WndMon_HideMarker();
}

void CutDlg_VertexBox(const CutWorkStore& store, int n, double box[4]) {
  box[0] = box[1] = 99999.99999;
  box[2] = box[3] = -99999.99999;
  for (int i = 1; i <= n; ++i) {
    const MathPt p = store.Vertex(i);
    box[0] = std::min(box[0], p.x);
    box[1] = std::min(box[1], p.y);
    box[2] = std::max(box[2], p.x);
    box[3] = std::max(box[3], p.y);
  }
}
