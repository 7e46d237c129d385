// Dialog 14100 "分割線移動": a division line chosen by its number or by a
// click, then moved by an amount typed or to a clicked point; the spare
// line dragged into the sheet inserts a line; 分割線削除 deletes one.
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
#include "tools/division/div_table.h"
#include "tools/frame/frame_host.h"
#include "tools/frame/frame_messages.h"
#include "tools/frame/tool_helpers.h"
#include "tools/ldiv/ldiv_dialog.h"
#include "tools/ldiv/ldiv_state.h"
#include "tools/monitor/monitor.h"
#include "tools/monitor/wnd_mon.h"

namespace {

enum : int { kIdLine = 14101, kIdAmount = 14102, kIdDelete = 14103 };

struct MoveState {
  int line = 0;  // the chosen line (1..n, 10 the spare line), 0 none
  int step = 1;  // 1 choosing a line, 2 moving it
};
MoveState g_move;

bool ValidMoveLine(int k) {
  const DivTable& t = VekLDiv_State().table;
  return (k >= 1 && k <= t.count) || (k == kDivSpareLine && t.count < kDivMaxLines);
}

void EnableMove(HWND dialog, bool on) {
  EnableWindow(GetDlgItem(dialog, kIdAmount), on ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dialog, kIdDelete), on ? TRUE : FALSE);
}

void ChooseLine(HWND dialog, int k) {
  g_move.line = ValidMoveLine(k) ? k : 0;
  EnableMove(dialog, g_move.line != 0);
  MDB_HiliteOff();
  if (g_move.line) {
    if (DBCB* mon = LDiv_Monitor()) MDB_HiliteElement(mon, DivTable_Line(&VekLDiv_State().table, g_move.line)->element);
  }
  WndMon_Redraw();
}

// The line the number in 14101 names: a line in use only. The spare line,
// which has no number of its own to the operator, is chosen by a click.
void ChooseTypedLine(HWND dialog) {
  char text[32] = "";
  GetDlgItemTextA(dialog, kIdLine, text, sizeof text);
  SendDlgItemMessageA(dialog, kIdLine, EM_SETMODIFY, 0, 0);
  const int k = std::atoi(text);
  ChooseLine(dialog, k >= 1 && k <= VekLDiv_State().table.count ? k : 0);
}

void MoveBy(HWND dialog, double dx) {
  VekLDivState& s = VekLDiv_State();
  const double x = DivTable_Line(&s.table, g_move.line)->x + dx;
  if (!DivTable_MoveLineCheck(g_move.line, x, LDiv_Monitor(), &s.table)) {
    LDiv_Info(dialog, "移動できません");
    return;
  }
  // The spare line stays where it is: the new line is the one inserted.
  if (g_move.line == kDivSpareLine) g_move.line = DivTable_SlotOf(&s.table, x) - 1;
  char text[16];
  std::snprintf(text, sizeof text, "%d", g_move.line);
  SetDlgItemTextA(dialog, kIdLine, text);
  WndMon_Redraw();
}

void MoveClick(HWND dialog, LPARAM point) {
  VekLDivState& s = VekLDiv_State();
  double x = 0, y = 0;
  if (!LDiv_PickPoint(point, &x, &y)) return;
  if (g_move.step == 1) {
    int k = 0;
    if (!LDiv_Monitor() || !DivLine_Hit(LDiv_Monitor(), 1, &s.table, x, y, &k)) {
      LDiv_Info(dialog, "分割線を指示してください");
      return;
    }
    ChooseLine(dialog, k);
    char text[16];
    std::snprintf(text, sizeof text, "%d", k);
    SetDlgItemTextA(dialog, kIdLine, text);
    g_move.step = 2;
    SetFocus(GetDlgItem(dialog, kIdAmount));
    return;
  }
  if (!g_move.line) return;
  DivTable_ClickToSheet(s.set.origin_x, s.set.origin_y, s.set.angle, &x, &y);
  const double before = DivTable_Line(&s.table, g_move.line)->x;
  // The line passes through the point rounded to two decimals.
  Math_RoundDecimals(&x, 2);
  const double dx = x - before;
  LDiv_SetNumber(dialog, kIdAmount, dx);
  MoveBy(dialog, dx);
}

