/*
 * Drives the division dialog through the shared AutoDivState. It sets up an unplaced working copy
 * of the sheet's print record and builds the monitor drawing. Edits, menu picks and monitor clicks
 * become a division size, which the grid code checks and draws. Every change that may alter the
 * parts ends by sending the dialog an LBN_SELCHANGE (Notice), so the selection mask, the count and
 * the highlight are recomputed in one place. OK divides the selected parts, and close or destroy
 * frees the monitor once, guarded by the live flag.
 */
#include "tools/aseat/aseat_dialog.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "drawlib/prog_dlg.h"
#include "drawlib/win_menus.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "toolframe/dlg_show.h"
#include "toolframe/msg_box.h"
#include "toolframe/pdbdb.h"
#include "toolframe/wnd_place.h"
#include "tools/aseat/aseat_state.h"
#include "tools/aseat/size_rules.h"
#include "tools/autodiv/divi_offset.h"
#include "tools/autodiv/divide_auto.h"
#include "tools/dbops/manager_watch.h"
#include "tools/frame/frame_host.h"
#include "tools/frame/std_sheet_dialog.h"
#include "tools/frame/tool_helpers.h"
#include "tools/machines/machine_ids.h"
#include "tools/monitor/wnd_mon.h"

namespace {

constexpr char kRasterOnly[] = "自動分割配置は、ラスタ装置のみ使用できます";

// The message reaches ADiv_SelectionChanged through Command, which rebuilds the selection bits
// from the list box and redraws the count and highlight.
void Notice(HWND dialog) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kADivIdParts, LBN_SELCHANGE),
               static_cast<LPARAM>(GetDlgItem(dialog, kADivIdParts)));
}

// A size that was refused when applied: the size last drawn goes back into
// the state and both fields, so the division uses what the monitor shows.
void ApplyOrRestore(HWND dialog, AutoDivState* s, double x, double y) {
  // VekADiv_ApplySize also returns true when the size equals the one already drawn, so only a
  // refused size reaches the restore.
  if (VekADiv_ApplySize(dialog, s, x, y)) return;
  s->x = s->drawn_x;
  s->y = s->drawn_y;
  ADiv_ShowSize(dialog, s);
}

// A candidate checked, then stored and applied; false when the check
// refused it (its box shown).
bool TryCandidate(HWND dialog, AutoDivState* s, double x, double y) {
  const char* message = nullptr;
  // The check may adjust x and y in place and may set a message even when it accepts; only the two
  // refusing results stop here.
  const int result = VekADiv_CheckSize(s->width, s->height, s->max_x, s->max_y, &x, &y, &message);
  if (message) Msg_PrintError(dialog, message);
  if (result == kADivSizeTooMany || result == kADivSizeTooSmall) return false;
  s->x = x;
  s->y = y;
  ApplyOrRestore(dialog, s, x, y);
  return true;
}

void Rebuild(HWND dialog, AutoDivState* s) {
  // Freeing and building reset drawn_x and drawn_y to 0, so the ApplySize below always redraws the
  // grid on the new drawing instead of returning early.
  VekADiv_MonitorFree(s);
  VekADiv_MonitorBuild(s);
  VekADiv_ApplySize(dialog, s, s->x, s->y);
  Notice(dialog);
}

void EditSize(HWND dialog, AutoDivState* s, int id) {
  char text[64] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  double value = 0;
  if (std::sscanf(text, "%lf", &value) != 1) {
    // No number: the current values go back, nothing else changes.
    ADiv_ShowSize(dialog, s);
    return;
  }
  const double current = id == kADivIdSizeX ? s->x : s->y;
  // An unchanged value, as when focus leaves without an edit, returns before any check, message or
  // notice.
  if (value == current) return;
  // Only the edited coordinate takes the new value; e.g. typing 50 in the Y field while x is 120
  // tries (120, 50).
  const double x = id == kADivIdSizeX ? value : s->x, y = id == kADivIdSizeY ? value : s->y;
  if (!TryCandidate(dialog, s, x, y)) {
    ADiv_ShowSize(dialog, s);
    return;
  }
  Notice(dialog);
}

