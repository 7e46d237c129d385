// Dialog 14200 "分割線ストレッチ": a division line chosen by its number or a
// click, then its bend points set one after another by clicks on the
// monitor, deleted or an empty slot inserted before one.
#include <cstdio>
#include <cstdlib>

#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/resources.h"
#include "toolframe/dbcal.h"
#include "tools/controls/wnd_place_cursor.h"
#include "tools/division/div_mon.h"
#include "tools/division/div_table.h"
#include "tools/frame/frame_host.h"
#include "tools/frame/frame_messages.h"
#include "tools/ldiv/ldiv_dialog.h"
#include "tools/ldiv/ldiv_state.h"
#include "tools/monitor/monitor.h"
#include "tools/monitor/wnd_mon.h"

namespace {

enum : int { kIdStretchLine = 14201, kIdBend1 = 14202, kIdBend10 = 14211, kIdBendDelete = 14213, kIdBendInsert = 14214 };

// The ten bend buttons need consecutive ids: bend j is kIdBend1 + j - 1, so bend 1 is 14202 and
// bend 10 is 14211.
struct StretchState {
  // This state belongs to the sub-dialog alone and is reset on WM_INITDIALOG. pending is handed by
  // address to DivTable_InsertBend and DivTable_SetBend. pending_line is set only after an
  // insertion succeeds.
  int line = 0;  // 1..n, 0 none
  int bend = 0;  // the chosen bend point 1..10, 0 none
  bool pending = false;
  int pending_line = 0, pending_bend = 0;  // the empty slot an insertion opened
};
StretchState g_stretch;

// An inserted slot that is left before a point was set in it goes again:
// kept empty it would be a bend point at the sheet's origin, which no cut
// can follow, and every later division would fail.
void DropPendingSlot() {
  if (g_stretch.pending && g_stretch.pending_line)
    DivTable_DeleteBend(g_stretch.pending_line, g_stretch.pending_bend, LDiv_Monitor(), &VekLDiv_State().table);
  g_stretch.pending = false;
  g_stretch.pending_line = g_stretch.pending_bend = 0;
}

void EnableBendButtons(HWND dialog, bool on) {
  EnableWindow(GetDlgItem(dialog, kIdBendDelete), on ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dialog, kIdBendInsert), on ? TRUE : FALSE);
}

// Checks at most one of the ten radio buttons and records j as the chosen bend. For example, j = 3
// checks 14204. A j outside 1..10, such as 0, clears every check.
void CheckBendButton(HWND dialog, int j) {
  for (int id = kIdBend1; id <= kIdBend10; ++id)
    SendDlgItemMessageA(dialog, id, BM_SETCHECK, id == kIdBend1 + j - 1 ? BST_CHECKED : BST_UNCHECKED, 0);
  g_stretch.bend = j;
}

// Clears every highlight first, then marks the line's element and each of its bend markers and
// labels. With no monitor or no chosen line, nothing stays highlighted.
void Highlight() {
  MDB_HiliteOff();
  DBCB* mon = LDiv_Monitor();
  if (!mon || !g_stretch.line) return;
  const DivLineEntry* e = DivTable_Line(&VekLDiv_State().table, g_stretch.line);
  MDB_HiliteElement(mon, e->element);
  for (int j = 0; j < e->bend_count; ++j) {
    MDB_HiliteElement(mon, e->bends[j].marker);
    MDB_HiliteElement(mon, e->bends[j].label);
  }
}

void SelectLine(HWND dialog, int k) {
  const DivTable& t = VekLDiv_State().table;
  // An out-of-range k counts as no line, and so does the 0 that atoi gives for text that is not a
  // number. A pending slot is kept in that case.
  if (k < 1 || k > t.count) {
    g_stretch.line = 0;
    EnableBendButtons(dialog, false);
    LDiv_Info(dialog, "分割線を指示してください");
    SetFocus(GetDlgItem(dialog, kIdStretchLine));
    return;
  }
  // A slot still empty on the previous line goes before a different line is taken up.
  DropPendingSlot();
  g_stretch.line = k;
  char text[16];
  std::snprintf(text, sizeof text, "%d", k);
  SetDlgItemTextA(dialog, kIdStretchLine, text);
  CheckBendButton(dialog, 1);
  EnableBendButtons(dialog, true);
  Highlight();
  WndMon_Redraw();
  // Bend points snap to the drawing's lines when it is shown.
  WndMon_SetPointer(VekLDiv_State().figure_monitor ? kMonPointerFigure : kMonPointerFree);
  SetFocus(GetDlgItem(dialog, kIdBend1));
}

