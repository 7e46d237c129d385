// Dialog 20000: the current sheet's placement typed, clicked on the monitor
// or read with the device's cursor; the fitting, checking and pen-test
// dialogs opened from it; every change written into the record at once.
#include <cmath>
#include <cstring>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/dlg_edit.h"
#include "toolframe/dlg_show.h"
#include "toolframe/msg_box.h"
#include "tools/devlink/devlink.h"
#include "tools/frame/frame_host.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/pset/pset.h"
#include "tools/pset/pset_dialogs.h"
#include "tools/toolscript/toolscript.h"

namespace {

// The main dialog's state (one main dialog per process).
struct MainState {
  VekSheetRecord* record = nullptr;
  PaperSet set{};
  bool reading = false;
  int machine_id = 0;
  int field = 0;   // the edit that last got the focus
  HWND sub = 0;    // the open sub-dialog
};
MainState g_main;

bool isField(int id) { return id >= kPSetIdOriginX && id <= kPSetIdScaleY; }

void redrawHost() {
  if (VekFrameHost* host = VekFrame_Get()) PostMessageA(host->GetHwnd(), WM_USER_MONREDRAW, 0, 0);
}

// A change the operator made: matrix rebuilt, record written and
// committed, monitor redrawn.
void takeChange(HWND dialog) {
  PaperSet_Compose(&g_main.set);
  PaperSet_ToRecord(&g_main.set);
  PaperSet_Show(dialog, &g_main.set);
  redrawHost();
}

// The field as the operator left it: clamped, rounded and rewritten; true
// when it was modified.
bool normalizeField(HWND dialog, int id) {
  double value = 0;
  int modified = 0;
  switch (id) {
    case kPSetIdOriginX:
    case kPSetIdOriginY:
      DlgEdit_Normalize(dialog, id, -9999, 9999, 3, nullptr, &value, &modified);
      if (modified) (id == kPSetIdOriginX ? g_main.set.origin_x : g_main.set.origin_y) = value;
      break;
    case kPSetIdAngle: {
      // Whole turns go first, so 370 is 10; what is left below 0 stays 0.
      double typed = DlgEdit_ReadNumber(dialog, id);
      typed -= std::trunc(typed / 360) * 360;
      DlgEdit_Normalize(dialog, id, 0, 360, 5, &typed, &value, &modified);
      if (modified) {
        double radians = value * M_PI / 180;
        radians -= std::trunc(radians / (2 * M_PI)) * 2 * M_PI;
        g_main.set.angle = radians;
      }
      break;
    }
    case kPSetIdScaleX:
    case kPSetIdScaleY:
      DlgEdit_Normalize(dialog, id, 0.05, 20, 5, nullptr, &value, &modified);
      if (modified) (id == kPSetIdScaleX ? g_main.set.scale_x : g_main.set.scale_y) = value;
      break;
    default:
      break;
  }
  return modified != 0;
}

void takeRecord(HWND dialog, VekSheetRecord* record) {
  g_main.record = record;
  DlgShow_SheetInfo(dialog, record, kPSetIdInfo1, kPSetIdInfo1 + 1, kPSetIdInfo1 + 2, kPSetIdInfo1 + 3);
  PaperSet_FromRecord(&g_main.set, record);
  PaperSet_Show(dialog, &g_main.set);
  // The calibration needs a single sheet of its own: not for long sheets
  // split in pages or multi-sheet jobs.
  const int sub_kind = record->print.sheet_sub_kind;
  EnableWindow(GetDlgItem(dialog, kPSetIdCalib), sub_kind == 5 || sub_kind == 6 || sub_kind == 7 ? FALSE : TRUE);
}

// A point from the monitor or the device becomes the origin.
void takeOrigin(HWND dialog, double x, double y) {
  g_main.set.origin_x = x;
  g_main.set.origin_y = y;
  takeChange(dialog);
  SetFocus(GetDlgItem(dialog, kPSetIdAngle));
}

void openSub(HWND dialog, int id) {
  static const struct {
    int button, template_id;
    DLGPROC proc;
  } subs[] = {
      {kPSetIdFrame2Pt, kPSetFrame2PtTemplate, FitFrame2Pt_Proc},
      {kPSetIdAny2PtSurvey, kPSetAny2PtTemplate, FitAny2Pt_Proc},
      {kPSetIdAny2PtDrawing, kPSetAny2PtTemplate, FitAny2Pt_Proc},
      {kPSetIdAngleFit, kPSetAngleTemplate, FitAngle_Proc},
      {kPSetIdCalib, kPSetCalibTemplate, FitCalib_Proc},
      {kPSetIdLimitFrame, kPSetLimitFrameTemplate, LimitFrame_Proc},
      {kPSetIdLimitFigure, kPSetLimitFigureTemplate, LimitFigure_Proc},
      {kPSetIdPenTest, kPSetPenTestTemplate, VekDlg_Conform},
  };
  if (id == kPSetIdAny2PtSurvey && g_main.record->print.block.drawing_kind_id != 2) {
    Msg_PrintError(dialog, "測量図面以外は実行できません");
    return;
  }
  for (const auto& sub : subs) {
    if (sub.button != id) continue;
    PSet_CoordReadStop(dialog, &g_main.reading);
    // The drawing-system variant of 21400 is told by the flag.
    g_main.set.flag = id == kPSetIdAny2PtDrawing ? 1 : 0;
    g_main.sub = VekFrame_SubDialogOpen(dialog, sub.template_id, sub.proc, reinterpret_cast<LPARAM>(&g_main.set));
    if (!g_main.sub) g_main.reading = PSet_CoordReadStart(dialog, g_main.record);
    return;
  }
}

void subEnded(HWND dialog, int template_id) {
  VekFrame_SubDialogClose(dialog, g_main.sub);
  g_main.sub = 0;
  g_main.reading = PSet_CoordReadStart(dialog, g_main.record);
  Dev_to_MainWatchRetarget(dialog);
  if (template_id == kPSetCalibTemplate && g_main.set.flag) {
    // The sheared placement cannot be shown as origin, angle and scales:
    // taking it ends the tool as 設定 would.
    PaperSet_ToRecord(&g_main.set);
    if (VekFrameHost* host = VekFrame_Get()) PostMessageA(host->GetHwnd(), WM_COMMAND, IDOK, 0);
    return;
  }
  if (!PaperSet_KeepsMatrix(g_main.record)) PaperSet_Compose(&g_main.set);
  PaperSet_ToRecord(&g_main.set);
  PaperSet_Show(dialog, &g_main.set);
  g_main.set.flag = 0;
  redrawHost();
}

void recall(HWND dialog) {
  PaperSet_ToRecord(&g_main.set);
  if (PSet_LoadPrevPlacement(g_main.record)) {
    PaperSet_FromRecord(&g_main.set, g_main.record);
    PaperSet_ToRecord(&g_main.set);
  }
  PaperSet_Show(dialog, &g_main.set);
  redrawHost();
}

void onCommand(HWND dialog, int id, int code) {
  if (isField(id) && code == EN_SETFOCUS) {
    DlgEdit_SelectAll(dialog, id);
    g_main.field = id;
    return;
  }
  if (isField(id) && code == EN_KILLFOCUS) {
    if (normalizeField(dialog, id)) takeChange(dialog);
    return;
  }
  if ((id == kPSetIdFront || id == kPSetIdBack) && code == BN_CLICKED) {
    const int16_t face = IsDlgButtonChecked(dialog, kPSetIdFront) == BST_CHECKED ? 1 : 2;
    if (face != g_main.set.face) {
      g_main.set.face = face;
      takeChange(dialog);
    }
    return;
  }
  if (code != BN_CLICKED) return;
  if (id == kPSetIdRecall) recall(dialog);
  else openSub(dialog, id);
}

void onStatus(HWND dialog, LPARAM lp) {
  const DevStatusMsg* status = DevStatus_FromLParam(lp);
  if (status->state != kDevStateRead) return;
  if (status->code == kDevCodeCoordinate) takeOrigin(dialog, status->read_x, status->read_y);
  DevOrder_CoordReadNext(dialog);
}

void onClose(HWND dialog) {
  PSet_CoordReadStop(dialog, &g_main.reading);
  Dev_to_MainClose(g_main.machine_id, kDevListenerPaperTool);
  g_main = MainState{};
}

}  // namespace