void SelectAll(HWND dialog, AutoDivState* s, bool on) {
  const int n = static_cast<int>(SendDlgItemMessageA(dialog, kADivIdParts, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if ((SendDlgItemMessageA(dialog, kADivIdParts, LB_GETSEL, i, 0) > 0) != on)
      SendDlgItemMessageA(dialog, kADivIdParts, LB_SETSEL, on ? TRUE : FALSE, i);
  (void)s;
  Notice(dialog);
}

void StdSheet(HWND dialog, AutoDivState* s) {
  VekPaperDesc paper = s->work.paper;
  // Zeroed so that a non-zero kind after the modal dialog means a sheet was chosen; a cancelled
  // dialog leaves 0 and the size is untouched.
  paper.paper_kind = 0;
  // The monitor is detached from this dialog while the modal sheet dialog runs, and reattached
  // after it.
  WndMon_AttachDialog(0);
  StdSheet_RegisterTemplate();
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kStdSheetTemplate), dialog, StdSheet_Proc,
                  reinterpret_cast<LPARAM>(&paper));
  WndMon_AttachDialog(dialog);
  if (paper.paper_kind != 0) {
    double x = 0, y = 0;
    // The candidate is the division offset the machine gives for the chosen paper, the same source
    // Init uses for the maximum size.
    VekDraw_DiviOffsetGet(VekSheet_MachineId(s->record), &paper, &x, &y);
    if (TryCandidate(dialog, s, x, y)) SetFocus(GetDlgItem(dialog, IDOK));
  }
  Notice(dialog);
}

void MonitorClick(HWND dialog, AutoDivState* s, LPARAM point) {
  double x = 0, y = 0, aperture = 0;
  if (!s->raster || WndMon_PickPoint(point, &x, &y, &aperture) != 0) return;
  s->click_x = x;
  s->click_y = y;
  s->aperture = aperture;
  DBCB* mon = ADiv_Monitor(s);
  // A click on a part toggles that part's selection and leaves the size as it is.
  if (const int i = ADiv_PartAt(s, x, y, aperture); i >= 0) {
    const bool on = SendDlgItemMessageA(dialog, kADivIdParts, LB_GETSEL, i, 0) > 0;
    SendDlgItemMessageA(dialog, kADivIdParts, LB_SETSEL, on ? FALSE : TRUE, i);
    Notice(dialog);
    return;
  }
  // Otherwise the click sets a new size; with figures shown and a pointer kind other than 1, the
  // point first goes through VekDb_PickSnapEnd, which may replace it.
  if (s->figure_monitor && WndMon_GetPointerKind() != 1 && mon)
    VekDb_PickSnapEnd(mon, x, y, aperture, &x, &y, nullptr);
  const char* message = nullptr;
  const int result = VekADiv_CheckSize(s->width, s->height, s->max_x, s->max_y, &x, &y, &message);
  if (message) Msg_PrintError(dialog, message);
  if (result == kADivSizeTooMany || result == kADivSizeTooSmall) return;
  // Two decimals, as the fields show them.
  Math_RoundDecimals(&x, 2);
  Math_RoundDecimals(&y, 2);
  s->x = x;
  s->y = y;
  // Success moves focus to OK so that Enter starts the division; a refused size restores the drawn
  // one, as ApplyOrRestore does.
  if (VekADiv_ApplySize(dialog, s, x, y)) {
    SetFocus(GetDlgItem(dialog, IDOK));
  } else {
    s->x = s->drawn_x;
    s->y = s->drawn_y;
    ADiv_ShowSize(dialog, s);
  }
  Notice(dialog);
}

void Divide(HWND dialog, AutoDivState* s) {
  ProgDlg_Open(dialog, 1, "分割中です");
  int16_t rc = -1;
  VekDraw_divide_auto(s->record, &s->work, s->x, s->y, s->selection, s->make_empty, &rc);
  ProgDlg_Close();
  if (rc != 0) {
    // A code alone does not tell the operator that the manager holding the
    // drawing ended under the division (the parts could not be written):
    // that cause is named below the code.
    char text[160];
    std::snprintf(text, sizeof text, "分割に失敗しました rc[%d]%s", rc,
                  DbManager_Lost(s->manager) ? kDbManagerEndedLine : "");
    Msg_PrintError(dialog, text);
    // The caller must not print the undivided sheet: the run ends as 取消.
    if (VekFrameHost* host = VekFrame_Get()) host->SetResult(kVekPanelCancel);
    return;
  }
  // Only after a successful division does the record take the face used, in both mirror fields,
  // along with sub kind 4.
  s->record->print.mirror = s->work.mirror;
  s->record->print.committed_mirror = s->work.mirror;
  s->record->print.sheet_sub_kind = 4;
}