void StretchClick(HWND dialog, LPARAM point) {
  VekLDivState& s = VekLDiv_State();
  double x = 0, y = 0;
  if (!LDiv_PickPoint(point, &x, &y)) return;
  // With no line chosen, a click chooses a line by hitting one on the monitor, not a bend point.
  if (!g_stretch.line) {
    int k = 0;
    if (LDiv_Monitor() && DivLine_Hit(LDiv_Monitor(), 2, &s.table, x, y, &k))
      SelectLine(dialog, k);
    else
      LDiv_Info(dialog, "分割線を指示してください");
    return;
  }
  // The check and the table take the click only after it is converted with the paper set's origin
  // and angle.
  DivTable_ClickToSheet(s.set.origin_x, s.set.origin_y, s.set.angle, &x, &y);
  const int j = g_stretch.bend;
  if (!DivTable_CheckBend(g_stretch.line, j, x, y, &s.table)) {
    LDiv_Info(dialog, "折点位置が無効です");
    return;
  }
  DivTable_SetBend(g_stretch.line, j, x, y, LDiv_Monitor(), &s.table, &g_stretch.pending);
  Highlight();
  WndMon_Redraw();
  // Moves to the next bend, so clicks fill bends in order. After bend 10 the choice stays at 10.
  if (j <= 9) CheckBendButton(dialog, j + 1);
}

void StretchCommand(HWND dialog, int id, int code) {
  VekLDivState& s = VekLDiv_State();
  if (id == kIdStretchLine) {
    // Entering the line field drops the chosen line, so the next monitor click picks a line again.
    // The text is selected so that typing replaces it.
    if (code == EN_SETFOCUS) {
      WndMon_SetPointer(kMonPointerFigure);
      EnableBendButtons(dialog, false);
      g_stretch.line = 0;
      SendDlgItemMessageA(dialog, id, EM_SETSEL, 0, -1);
    }
    return;
  }
  if (id >= kIdBend1 && id <= kIdBend10) {
    if (code != BN_CLICKED) return;
    const int j = id - kIdBend1 + 1;
    if (!g_stretch.line) {
      LDiv_Info(dialog, "分割線を指示してください");
      SetFocus(GetDlgItem(dialog, kIdStretchLine));
      return;
    }
    // BS_AUTORADIOBUTTON has already moved the check to the clicked button, so a refused choice
    // puts the check back on the previous bend.
    if (!DivTable_CanChooseBend(&s.table, g_stretch.line, j, g_stretch.pending)) {
      LDiv_Info(dialog, "折点は順番に指示してください");
      CheckBendButton(dialog, g_stretch.bend);
      return;
    }
    CheckBendButton(dialog, j);
    EnableBendButtons(dialog, true);
    return;
  }
  switch (id) {
    case kIdBendDelete:
      if (code != BN_CLICKED) return;
      if (!g_stretch.line || !DivTable_DeleteBend(g_stretch.line, g_stretch.bend, LDiv_Monitor(), &s.table)) {
        LDiv_Info(dialog, "削除できません");
        return;
      }
      // While an insertion is pending only its empty slot can be chosen:
      // that slot is what went.
      g_stretch.pending = false;
      g_stretch.pending_line = g_stretch.pending_bend = 0;
      Highlight();
      WndMon_Redraw();
      return;
    case kIdBendInsert:
      if (code != BN_CLICKED) return;
      if (!g_stretch.line ||
          !DivTable_InsertBend(g_stretch.line, g_stretch.bend, LDiv_Monitor(), &s.table, &g_stretch.pending)) {
        LDiv_Info(dialog, "挿入できません");
        return;
      }
      // Recorded so that DropPendingSlot can remove this slot if it is left empty.
      g_stretch.pending_line = g_stretch.line;
      g_stretch.pending_bend = g_stretch.bend;
      WndMon_Redraw();
      return;
    // Both 1 (the close button) and 2 are posted as WM_CLOSE, so closing always passes through
    // DropPendingSlot.
    case 1:
    case 2:
      PostMessageA(dialog, WM_CLOSE, 0, 0);
      return;
    default:
      return;
  }
}