bool PSet_CoordReadStart(HWND dialog, const VekSheetRecord* record) {
  return record && DevOrder_CoordReadBegin(dialog, record) == 0;
}

void PSet_CoordReadStop(HWND dialog, bool* running) {
  if (*running) DevOrder_CoordReadEnd(dialog);
  *running = false;
}

INT_PTR PSetMain_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CTLCOLORSTATIC) return PSet_StaticColours(wp, lp);
  switch (msg) {
    case WM_INITDIALOG: {
      auto* record = reinterpret_cast<VekSheetRecord*>(lp);
      if (!record) return TRUE;
      g_main = MainState{};
      g_main.machine_id = VekSheet_MachineId(record);
      Dev_to_MainLink(g_main.machine_id, kDevListenerPaperTool);
      ToolScript_SetDeviceLink(g_main.machine_id, kDevListenerPaperTool);
      takeRecord(dialog, record);
      Dev_to_MainWatchAttach(dialog);
      g_main.reading = PSet_CoordReadStart(dialog, record);
      return TRUE;
    }
    case WM_COMMAND:
      if (g_main.record) onCommand(dialog, LOWORD(wp), HIWORD(wp));
      return TRUE;
    case WM_CHAR:
      if (wp == 13) {
        // On to the next field: origin X, Y, angle, scale X, Y, and round.
        const int next = g_main.field >= kPSetIdOriginX && g_main.field < kPSetIdScaleY ? g_main.field + 1
                                                                                        : kPSetIdOriginX;
        SetFocus(GetDlgItem(dialog, next));
      }
      return TRUE;
    case WM_USER_SUBDLGEND:
      if (g_main.record) subEnded(dialog, int(wp));
      return TRUE;
    case WM_MON_CLICK: {
      double x = 0, y = 0;
      if (g_main.record && WndMon_ClientToDraft(lp, &x, &y) == 0) takeOrigin(dialog, x, y);
      return TRUE;
    }
    case kDevStatusWindowMessage:
      if (g_main.record) onStatus(dialog, lp);
      return TRUE;
    case WM_USER_SHEETSEL:
      if (wp == 1 && lp) takeRecord(dialog, reinterpret_cast<VekSheetRecord*>(lp));
      return TRUE;
    case WM_CLOSE:
      onClose(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}