void Init(HWND dialog, VekSheetRecord* record) {
  AutoDivState& s = ADiv_State();
  // A live state here means the last dialog was never closed; the box is shown and the state is
  // overwritten anyway.
  if (s.live)
    Msg_PrintError(dialog, "メモリを解放していません!(VEKASEAT) VEKを立ち上げ直して下さい");
  // The working record is part of the state, not allocated: no allocation
  // can fail, so no box reports one.
  s = AutoDivState{};
  s.live = true;
  s.record = record;
  // Place 3 of Wnd_PlaceOnWorkArea puts the dialog at the top-right of the work area.
  Wnd_PlaceOnWorkArea(dialog, 3);
  // 1, 2 and the help button take commands only: the host's panel shows
  // the choice.
  for (int id : {int{IDOK}, int{IDCANCEL}, int{kADivIdHelp}}) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
  // The division works on the sheet unplaced: origin 0, angle 0, scale 1.
  s.work = record->print;
  s.work.x_offset = s.work.y_offset = s.work.angle = 0;
  s.work.x_scale = s.work.y_scale = 1.0;
  Mtx_Compose(&s.matrix, 0, 0, 0, 1, 1);
  VekPrn_SetTransform(&s.work, s.matrix.m);
  VekPrn_CommitPlacement(&s.work);
  s.figure_monitor = 0;
  s.make_empty = 1;
  s.width = s.work.extent_x * s.work.x_scale;
  s.height = s.work.extent_y * s.work.y_scale;
  VekDraw_DiviOffsetGet(VekSheet_MachineId(record), &s.work.paper, &s.max_x, &s.max_y);
  // The first grid uses the largest size the machine allows for this paper.
  s.x = s.max_x;
  s.y = s.max_y;
  // Only device class 2 gets the monitor and the size fields. On other devices, size edits, the
  // figure switch, the sheet menu and monitor clicks are ignored.
  s.raster = record->device.common.device_class == 2;
  if (!s.raster) {
    Msg_PrintError(dialog, kRasterOnly);
  } else {
    WndMon_Show(1);
    VekADiv_MonitorBuild(&s);
    s.manager = DbManager_Pid();
    DlgShow_SheetInfo(dialog, record, kADivIdKind, kADivIdDrawing, kADivIdMachine, kADivIdPaper);
    // A face byte that is neither 1 nor 2 (an unset one) is the front: the
    // radios and the division must show and cut the same face.
    if (s.work.mirror != 2) s.work.mirror = 1;
    CheckRadioButton(dialog, kADivIdFront, kADivIdBack, s.work.mirror == 1 ? kADivIdFront : kADivIdBack);
    SendDlgItemMessageA(dialog, kADivIdSizeX, EM_LIMITTEXT, 10, 0);
    SendDlgItemMessageA(dialog, kADivIdSizeY, EM_LIMITTEXT, 10, 0);
    CheckRadioButton(dialog, kADivIdMakeEmpty, kADivIdNoEmpty, kADivIdMakeEmpty);
    CheckRadioButton(dialog, kADivIdFigureOn, kADivIdFigureOff, kADivIdFigureOff);
    // MonitorBuild left the drawn size at 0, so this draws the first grid unless the size is
    // refused.
    ApplyOrRestore(dialog, &s, s.x, s.y);
  }
  s.popup = CreatePopupMenu();
  AppendMenuA(s.popup, MF_STRING, kADivMenuStdSheet, "定型ｼｰﾄｻｲｽﾞ入力");
  AppendMenuA(s.popup, MF_STRING, kADivMenuSelectAll, "ﾊﾟｰﾂ全選択");
  AppendMenuA(s.popup, MF_STRING, kADivMenuClearAll, "ﾊﾟｰﾂ選択解除");
  Notice(dialog);
  if (s.raster && !VekADiv_BackFaceAllowed(record)) EnableWindow(GetDlgItem(dialog, kADivIdBack), FALSE);
  VekFrame_SetEnterTarget(dialog);
}

void Close(AutoDivState* s) {
  if (!s->live) return;
  if (s->popup) DestroyMenu(s->popup);
  s->popup = 0;
  WndMon_Show(0);
  VekADiv_MonitorFree(s);
  s->live = false;
}