// Enter in the line field chooses the line typed there.
void StretchEnter(HWND dialog) {
  if (GetFocus() != GetDlgItem(dialog, kIdStretchLine)) return;
  char text[32] = "";
  GetDlgItemTextA(dialog, kIdStretchLine, text, sizeof text);
  // atoi gives 0 for an empty or non-numeric field, which SelectLine treats as no line.
  SelectLine(dialog, std::atoi(text));
}

}  // namespace

INT_PTR VekLDivStretch_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      g_stretch = StretchState{};
      EnableBendButtons(dialog, false);
      LDiv_SubDialogBegin(dialog, kIdStretchLine);
      // LDiv_SubDialogBegin sets the focus itself. Returning FALSE keeps the dialog manager from
      // moving it.
      return FALSE;
    case WM_COMMAND:
      StretchCommand(dialog, LOWORD(wp), HIWORD(wp));
      return TRUE;
    case WM_CHAR:
      // Only a carriage return is handled here. Every other character is swallowed.
      if (wp == 13) StretchEnter(dialog);
      return TRUE;
    case WM_CLOSE:
      // An empty inserted slot goes before the common handler ends the sub-dialog.
      DropPendingSlot();
      return LDiv_SubDialogMessage(dialog, msg, lp, kLDivStretchTemplate, StretchClick);
    default:
      return LDiv_SubDialogMessage(dialog, msg, lp, kLDivStretchTemplate, StretchClick);
  }
}

void VekLDiv_RegisterStretchTemplate() {
  HMODULE program = GetModuleHandleA(nullptr);
  // Nothing is built when a dialog template is already found under this id.
  if (FindResourceA(program, MAKEINTRESOURCEA(kLDivStretchTemplate), MAKEINTRESOURCEA(RT_DIALOG))) return;
  const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  user::DialogTemplateBuilder builder;
  builder.Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE)
      .Rect(0, 0, 150, 136)
      .Font(9, "ＭＳ ゴシック")
      .Title("分割線ストレッチ")
      .AddItem(kDlgAtomStatic, "分割線指示", -1, SS_LEFT, 4, 6, 50, 10)
      .AddItem(kDlgAtomEdit, "", kIdStretchLine, edit | WS_GROUP, 58, 4, 40, 12);
  // The builder keeps the captions' addresses until Build(): they outlive
  // the loop.
  static char texts[10][24];
  for (int j = 1; j <= 10; ++j) {
    char* text = texts[j - 1];
    std::snprintf(text, sizeof texts[0], "(%2d)折点：", j);
    // WS_GROUP on the first radio button starts the group of ten, and the delete button's WS_GROUP
    // ends it. The buttons sit in two columns of five: j = 7 gives x = 4 + 1 * 72 = 76 and y = 22
    // + 1 * 12 = 34.
    builder.AddItem(kDlgAtomButton, text, kIdBend1 + j - 1, BS_AUTORADIOBUTTON | (j == 1 ? static_cast<DWORD>(WS_GROUP) : 0u),
                    4 + (j - 1) / 5 * 72, 22 + (j - 1) % 5 * 12, 68, 10);
  }
  builder.AddItem(kDlgAtomButton, "削除", kIdBendDelete, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 4, 86, 44, 14)
      .AddItem(kDlgAtomButton, "挿入", kIdBendInsert, BS_PUSHBUTTON | WS_TABSTOP, 52, 86, 44, 14)
      .AddItem(kDlgAtomButton, "閉じる", 1, BS_PUSHBUTTON | WS_TABSTOP, 100, 86, 46, 14)
      .AddItem(kDlgAtomStatic, "分割線を指示した後、モニタで", -1, SS_LEFT, 4, 106, 142, 10)
      .AddItem(kDlgAtomStatic, "ストレッチして下さい。", -1, SS_LEFT, 4, 118, 142, 10);
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(kLDivStretchTemplate), builder.Build());
}
