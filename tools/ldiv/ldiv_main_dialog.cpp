/*
 * Runs the long-sheet division's main dialog 14000, sharing one static VekLDivState with the move
 * and stretch sub-dialogs through the LDiv_ helpers. Init turns the sheet, saves its print
 * condition, places it unplaced and fills the fields, then BuildMonitor draws the sheet and the
 * division lines. Typed fields, monitor clicks and the standard-sheet box all end in ApplyFields,
 * which puts the size and the long-sheet line into the table and shows the part count. Command 1,
 * posted by the host's panel, starts DivideSheet_Cut on a worker thread; its WM_USER_WORKEND comes
 * back to WorkEnd, which joins the worker and, on success, tells the host to close.
 * VekLDiv_GiveBack then restores the print condition unless the division succeeded, and undoes the
 * turn.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/prog_dlg.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/resources.h"
#include "toolframe/dbcal.h"
#include "toolframe/dlg_template.h"
#include "toolframe/dlg_show.h"
#include "toolframe/drafts/drafts.h"
#include "toolframe/geometry/mtx.h"
#include "toolframe/msg_box.h"
#include "toolframe/pdbdb.h"
#include "toolframe/placement/paper_sizes.h"
#include "toolframe/printsheet/print_condition.h"
#include "tools/controls/wnd_place_cursor.h"
#include "tools/dbops/manager_watch.h"
#include "tools/division/div_mon.h"
#include "tools/division/div_table.h"
#include "tools/drawedit/machine_frame_edit.h"
#include "tools/frame/frame_host.h"
#include "tools/frame/frame_messages.h"
#include "tools/frame/paper_set.h"
#include "tools/frame/std_sheet_dialog.h"
#include "tools/frame/tool_helpers.h"
#include "tools/ldiv/divide_job.h"
#include "tools/ldiv/ldiv_dialog.h"
#include "tools/ldiv/ldiv_state.h"
#include "tools/monitor/wnd_mon.h"

namespace {

// Values of s.focus naming the field that a monitor click or a standard sheet fills next; any
// other value means neither field has been chosen.
constexpr int kFocusSize = 4;
constexpr int kFocusLongLine = 5;

// Every function here and in the sub-dialogs reaches the same static state through this, so a
// table changed by a sub-dialog is the one the division copies.
VekLDivState& S() { return VekLDiv_State(); }

// The angle is kept in radians and shown in degrees, so M_PI / 2 shows as 90.000; face 2 checks
// the back button, any other value the front.
void ShowPlacement(HWND dialog) {
  VekLDivState& s = S();
  LDiv_SetNumber(dialog, kLDivIdOriginX, s.set.origin_x);
  LDiv_SetNumber(dialog, kLDivIdOriginY, s.set.origin_y);
  LDiv_SetNumber(dialog, kLDivIdAngle, s.set.angle * 180.0 / M_PI);
  CheckRadioButton(dialog, kLDivIdFront, kLDivIdBack, s.set.face == 2 ? kLDivIdBack : kLDivIdFront);
}

// Each member is cleared after use, so a second call closes and deletes nothing more; the monitor
// handle is closed before the drafts it shows are unloaded and deleted.
void CloseMonitorDrawing() {
  VekLDivState& s = S();
  if (s.mon_open) DB_CLOSE(&s.mon);
  s.mon_open = false;
  WndMon_UnloadDraft();
  if (!s.frame_draft.empty()) MachineFrameDraft_Del();
  s.frame_draft.clear();
  if (!s.placed_draft.empty()) VekDb_Machine_and_DraftDel(s.placed_draft.c_str());
  s.placed_draft.clear();
}

// The table's element numbers name figures of the monitor drawing that is
// gone: in a new one the same numbers are the placed drawing's figures or
// the frame's, which a redraw by them would delete.
void ForgetMonitorElements(DivTable* table) {
  table->long_element = -1;
  for (DivLineEntry& line : table->lines) {
    line.element = -1;
    for (DivBendPoint& bend : line.bends) bend.marker = bend.label = -1;
  }
}

// The machine frame with the sheet frame (図形モニタ 無し) or with the
// drawing placed (有り, mirrored for a back side), then the division lines.
void BuildMonitor(HWND dialog) {
  VekLDivState& s = S();
  // The origin and angle fields are read into s.set.matrix first, so the monitor is drawn at the
  // placement the dialog shows.
  VekPrn_PaperSet_CalcMatTemp(dialog, &s.set, kLDivIdOriginX, kLDivIdOriginY, kLDivIdAngle, 0, 0, kLDivIdFront);
  // The old drawing goes before a new one is made, which is why the table's element numbers must
  // be forgotten below.
  CloseMonitorDrawing();
  VekSheetRecord* r = s.record;
  char draft[MAX_PATH] = "";
  // Kept for LDiv_PickPoint, which snaps to figures only when the placed drawing is shown.
  s.figure_monitor = IsDlgButtonChecked(dialog, kLDivIdFigureOn) == BST_CHECKED;
  if (s.figure_monitor) {
    // A return of 1 gives the placed draft's name; remembering the drawing path makes
    // CloseMonitorDrawing delete that draft later.
    if (VekDb_Machine_and_Draft(r->drawing_path, &r->device, &r->print, &s.set.matrix, draft) == 1) {
      s.placed_draft = r->drawing_path;
      // The last argument mirrors the loaded drawing when the back side is chosen.
      if (WndMon_LoadDraft(draft, VekSheet_MachineId(r), s.set.face == 2) == 0) {
        char name[36] = "";
        VekSheet_SheetName(r, name, sizeof name);
        WndMon_SetTitle(name);
      }
    }
  } else if (MachineFrameDraft_Make(r->drawing_path, &r->device, &r->print, draft)) {
    // A non-empty frame_draft is what makes CloseMonitorDrawing call MachineFrameDraft_Del.
    s.frame_draft = draft;
    MachineFrameDraftEdit(draft, r->drawing_width, r->drawing_height, &r->print);
    if (WndMon_LoadDraft(draft, VekSheet_MachineId(r), 0) == 0) {
      char name[36] = "";
      VekSheet_SheetName(r, name, sizeof name);
      MachineFrameDraft_SheetEdit(name, r->drawing_width, r->drawing_height, &s.set.matrix);
      WndMon_SetTitle(name);
    }
  }
  // When the open fails, the drawing calls below are handed a null monitor instead of a closed
  // handle.
  s.mon_open = DB_OPEN(&s.mon, "*") == 0;
  DBCB* mon = s.mon_open ? &s.mon : nullptr;
  // Done after the open and before drawing, so the lines are drawn as new figures rather than by
  // numbers that now name other figures.
  ForgetMonitorElements(&s.table);
  DivMon_Begin(mon, r->drawing_width, r->drawing_height, &s.set.matrix);
  // Lines are numbered from 1 to count; bend markers are numbered from 1 within each line.
  for (int k = 1; k <= s.table.count; ++k) {
    DivMon_DrawLine(mon, &s.table, k);
    DivLineEntry* e = DivTable_Line(&s.table, k);
    for (int j = 0; j < e->bend_count; ++j) DivMon_DrawBendMarker(mon, j + 1, &e->bends[j], true);
  }
  DivMon_DrawLongLine(mon, &s.table);
  WndMon_Redraw();
}

// The two fields into the table: both must be above 0.
bool ApplyFields(HWND dialog) {
  VekLDivState& s = S();
  double long_y = 0, size = 0;
  // The long-sheet line is checked first; !(x > 0) also rejects a field that strtod read as NaN.
  if (!LDiv_ReadNumber(dialog, kLDivIdLongLine, &long_y) || !(long_y > 0)) {
    LDiv_Info(dialog, "長尺線位置が不適当です");
    return false;
  }
  if (!LDiv_ReadNumber(dialog, kLDivIdSize, &size) || !(size > 0)) {
    LDiv_Info(dialog, "分割線位置が不適当です");
    return false;
  }
  // The returned part count feeds StartDivision and the move and stretch buttons, which refuse 1
  // or fewer.
  s.parts = DivTable_Apply(s.mon_open ? &s.mon : nullptr, &s.table, &s.record->print, true, true, size, long_y);
  char text[16];
  // "%2d" pads one digit as Init's " 0" does: 3 parts show as " 3".
  std::snprintf(text, sizeof text, "%2d", s.parts);
  SetDlgItemTextA(dialog, kLDivIdParts, text);
  WndMon_Redraw();
  return true;
}

// A sub-dialog of its own: dialog 14000 greyed control by control, the
// monitor's clicks and the Enter key moved to it, the host's panel greyed.
// A sub-dialog that cannot be made leaves everything as it was.
HWND OpenSubDialog(HWND dialog, int template_id, DLGPROC proc) {
  // Controls are greyed before the create, so a failed create restores them and returns 0, which
  // Command stores in s.sub.
  MDB_HiliteOff();
  VekLDiv_EnableControls(dialog, 0);
  HWND sub = Dlg_CreateFromTemplate(0, template_id, dialog, proc, 0);
  if (!sub) {
    DbgPrt_Printf("VekLDiv sub-dialog %d cannot be created\n", template_id);
    VekLDiv_EnableControls(dialog, 1);
    return 0;
  }
  // From here WM_MON_CLICK goes to the sub-dialog instead of MonitorClick.
  WndMon_AttachDialog(sub);
  VekFrame_SetEnterTarget(sub);
  VekFrame_EnableButtons(0);
  return sub;
}

// The sub-dialog's end undoes its opening; the focus goes to the size.
void CloseSubDialog(HWND dialog) {
  VekLDivState& s = S();
  // IsWindow guards against a sub-dialog already destroyed, and s.sub is cleared either way so a
  // second close does no harm.
  if (s.sub && IsWindow(s.sub)) DestroyWindow(s.sub);
  s.sub = 0;
  VekLDiv_EnableControls(dialog, 1);
  WndMon_AttachDialog(dialog);
  VekFrame_SetEnterTarget(dialog);
  VekFrame_EnableButtons(1);
}

void Init(HWND dialog, VekSheetRecord* record) {
  VekLDivState& s = S();
  s.record = record;
  s.divided = false;
  // The sheet is turned before the print condition is saved, so the saved copy is the turned one;
  // GiveBack restores it and only then undoes the turn.
  DivideSheet_TurnSheet(record, &s.turn);
  s.saved = record->print;
  // GiveBack restores from s.saved only while this is set, and clears it, so the copy is put back
  // at most once.
  s.saved_taken = true;
  // The division works on the sheet unplaced: origin 0, angle 0, scale 1.
  s.set = PaperSet{};
  s.set.record = record;
  PaperSet_ReadRecord(&s.set);
  s.set.origin_x = s.set.origin_y = 0;
  s.set.angle = 0;
  s.set.scale_x = s.set.scale_y = 1.0;
  // The matrix is composed from the same zero origin, zero angle and unit scales just set.
  Mtx_Compose(&s.set.matrix, 0, 0, 0, 1, 1);
  PaperSet_WriteRecord(&s.set);
  // Written and committed at once, so the record already holds the unplaced sheet if the tool is
  // cancelled before any division.
  VekPrn_CommitPlacement(&record->print);

  double std_w = 0, std_h = 0;
  // The largest standard sheet fitting the machine's width and height; its width becomes the
  // default division size.
  VekPrn_StdSheetFitLargest(record->device.prm.width_mm, record->device.prm.height_mm, 0, nullptr, nullptr, nullptr,
                            &std_w, &std_h);
  DlgShow_SheetInfo(dialog, record, kLDivIdKind, kLDivIdDrawing, kLDivIdMachine, kLDivIdPaper);
  ShowPlacement(dialog);
  CheckRadioButton(dialog, kLDivIdAngle0, kLDivIdAngle90, kLDivIdAngle0);
  CheckRadioButton(dialog, kLDivIdAscending, kLDivIdDescending, kLDivIdAscending);
  CheckRadioButton(dialog, kLDivIdFigureOn, kLDivIdFigureOff, kLDivIdFigureOff);
  LDiv_SetNumber(dialog, kLDivIdSize, std_w);
  DivTable_Init(&s.table, &record->print);
  // The field and the table get the same value, e.g. a drawing 300 high gives 330.000, so they
  // agree before any ApplyFields.
  LDiv_SetNumber(dialog, kLDivIdLongLine, 1.1 * record->drawing_height);
  s.table.long_y = 1.1 * record->drawing_height;
  // Zero parts keeps the division and the sub-dialogs refused until ApplyFields has run.
  s.parts = 0;
  SetDlgItemTextA(dialog, kLDivIdParts, " 0");
  BuildMonitor(dialog);
  // Saved so WorkEnd can tell whether the database manager ended during the division.
  s.manager = DbManager_Pid();
  VekFrame_SetEnterTarget(dialog);
  // Focusing the size field sends EN_SETFOCUS, which gives the size its turn.
  SetFocus(GetDlgItem(dialog, kLDivIdSize));
}

// A click on the monitor measures from the placed sheet's edges: in the
// size's turn its distance from the left edge becomes the division size,
// in the long-sheet line's turn its distance from the bottom edge the
// line's position; each hands the turn to the other.
void MonitorClick(HWND dialog, LPARAM point) {
  VekLDivState& s = S();
  double x = 0, y = 0;
  if (!LDiv_PickPoint(point, &x, &y)) return;
  const double w = s.record->drawing_width, h = s.record->drawing_height;
  // The size turn measures from the line through (0,0) and (0,h), the sheet's left edge; the
  // long-sheet turn measures from the line through (0,0) and (w,0), its bottom edge; both edges
  // are mapped through the placement.
  double x0 = 0, y0 = 0, x1 = s.focus == kFocusSize ? 0 : w, y1 = s.focus == kFocusSize ? h : 0;
  Mtx_ApplyPoint(&s.set.matrix, &x0, &y0);
  Mtx_ApplyPoint(&s.set.matrix, &x1, &y1);
  // With origin 0 and angle 0, a click at (250, 80) gives a size of 250 in the size turn, or a
  // line at 80 in the long-sheet turn.
  const double distance = Math_PointLineDistance(x0, y0, x1, y1, x, y);
  if (s.focus == kFocusSize) {
    LDiv_SetNumber(dialog, kLDivIdSize, distance);
    ApplyFields(dialog);
    if (HWND hidden_ok = GetDlgItem(dialog, IDOK)) SetFocus(hidden_ok);
    s.focus = kFocusLongLine;
  } else if (s.focus == kFocusLongLine) {
    LDiv_SetNumber(dialog, kLDivIdLongLine, distance);
    ApplyFields(dialog);
    s.focus = kFocusSize;
  }
}

void StdSheet(HWND dialog) {
  VekLDivState& s = S();
  // Without a chosen field there is nothing to fill, so the box is not opened.
  if (s.focus != kFocusSize && s.focus != kFocusLongLine) {
    LDiv_Info(dialog, "まず、分割位置の横か縦の入力ボックスをヒットして選んで下さい");
    return;
  }
  VekPaperDesc paper{};
  // The monitor is detached while the modal box runs so its clicks reach neither dialog, then
  // attached again.
  WndMon_AttachDialog(0);
  StdSheet_RegisterTemplate();
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kStdSheetTemplate), dialog, StdSheet_Proc,
                  reinterpret_cast<LPARAM>(&paper));
  WndMon_AttachDialog(dialog);
  double w = 0, h = 0;
  // A paper kind of 0 or a failed lookup leaves both fields and the turn unchanged.
  if (paper.paper_kind == 0 ||
      !VekPrn_StdPaperLookup(paper.paper_kind, paper.size.series.orientation, paper.size.series.number, &w, &h))
    return;
  // The size turn takes the sheet's width, the long-sheet turn its height, and each hands the turn
  // to the other as a monitor click does.
  if (s.focus == kFocusSize) {
    LDiv_SetNumber(dialog, kLDivIdSize, w);
    s.focus = kFocusLongLine;
  } else {
    LDiv_SetNumber(dialog, kLDivIdLongLine, h);
    s.focus = kFocusSize;
  }
  ApplyFields(dialog);
}

void StartDivision(HWND dialog) {
  VekLDivState& s = S();
  if (s.parts <= 1) {
    LDiv_Info(dialog, "分割できません");
    return;
  }
  // The placement shown is written and committed now; it is the placement a successful division
  // leaves in the record.
  VekPrn_PaperSet_CalcMatTemp(dialog, &s.set, kLDivIdOriginX, kLDivIdOriginY, kLDivIdAngle, 0, 0, kLDivIdFront);
  PaperSet_WriteRecord(&s.set);
  VekPrn_CommitPlacement(&s.record->print);
  VekLDiv_EnableControls(dialog, 0);
  WndMon_AttachDialog(0);
  VekFrame_EnableButtons(0);
  const int descending = IsDlgButtonChecked(dialog, kLDivIdDescending) == BST_CHECKED ? 1 : 0;
  VekSheetRecord* record = s.record;
  // The worker gets its own copy of the table, while the record and the turn are shared through
  // pointers into the static state.
  const DivTable table = s.table;
  const DivTurn* turn = &s.turn;
  s.job_problem.clear();
  // The result and the problem text are written into the shared state and read only after WorkEnd
  // has joined this thread.
  s.worker = std::thread([dialog, descending, record, table, turn] {
    DivJobOptions options;
    options.dialog = dialog;
    S().job_result = DivideSheet_Cut(options, descending, record, &table, turn, &S().job_problem);
    // Posted with wParam 0, which sends WorkEnd down its end branch.
    PostMessageA(dialog, WM_USER_WORKEND, 0, 0);
  });
}

void WorkEnd(HWND dialog, WPARAM stage) {
  VekLDivState& s = S();
  // The job was given the dialog handle; a stage of 1 only opens the progress window on this
  // thread, and any other stage ends the job.
  if (stage == 1) {
    // The worker has no message loop: the progress window lives here.
    ProgDlg_Open(dialog, 0, "後処理計算中");
    return;
  }
  ProgDlg_Close();
  // Joining before job_result is read makes the worker's writes visible here.
  if (s.worker.joinable()) s.worker.join();
  WndMon_AttachDialog(dialog);
  if (s.job_result == 1) {
    s.divided = true;
    // The host answers this message by destroying itself, and its exit code then asks
    // VekLDiv_Divided.
    if (VekFrameHost* host = VekFrame_Get()) PostMessageA(host->GetHwnd(), WM_USER_SUBDLGEND, kLDivMainTemplate, 0);
    return;
  }
  // The monitor drawing and every drawing the division had open lived in
  // a manager that has ended: nothing here can go on. The operator is told
  // and the tool ends as cancelled, the earlier division's parts untouched.
  if (DbManager_Lost(s.manager)) {
    Msg_PrintError(dialog, "図面データベースの管理プログラムが終了したため、長尺分割を中止します。");
    if (VekFrameHost* host = VekFrame_Get()) PostMessageA(host->GetHwnd(), WM_USER_SUBDLGEND, kLDivMainTemplate, 0);
    return;
  }
  // Any other failure is the operator's to know: what failed and why, in a
  // box and on standard error, the dialog back to try again.
  const std::string text = "長尺分割できませんでした: " + s.job_problem;
  // Standard error gets the text converted from CP932 to UTF-8, or the original bytes when the
  // conversion gives nothing.
  Kernel_PrintError("vekldiv", Kernel_Cp932ToUtf8(text).value_or(text));
  Msg_PrintError(dialog, text.c_str());
  // Controls and the host's buttons come back so the operator can change the fields and divide
  // again.
  VekLDiv_EnableControls(dialog, 1);
  VekFrame_EnableButtons(1);
}

void Command(HWND dialog, int id, int code) {
  VekLDivState& s = S();
  switch (id) {
    case kLDivIdSize:
    case kLDivIdLongLine:
      // Entering a field selects its text and gives it the turn; leaving it applies the fields
      // only when it was edited, and the modify flag is cleared so leaving it again without typing
      // applies nothing.
      if (code == EN_SETFOCUS) {
        SendDlgItemMessageA(dialog, id, EM_SETSEL, 0, -1);
        s.focus = id == kLDivIdSize ? kFocusSize : kFocusLongLine;
      } else if (code == EN_KILLFOCUS && SendDlgItemMessageA(dialog, id, EM_GETMODIFY, 0, 0)) {
        SendDlgItemMessageA(dialog, id, EM_SETMODIFY, 0, 0);
        ApplyFields(dialog);
      }
      return;
    case kLDivIdFront:
    case kLDivIdBack:
    case kLDivIdAngle0:
    case kLDivIdAngle90:
    case kLDivIdFigureOn:
    case kLDivIdFigureOff:
      if (code != BN_CLICKED) return;
      if (id == kLDivIdAngle0 || id == kLDivIdAngle90) {
        // At 90° the origin moves right by the drawing height, e.g. a drawing 300 high gives
        // origin (300, 0); at 0° it goes back to (0, 0).
        s.set.angle = id == kLDivIdAngle90 ? M_PI / 2 : 0;
        s.set.origin_x = id == kLDivIdAngle90 ? s.record->drawing_height : 0;
        s.set.origin_y = 0;
        ShowPlacement(dialog);
      }
      // Mirror 2 marks the back and 1 the front; every click in this group rebuilds the monitor so
      // the side, the angle and the figure choice show at once.
      if (id == kLDivIdFront || id == kLDivIdBack) s.record->print.mirror = id == kLDivIdBack ? 2 : 1;
      BuildMonitor(dialog);
      return;
    case kLDivIdMove:
    case kLDivIdStretch:
      if (code != BN_CLICKED) return;
      if (s.parts <= 1) {
        LDiv_Info(dialog, "分割線が有りません");
        return;
      }
      // A sub-dialog that cannot be made leaves s.sub at 0.
      s.sub = id == kLDivIdMove ? OpenSubDialog(dialog, kLDivMoveTemplate, VekLDivMove_Proc)
                                : OpenSubDialog(dialog, kLDivStretchTemplate, VekLDivStretch_Proc);
      return;
    case kLDivIdStdSheet:
      StdSheet(dialog);
      return;
    // The host posts command 1 when one of its panel buttons is pressed.
    case 1:
      StartDivision(dialog);
      return;
    case 2:
      // Cancel from the host: the print condition as it was given.
      VekLDiv_GiveBack();
      return;
    default:
      return;
  }
}

}  // namespace

bool VekLDiv_Divided() { return S().divided; }

void VekLDiv_EnableControls(HWND dialog, int flag) {
  // The range 14005 to 14021 leaves the four information fields and 14022 untouched.
  for (int id = kLDivIdFront; id <= kLDivIdStdSheet; ++id)
    if (HWND item = GetDlgItem(dialog, id)) EnableWindow(item, flag ? TRUE : FALSE);
  // Closing the tool while a sub-dialog or the division works on the table
  // would end it under them.
  if (VekFrameHost* host = VekFrame_Get())
    EnableMenuItem(GetSystemMenu(host->GetHwnd(), FALSE), SC_CLOSE, MF_BYCOMMAND | (flag ? MF_ENABLED : MF_GRAYED));
}

VekLDivState& VekLDiv_State() {
  static VekLDivState state;
  return state;
}

void LDiv_SetNumber(HWND dialog, int id, double value) {
  char text[64];
  // Three decimals, so 329.99999 shows as 330.000.
  std::snprintf(text, sizeof text, "%4.3f", value);
  SetDlgItemTextA(dialog, id, text);
}

bool LDiv_ReadNumber(HWND dialog, int id, double* value) {
  char text[64] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  char* end = nullptr;
  *value = std::strtod(text, &end);
  return end != text;
}

void LDiv_Info(HWND dialog, const char* text) { VekFrame_InfoBox(dialog, "%s", text); }

void LDiv_SubDialogBegin(HWND dialog, int line_field) {
  // Each sub-dialog opens with pointer kind 3, sits at the cursor and starts in its line field.
  WndMon_SetPointer(3);
  WndMon_SendPointerCommand(1);
  Wnd_PlaceAtCursorCode(dialog, 1);
  SetFocus(GetDlgItem(dialog, line_field));
}

void LDiv_SubDialogEnd(int template_id) {
  MDB_HiliteOff();
  WndMon_Redraw();
  // The main dialog's WM_USER_SUBDLGEND handler destroys the sub-dialog through CloseSubDialog and
  // recounts the parts.
  if (HWND main = VekFrame_GetChildDialog(1)) PostMessageA(main, WM_USER_SUBDLGEND, template_id, 0);
}

// Monitor clicks go to the sub-dialog's own handler, and closing it ends it through the main
// dialog; other messages are left unhandled.
INT_PTR LDiv_SubDialogMessage(HWND dialog, UINT msg, LPARAM lp, int template_id, void (*click)(HWND, LPARAM)) {
  switch (msg) {
    case WM_MON_CLICK:
      click(dialog, lp);
      return TRUE;
    case WM_CLOSE:
      LDiv_SubDialogEnd(template_id);
      return TRUE;
    default:
      return FALSE;
  }
}

// Null while no monitor drawing is open, so each caller must check before using it.
DBCB* LDiv_Monitor() { return S().mon_open ? &S().mon : nullptr; }

bool LDiv_PickPoint(LPARAM point, double* x, double* y) {
  VekLDivState& s = S();
  double aperture = 0;
  // A non-zero return from the monitor means no point was picked, and the previous highlights
  // stay.
  if (WndMon_PickPoint(point, x, y, &aperture) != 0) return false;
  if (s.snapped[0] >= 0 || s.snapped[1] >= 0) MDB_HiliteOff();
  s.snapped[0] = s.snapped[1] = -1;
  const int pointer = WndMon_GetPointerKind();
  DBCB* mon = LDiv_Monitor();
  // Snapping is done only with the placed drawing shown and a circle or figure pointer; otherwise
  // the raw point is returned.
  if (!s.figure_monitor || !mon || (pointer != kMonPointerCircle && pointer != kMonPointerFigure)) return true;
  double sx = *x, sy = *y;
  // When no snap point is found, the raw point is kept.
  if (VekDb_PickSnapPoint(mon, *x, *y, aperture, &sx, &sy, &s.snapped[0], &s.snapped[1]) == 0) {
    *x = sx;
    *y = sy;
  }
  // Up to two snapped figures are highlighted, and they are cleared at the next pick.
  for (int32_t element : s.snapped)
    if (element >= 0) MDB_HiliteElement(mon, element);
  WndMon_Redraw();
  return true;
}

void VekLDiv_GiveBack() {
  VekLDivState& s = S();
  // Before Init there is no record, so nothing is put back.
  if (!s.record) return;
  // Divided, the record keeps the placement written and committed when the
  // division started and the division's mark; otherwise everything goes
  // back as given.
  if (!s.divided && s.saved_taken) s.record->print = s.saved;
  s.saved_taken = false;
  DivideSheet_UndoTurn(s.record, &s.turn);
}

INT_PTR VekLDivMain_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      Init(dialog, reinterpret_cast<VekSheetRecord*>(lp));
      // FALSE because Init has already set the focus on the size field.
      return FALSE;
    case WM_COMMAND:
      Command(dialog, LOWORD(wp), HIWORD(wp));
      return TRUE;
    case WM_USER_WORKEND:
      WorkEnd(dialog, wp);
      return TRUE;
    case WM_MON_CLICK:
      MonitorClick(dialog, lp);
      return TRUE;
    case WM_CHAR:
      // Enter (handed on by the host) takes a typed size or line at once, as
      // leaving its field does.
      if (wp != '\r') return FALSE;
      // Only an edited field is applied, since the EN_KILLFOCUS branch checks the modify flag.
      for (int id : {kLDivIdSize, kLDivIdLongLine})
        if (GetFocus() == GetDlgItem(dialog, id)) Command(dialog, id, EN_KILLFOCUS);
      return TRUE;
    case WM_USER_SUBDLGEND: {
      VekLDivState& s = S();
      CloseSubDialog(dialog);
      // An inserted or deleted line changed the parts.
      s.parts = DivTable_PartCount(&s.table);
      char text[16];
      std::snprintf(text, sizeof text, "%2d", s.parts);
      SetDlgItemTextA(dialog, kLDivIdParts, text);
      SetFocus(GetDlgItem(dialog, kLDivIdSize));
      return TRUE;
    }
    case WM_CLOSE:
      // Only the monitor drawing is closed here; the window stays until the host destroys it.
      CloseMonitorDrawing();
      return TRUE;
    case WM_DESTROY:
      // The worker is joined before the drawings it may still use are closed.
      if (S().worker.joinable()) S().worker.join();
      CloseMonitorDrawing();
      return FALSE;
    default:
      return FALSE;
  }
}

void VekLDiv_RegisterTemplates() {
  HMODULE program = GetModuleHandleA(nullptr);
  // A template already found as a resource is not built again, so repeated calls register it once.
  if (FindResourceA(program, MAKEINTRESOURCEA(kLDivMainTemplate), MAKEINTRESOURCEA(RT_DIALOG))) return;
  const DWORD white = SS_LEFT | WS_BORDER;
  const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
  auto block = user::DialogTemplateBuilder()
                   .Style(WS_CHILD | WS_VISIBLE)
                   // 168 units wide: at the display's font it fits the room
                   // the host leaves right of its monitor, which it must not
                   // cover (a wider dialog is moved in over the monitor).
                   .Rect(0, 0, 168, 140)
                   .Font(9, "ＭＳ ゴシック")
                   .Title("長尺分割配置")
                   .AddItem(kDlgAtomStatic, "装置名", -1, SS_LEFT, 4, 3, 27, 10)
                   .AddItem(kDlgAtomStatic, "", kLDivIdMachine, white, 32, 2, 132, 11)
                   .AddItem(kDlgAtomStatic, "図面", -1, SS_LEFT, 4, 13, 27, 10)
                   .AddItem(kDlgAtomStatic, "", kLDivIdDrawing, white, 32, 12, 132, 11)
                   .AddItem(kDlgAtomStatic, "種別", -1, SS_LEFT, 4, 22, 27, 10)
                   .AddItem(kDlgAtomStatic, "", kLDivIdKind, white, 32, 21, 132, 11)
                   .AddItem(kDlgAtomStatic, "用紙", -1, SS_LEFT, 4, 32, 27, 10)
                   .AddItem(kDlgAtomStatic, "", kLDivIdPaper, white, 32, 31, 132, 11)
                   .AddItem(kDlgAtomButton, "表", kLDivIdFront, BS_AUTORADIOBUTTON | WS_GROUP, 4, 43, 27, 10)
                   .AddItem(kDlgAtomButton, "裏", kLDivIdBack, BS_AUTORADIOBUTTON, 32, 43, 27, 10)
                   .AddItem(kDlgAtomStatic, "原点 X", -1, SS_LEFT, 4, 53, 27, 10)
                   .AddItem(kDlgAtomStatic, "", kLDivIdOriginX, white, 32, 53, 63, 11)
                   .AddItem(kDlgAtomStatic, "Y", -1, SS_LEFT, 101, 53, 9, 10)
                   .AddItem(kDlgAtomStatic, "", kLDivIdOriginY, white, 112, 53, 50, 11)
                   .AddItem(kDlgAtomStatic, "回転角", -1, SS_LEFT, 4, 64, 27, 10)
                   .AddItem(kDlgAtomButton, "0゜", kLDivIdAngle0, BS_AUTORADIOBUTTON | WS_GROUP, 32, 64, 27, 10)
                   .AddItem(kDlgAtomButton, "90゜", kLDivIdAngle90, BS_AUTORADIOBUTTON, 61, 64, 31, 10)
                   .AddItem(kDlgAtomStatic, "", kLDivIdAngle, white, 112, 63, 50, 11)
                   .AddItem(kDlgAtomStatic, "分割ｻｲｽﾞ 横", -1, SS_LEFT, 4, 77, 54, 10)
                   .AddItem(kDlgAtomEdit, "", kLDivIdSize, edit | WS_GROUP, 59, 75, 60, 12)
                   .AddItem(kDlgAtomStatic, "長尺線位置 縦", -1, SS_LEFT, 4, 89, 54, 10)
                   .AddItem(kDlgAtomEdit, "", kLDivIdLongLine, edit, 59, 87, 60, 12)
                   .AddItem(kDlgAtomStatic, "", kLDivIdParts, white, 124, 81, 20, 11)
                   .AddItem(kDlgAtomStatic, "ﾊﾟｰﾂ", -1, SS_LEFT, 146, 82, 18, 10)
                   .AddItem(kDlgAtomStatic, "パーツ並び", -1, SS_LEFT, 4, 102, 45, 10)
                   .AddItem(kDlgAtomButton, "昇順", kLDivIdAscending, BS_AUTORADIOBUTTON | WS_GROUP, 59, 102, 31, 10)
                   .AddItem(kDlgAtomButton, "降順", kLDivIdDescending, BS_AUTORADIOBUTTON, 94, 102, 31, 10)
                   .AddItem(kDlgAtomStatic, "図形モニタ", -1, SS_LEFT, 4, 112, 45, 10)
                   .AddItem(kDlgAtomButton, "有り", kLDivIdFigureOn, BS_AUTORADIOBUTTON | WS_GROUP, 59, 112, 31, 10)
                   .AddItem(kDlgAtomButton, "無し", kLDivIdFigureOff, BS_AUTORADIOBUTTON, 94, 112, 31, 10)
                   .AddItem(kDlgAtomButton, "分割線移動", kLDivIdMove, button | WS_GROUP, 4, 126, 52, 14)
                   .AddItem(kDlgAtomButton, "分割線ｽﾄﾚｯﾁ", kLDivIdStretch, button, 58, 126, 52, 14)
                   .AddItem(kDlgAtomButton, "定型ｼｰﾄｻｲｽﾞ", kLDivIdStdSheet, button, 112, 126, 52, 14)
                   .Build();
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(kLDivMainTemplate), std::move(block));
}