void Command(HWND dialog, int id, int code) {
  AutoDivState& s = ADiv_State();
  switch (id) {
    case kADivIdSizeX:
    case kADivIdSizeY:
      // Focus selects the whole field so that typing replaces it; the typed value is checked and
      // applied only when focus leaves.
      if (code == EN_SETFOCUS) {
        SendDlgItemMessageA(dialog, id, EM_SETSEL, 0, -1);
        s.focus = id;
      } else if (code == EN_KILLFOCUS && s.raster) {
        EditSize(dialog, &s, id);
      }
      return;
    case kADivIdParts:
      if (code == LBN_SELCHANGE) ADiv_SelectionChanged(dialog, &s);
      return;
    case kADivIdFront:
    case kADivIdBack:
      if (code != BN_CLICKED) return;
      // Only the figure monitor draft is loaded mirrored, so without it a face change needs no new
      // drawing.
      s.work.mirror = id == kADivIdBack ? 2 : 1;
      if (s.figure_monitor) Rebuild(dialog, &s);
      return;
    case kADivIdMakeEmpty:
    case kADivIdNoEmpty:
      if (code == BN_CLICKED) s.make_empty = id == kADivIdMakeEmpty ? 1 : 0;
      return;
    case kADivIdFigureOn:
    case kADivIdFigureOff: {
      const int on = id == kADivIdFigureOn ? 1 : 0;
      // A click on the choice already active would rebuild for nothing; a non-raster device has no
      // monitor to rebuild.
      if (code != BN_CLICKED || on == s.figure_monitor || !s.raster) return;
      // The draft differs with and without figures, so the drawing is freed and built anew;
      // ApplySize then redraws the grid because building reset the drawn size.
      VekADiv_MonitorFree(&s);
      s.figure_monitor = on;
      VekADiv_MonitorBuild(&s);
      VekADiv_ApplySize(dialog, &s, s.x, s.y);
      Notice(dialog);
      return;
    }
    case kADivMenuStdSheet:
      if (s.raster) StdSheet(dialog, &s);
      return;
    case kADivMenuSelectAll:
    case kADivMenuClearAll:
      SelectAll(dialog, &s, id == kADivMenuSelectAll);
      return;
    case IDOK:
      Divide(dialog, &s);
      return;
    default:
      return;
  }
}

}  // namespace

// The listed machine ids allow the back face outright; other RIP machines allow it unless the byte
// at kADivRipOutputOffset in the raw record is 2.
bool VekADiv_BackFaceAllowed(const VekSheetRecord* record) {
  if (record->device.common.device_class != 2) return false;
  const int mid = VekSheet_MachineId(record);
  if (mid == 8551 || mid == 8552 || (mid >= 8651 && mid <= 8654)) return true;
  return VekDev_IsRipMachine(mid) && reinterpret_cast<const uint8_t*>(record)[kADivRipOutputOffset] != 2;
}

INT_PTR VekADivMain_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      Init(dialog, reinterpret_cast<VekSheetRecord*>(lp));
      return FALSE;
    case WM_COMMAND:
      Command(dialog, LOWORD(wp), HIWORD(wp));
      return TRUE;
    case WM_CHAR:
      // Enter in X moves focus to Y, and Enter in Y moves it to OK; focus is read once, so one
      // Enter never jumps from X to OK.
      if (wp == 13) {
        const int focus = GetDlgCtrlID(GetFocus());
        if (focus == kADivIdSizeX) SetFocus(GetDlgItem(dialog, kADivIdSizeY));
        if (focus == kADivIdSizeY) SetFocus(GetDlgItem(dialog, IDOK));
      }
      return TRUE;
    case WM_CONTEXTMENU:
      if (ADiv_State().popup) Menu_PopupAtCursor(ADiv_State().popup, TPM_LEFTALIGN, dialog);
      return TRUE;
    case WM_MON_CLICK:
      MonitorClick(dialog, &ADiv_State(), lp);
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      const int id = GetDlgCtrlID(static_cast<HWND>(lp));
      // Only the four sheet info fields and the part count get a white background; FALSE leaves
      // every other static to the default drawing.
      if ((id < kADivIdMachine || id > kADivIdPaper) && id != kADivIdCount) return FALSE;
      SetBkColor(static_cast<HDC>(wp), RGB(255, 255, 255));
      return static_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    }
    case WM_CLOSE:
    case WM_DESTROY:
      Close(&ADiv_State());
      return msg == WM_CLOSE;
    default:
      return FALSE;
  }
}