void MoveCommand(HWND dialog, int id, int code) {
  VekLDivState& s = VekLDiv_State();
  switch (id) {
    case kIdLine:
      if (code == EN_SETFOCUS) {
        g_move.step = 1;
        WndMon_SetPointer(kMonPointerFigure);
        SendDlgItemMessageA(dialog, id, EM_SETSEL, 0, -1);
      } else if (code == EN_KILLFOCUS && SendDlgItemMessageA(dialog, id, EM_GETMODIFY, 0, 0)) {
        ChooseTypedLine(dialog);
      }
      return;
    case kIdAmount:
      if (code == EN_SETFOCUS) {
        if (!g_move.line) {
          SetFocus(GetDlgItem(dialog, kIdLine));
          return;
        }
        // The amount's turn: the click is where the line goes, not a pick.
        g_move.step = 2;
        WndMon_SetPointer(kMonPointerFree);
        SendDlgItemMessageA(dialog, id, EM_SETSEL, 0, -1);
      } else if (code == EN_KILLFOCUS && SendDlgItemMessageA(dialog, id, EM_GETMODIFY, 0, 0)) {
        SendDlgItemMessageA(dialog, id, EM_SETMODIFY, 0, 0);
        double dx = 0;
        if (!g_move.line) {
          LDiv_Info(dialog, "分割線を指示してください");
          SetFocus(GetDlgItem(dialog, kIdLine));
        } else if (LDiv_ReadNumber(dialog, id, &dx)) {
          // A typed move that is not valid changes nothing.
          const double x = DivTable_Line(&s.table, g_move.line)->x + dx;
          if (DivTable_MoveLineCheck(g_move.line, x, LDiv_Monitor(), &s.table)) WndMon_Redraw();
        }
      }
      return;
    case kIdDelete:
      if (code != BN_CLICKED) return;
      if (g_move.line < 1 || g_move.line > s.table.count) {
        LDiv_Info(dialog, "削除できません");
        return;
      }
      DivTable_DeleteLine(g_move.line, LDiv_Monitor(), &s.table);
      ChooseLine(dialog, g_move.line);
      WndMon_Redraw();
      return;
    case 1:
    case 2:
      PostMessageA(dialog, WM_CLOSE, 0, 0);
      return;
    default:
      return;
  }
}

}  // namespace

INT_PTR VekLDivMove_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      g_move = MoveState{};
      EnableMove(dialog, false);
      LDiv_SubDialogBegin(dialog, kIdLine);
      return FALSE;
    case WM_COMMAND:
      MoveCommand(dialog, LOWORD(wp), HIWORD(wp));
      return TRUE;
    case WM_CHAR:
      if (wp != 13) return TRUE;
      if (g_move.step == 1) {
        // The number typed chooses the line before the focus moves on.
        ChooseTypedLine(dialog);
      }
      SetFocus(GetDlgItem(dialog, g_move.step == 1 ? kIdAmount : kIdLine));
      return TRUE;
    default:
      return LDiv_SubDialogMessage(dialog, msg, lp, kLDivMoveTemplate, MoveClick);
  }
}

void VekLDiv_RegisterMoveTemplate() {
  HMODULE program = GetModuleHandleA(nullptr);
  if (FindResourceA(program, MAKEINTRESOURCEA(kLDivMoveTemplate), MAKEINTRESOURCEA(RT_DIALOG))) return;
  const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  auto block = user::DialogTemplateBuilder()
                   .Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE)
                   .Rect(0, 0, 150, 64)
                   .Font(9, "ＭＳ ゴシック")
                   .Title("分割線移動")
                   .AddItem(kDlgAtomStatic, "分割線指示", -1, SS_LEFT, 4, 6, 50, 10)
                   .AddItem(kDlgAtomEdit, "", kIdLine, edit | WS_GROUP, 58, 4, 40, 12)
                   .AddItem(kDlgAtomStatic, "移動量", -1, SS_LEFT, 4, 22, 50, 10)
                   .AddItem(kDlgAtomEdit, "", kIdAmount, edit, 58, 20, 60, 12)
                   .AddItem(kDlgAtomButton, "分割線削除", kIdDelete, BS_PUSHBUTTON | WS_TABSTOP, 4, 42, 60, 14)
                   .AddItem(kDlgAtomButton, "閉じる", 1, BS_PUSHBUTTON | WS_TABSTOP, 86, 42, 60, 14)
                   .Build();
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(kLDivMoveTemplate), std::move(block));
}
