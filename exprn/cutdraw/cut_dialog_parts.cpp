#include "exprn/cutdraw/cut_dialog_parts.h"

#include <algorithm>
#include <cmath>

#include "base/dbgprt/dbgprt.h"
#include "exprn/app/exprn_app.h"
#include "exprn/app/panel.h"
#include "platform/kernel/system.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/msg_box.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/cut/cut_crossings.h"
#include "tools/dbops/result_names.h"
#include "tools/monitor/wnd_mon.h"

int CutDlg_CloseResult(DBCB* result, bool ok, const char* what, const char* path) {
  if (DB_CLOSE(result) != 0) ok = false;
  if (!ok) {
    DbgPrt_Printf("%s [%s]\n", what, path);
    Msg_PrintError(0, "ﾍﾟｰｽﾄﾊﾞｯﾌｧｵｰﾌﾟﾝに失敗しました(file_pastebuf_open)");
    return 0;
  }
  return 1;
}

void CutDlg_EndForMemory(HWND dialog, int template_id) {
  Msg_PrintError(dialog, "メモリが確保できません。終了します。");
  PostMessageA(VekExPrn_PanelWindow(), VekExPrnPanelMsg, template_id, static_cast<LPARAM>(dialog));
}

std::unique_ptr<CutResultNames> CutDlg_NamesOf(const VekSheetRecord* record) {
  return std::make_unique<CutResultNames>(record ? record->drawing_path : "");
}

void CutDlg_OpenFailed(HWND dialog, void (*close_dialog)(HWND)) {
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