void VekADiv_RegisterTemplate() {
  HMODULE program = GetModuleHandleA(nullptr);
  // An existing resource of that id wins; the built template is registered only when none is
  // found.
  if (FindResourceA(program, MAKEINTRESOURCEA(kADivTemplate), MAKEINTRESOURCEA(RT_DIALOG))) return;
  const DWORD white = SS_LEFT | WS_BORDER;
  const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  const DWORD radio = BS_AUTORADIOBUTTON;
  // A visible child template, embedded by the host panel; OK, cancel and help are 1x1 buttons that
  // only carry their commands.
  auto block = user::DialogTemplateBuilder()
                   .Style(WS_CHILD | WS_VISIBLE)
                   .Rect(0, 0, 160, 186)
                   .Font(11, "ＭＳ ゴシック")
                   .Title("自動分割配置")
                   .AddItem(kDlgAtomStatic, "装置名", -1, SS_LEFT, 4, 3, 26, 10)
                   .AddItem(kDlgAtomStatic, "", kADivIdMachine, white, 32, 2, 124, 11)
                   .AddItem(kDlgAtomStatic, "図面", -1, SS_LEFT, 4, 14, 26, 10)
                   .AddItem(kDlgAtomStatic, "", kADivIdDrawing, white, 32, 13, 124, 11)
                   .AddItem(kDlgAtomStatic, "種別", -1, SS_LEFT, 4, 25, 26, 10)
                   .AddItem(kDlgAtomStatic, "", kADivIdKind, white, 32, 24, 124, 11)
                   .AddItem(kDlgAtomStatic, "用紙", -1, SS_LEFT, 4, 36, 26, 10)
                   .AddItem(kDlgAtomStatic, "", kADivIdPaper, white, 32, 35, 124, 11)
                   .AddItem(kDlgAtomListBox, "", kADivIdParts,
                            WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_GROUP | LBS_NOTIFY | LBS_MULTIPLESEL, 4, 50, 60,
                            116)
                   .AddItem(kDlgAtomStatic, "", kADivIdCount, white | SS_CENTER, 4, 168, 60, 11)
                   .AddItem(kDlgAtomButton, "表", kADivIdFront, radio | WS_GROUP, 70, 52, 30, 10)
                   .AddItem(kDlgAtomButton, "裏", kADivIdBack, radio, 104, 52, 30, 10)
                   .AddItem(kDlgAtomStatic, "分割ｻｲｽﾞ 横", -1, SS_LEFT, 70, 68, 46, 10)
                   .AddItem(kDlgAtomEdit, "", kADivIdSizeX, edit | WS_GROUP, 116, 66, 42, 12)
                   .AddItem(kDlgAtomStatic, "縦", -1, SS_LEFT, 104, 82, 10, 10)
                   .AddItem(kDlgAtomEdit, "", kADivIdSizeY, edit, 116, 80, 42, 12)
                   .AddItem(kDlgAtomStatic, "図形を含まないﾊﾟｰﾂ", -1, SS_LEFT, 70, 98, 88, 10)
                   .AddItem(kDlgAtomButton, "作成する", kADivIdMakeEmpty, radio | WS_GROUP, 70, 110, 50, 10)
                   .AddItem(kDlgAtomButton, "作成しない", kADivIdNoEmpty, radio, 70, 122, 60, 10)
                   .AddItem(kDlgAtomStatic, "図形ﾓﾆﾀ", -1, SS_LEFT, 70, 138, 50, 10)
                   .AddItem(kDlgAtomButton, "有", kADivIdFigureOn, radio | WS_GROUP, 70, 150, 30, 10)
                   .AddItem(kDlgAtomButton, "無", kADivIdFigureOff, radio, 104, 150, 30, 10)
                   .AddItem(kDlgAtomButton, "分割/印刷", IDOK, BS_PUSHBUTTON | WS_TABSTOP, 70, 170, 1, 1)
                   .AddItem(kDlgAtomButton, "取消", IDCANCEL, BS_PUSHBUTTON, 72, 170, 1, 1)
                   .AddItem(kDlgAtomButton, "ヘルプ", kADivIdHelp, BS_PUSHBUTTON, 74, 170, 1, 1)
                   .Build();
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(kADivTemplate), std::move(block));
}
