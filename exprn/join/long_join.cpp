/*
 * Runs the long-sheet joining dialog. The operator gives an origin mark and a direction mark by
 * typing, by the device's coordinate read or by clicking the monitor. The dialog shows the
 * computed origin and rotation and writes them into the sheet record on 設定. A single static slot
 * holds the JoinState; WM_INITDIALOG fills it and End clears it. Field edits, reads and clicks
 * update the state's mask of filled point fields and call LongJoin_Compute, which solves through
 * LongJoin_Solve, shows the result and redraws the monitor's frame drawing. End stops the read,
 * unloads the drawing and posts the outcome to the panel.
 */
#include "exprn/join/long_join.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "exprn/app/exprn_app.h"
#include "exprn/app/panel.h"
#include "tools/controls/dlg_helpers.h"
#include "exprn/join/pin_mark_settings.h"
#include "exprn/manual/manual_core.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tools/dbops/manager_watch.h"
#include "tools/devlink/devlink.h"
#include "tools/devlink/status_ring.h"
#include "tools/monitor/monitor.h"
#include "tools/monitor/wnd_mon.h"
#include "toolframe/dlg_show.h"
#include "toolframe/drafts/drafts.h"
#include "toolframe/msg_box.h"
#include "toolframe/printsheet/sheet_record.h"

namespace {

struct JoinState {
  LongJoinParam* block = nullptr;
  // 1 after a confirmed 設定; End shifts it into the high word of the message it posts to the panel.
  int result = 0;
  // True only when the coordinate read started, so End stops only a read that this dialog began.
  bool reading = false;
  int focus = 0;       // 0 none, 1 origin x, 2 origin y, 3 direction x, 4 direction y
  // Bit 0 is origin X, 1 origin Y, 2 direction X and 3 direction Y; the solve needs all four.
  unsigned mask = 0;   // the point fields that hold numbers
  LongJoinResult computed{};
  // The sheet's print scales, read once on open and passed to every computation.
  double scale_x = 1, scale_y = 1;
  // Path of the machine frame drawing; an empty string means none was made, and End and
  // LongJoin_Compute both test its first byte.
  char frame_draft[260] = {};
  int32_t manager = 0;        // the one the frame drawing is shown from (0 not known)
  bool frame_lost = false;    // it has ended: the placement is no longer drawn
};
// A function-local static, so LongJoin and LongJoin_Compute reach the same state.
std::unique_ptr<JoinState>& JoinSlot() {
  static std::unique_ptr<JoinState> slot;
  return slot;
}

// A field's number: an empty field is 0; a text that gives no finite
// number ("nan", "1e999") is NaN, which computes nothing.
double FieldValue(HWND dialog, int id) {
  // Room for 80 characters and a terminator; longer text is cut off before it is parsed.
  char text[81] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  double v = 0;
  const int got = ManualCore_ParseNumber(text, &v);
  // A parse return of 1 gives the value and 0 gives 0.0; any other return gives NaN, which
  // LongJoin_Solve refuses as not finite.
  return got == 1 ? v : got == 0 ? 0.0 : std::nan("");
}

// Unlike FieldValue, an empty field is not a number here, so clearing a field drops its mask bit.
bool FieldHoldsNumber(HWND dialog, int id) {
  char text[81] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  double v;
  return ManualCore_ParseNumber(text, &v) == 1;
}

void ShowPlacement(HWND dialog, double x, double y, double rotation) {
  DlgShow_FitValues(dialog, x, y, rotation, 0, 0, kJoinResultX, kJoinResultY, kJoinResultAngle, 0, 0);
}

// A failed computation leaves the previous values in s->computed, because LongJoin_Compute writes
// its outputs only on success.
void Recompute(HWND dialog, JoinState* s) {
  LongJoin_Compute(dialog, s->mask, s->block, &s->computed.matrix, &s->computed.origin_x, &s->computed.origin_y,
                   &s->computed.rotation, s->scale_x, s->scale_y);
}

// Moving to 設定 clears the focus, so reads and clicks are ignored until a point field's EN_SETFOCUS
// sets it again.
void MoveFocus(HWND dialog, JoinState* s, int id) {
  SetFocus(GetDlgItem(dialog, id));
  if (id == IDOK) s->focus = 0;
}

// A read or clicked point into the pair of the focus field; the focus moves
// on and the computation runs. Nothing without a focus field, nor while the
// operator is on another control of the dialog.
void TakePoint(HWND dialog, JoinState* s, double x, double y) {
  // The returned id minus kJoinOriginX is 0-3 for the four point edits (22007, direction X, gives
  // 2); any other control falls outside that range and the point is dropped.
  const int field = Manual_FocusedControl(dialog, s->focus ? kJoinOriginX + s->focus - 1 : 0) - kJoinOriginX;
  if (field < 0 || field > 3) return;
  const bool origin = field < 2;
  const int id_x = origin ? kJoinOriginX : kJoinDirectionX;
  // A point fills both fields of its pair, whichever of the two had the focus.
  DlgShow_XY3(dialog, id_x, x, id_x + 1, y);
  // 0x3 sets both origin bits and 0xc both direction bits.
  s->mask |= origin ? 0x3u : 0xcu;
  // After the origin, direction X takes the next point; after the direction, the focus goes to 設定.
  MoveFocus(dialog, s, origin ? kJoinDirectionX : IDOK);
  Recompute(dialog, s);
}

// Computes again from the current fields rather than reusing s->computed.
void Confirm(HWND dialog, JoinState* s) {
  LongJoinResult r{};
  if (!LongJoin_Compute(dialog, s->mask, s->block, &r.matrix, &r.origin_x, &r.origin_y, &r.rotation, s->scale_x,
                        s->scale_y)) {
    char text[64];
    // Shown after any failed computation, including the same-point case, which has already shown
    // its own error box. Only the origin filled gives [0x3].
    LongJoin_MissingText(s->mask, text, sizeof text);
    Msg_PrintInfo(dialog, text);
    return;
  }
  // Writes the block and the sheet record; result 1 then reaches the panel through End.
  LongJoin_Confirm(s->block, r);
  s->result = 1;
  PostMessageA(dialog, WM_CLOSE, 0, 0);
}

// Return key: from the distance field it moves to origin X; from point field 1-3 it moves to the
// next field (focus 2 goes to 22007); from direction Y it moves to 設定.
void Enter(HWND dialog, JoinState* s) {
  if (s->focus == 0) {
    if (Dlg_GetFocusId() == kJoinDistance) MoveFocus(dialog, s, kJoinOriginX);
    return;
  }
  MoveFocus(dialog, s, s->focus == 4 ? IDOK : kJoinOriginX + s->focus);
}

void Command(HWND dialog, JoinState* s, int id, int code) {
  if (id >= kJoinOriginX && id <= kJoinOriginX + 3) {
    // field runs 1-4, the same numbering as focus, and bit field - 1 of mask belongs to it.
    const int field = id - kJoinOriginX + 1;
    if (code == EN_SETFOCUS) {
      s->focus = field;
      Dlg_SelectAllText(dialog, id);
    } else if (code == EN_KILLFOCUS) {
      // A text that is no finite number counts as empty.
      if (FieldHoldsNumber(dialog, id)) {
        s->mask |= 1u << (field - 1);
        Recompute(dialog, s);
      } else {
        // The shown results stay as they were; only the next successful computation replaces them.
        s->mask &= ~(1u << (field - 1));
      }
    }
  } else if (id == IDOK && code == BN_CLICKED) {
    Confirm(dialog, s);
  } else if (id == IDCANCEL && code == BN_CLICKED) {
    PostMessageA(dialog, WM_CLOSE, 0, 0);
  }
}

void Open(HWND dialog, JoinState* s, LongJoinParam* block) {
  s->block = block;
  const VekSheetRecord* sheet = block->sheet;
  Dev_to_MainWatchAttach(dialog);
  // reading is set only when the start returns 0.
  if (DevOrder_CoordReadBegin(dialog, sheet) == 0) {
    s->reading = true;
  } else {
    Msg_PrintError(dialog, "ﾌﾟﾛｯﾀがｵﾌﾗｲﾝの為､座標ﾘｰﾄﾞはできません");
  }
  // Gives s->computed a placement before any computation has run.
  s->computed.matrix = block->matrix;
  char text[64];
  // The default distance comes from the pin mark settings of this sheet's machine, shown with two
  // decimals.
  std::snprintf(text, sizeof text, "%.2lf", PinMark_ReadDistance(VekSheet_MachineId(sheet)));
  SetDlgItemTextA(dialog, kJoinDistance, text);
  ShowPlacement(dialog, block->origin_x, block->origin_y, block->rotation);
  CheckRadioButton(dialog, kJoinAlongVertical, kJoinAlongHorizontal, kJoinAlongVertical);
  s->scale_x = sheet->print.x_scale;
  s->scale_y = sheet->print.y_scale;
  // The manager is taken before the frame drawing loads and, if it is still 0, again after;
  // DbManager_Lost later tests this one.
  s->manager = DbManager_Pid();
  if (MachineFrameDraft_Make(sheet->drawing_path, &sheet->device, &sheet->print, s->frame_draft)) {
    WndMon_LoadDraft(s->frame_draft, VekSheet_MachineId(sheet), 0);
    if (!s->manager) s->manager = DbManager_Pid();  // the one the load started
    WndMon_SetTitle(sheet->sheet_name);
    WndMon_SetNotifyWnd(dialog);
  } else {
    // An empty path means there is no drawing: End then skips the unload and LongJoin_Compute
    // skips the redraw.
    s->frame_draft[0] = 0;
  }
  MoveFocus(dialog, s, kJoinOriginX);
}

// Runs on WM_CLOSE and after a failed WM_INITDIALOG; without state it still posts, with result 0.
void End(HWND dialog) {
  int result = 0;
  if (auto& s = JoinSlot()) {
    if (s->reading) DevOrder_CoordReadEnd(dialog);
    if (s->frame_draft[0]) {
      WndMon_UnloadDraft();
      MachineFrameDraft_Del();
    }
    result = s->result;
    s.reset();
  }
  // The result goes in the high word and the template id in the low word: a confirmed close gives
  // (1 << 16) | 22000 = 87536.
  PostMessageA(VekExPrn_PanelWindow(), VekExPrnPanelMsg, static_cast<WPARAM>((result << 16) | kLongJoinTemplate),
               static_cast<LPARAM>(dialog));
}

}  // namespace

int LongJoin_Compute(HWND dialog, unsigned mask, LongJoinParam* block, Mtx* matrix, double* x, double* y,
                     double* rotation, double scale_x, double scale_y) {
  LongJoinInput in{};
  in.mask = mask;
  in.distance = FieldValue(dialog, kJoinDistance);
  in.px = FieldValue(dialog, kJoinOriginX);
  in.py = FieldValue(dialog, kJoinOriginX + 1);
  in.qx = FieldValue(dialog, kJoinDirectionX);
  in.qy = FieldValue(dialog, kJoinDirectionX + 1);
  // If vertical is not checked, the marks are treated as running along the horizontal axis.
  in.along_vertical = IsDlgButtonChecked(dialog, kJoinAlongVertical) == BST_CHECKED;
  in.scale_x = scale_x;
  in.scale_y = scale_y;
  LongJoinResult r{};
  const int outcome = LongJoin_Solve(in, &r);
  // Only the same-point outcome shows a box here; missing or non-finite values fail silently, and
  // the caller reports them.
  if (outcome == kLongJoinSamePoint) Msg_PrintError(dialog, "同一点が入力されている為、計算できません");
  if (outcome != kLongJoinComputed) return 0;
  *matrix = r.matrix;
  *x = r.origin_x;
  *y = r.origin_y;
  *rotation = r.rotation;
  ShowPlacement(dialog, r.origin_x, r.origin_y, r.rotation);
  // The frame is drawn into the machine frame's drawing the monitor shows.
  const auto& slot = JoinSlot();
  // The drawing is edited only with a block, a frame drawing, and a manager not yet known to be
  // lost; once frame_lost is set, later computations still return results but skip the monitor.
  if (block && block->sheet && slot && slot->frame_draft[0] && !slot->frame_lost) {
    const VekSheetRecord* sheet = block->sheet;
    // print.name is copied into a zero-filled buffer one byte longer, so a name that fills its
    // field still ends in a terminator.
    char name[sizeof sheet->print.name + 1] = {};
    std::memcpy(name, sheet->print.name, sizeof sheet->print.name);
    // The frame drawing went with a manager that ended: the placement is
    // still computed and set, and the operator is told once why the
    // monitor no longer follows it.
    if (!MachineFrameDraft_SheetEdit(name, sheet->drawing_width, sheet->drawing_height, &r.matrix) &&
        DbManager_Lost(slot->manager)) {
      // Set before the message, so the error appears once.
      slot->frame_lost = true;
      Msg_PrintError(dialog, kDbManagerEndedLine + 1);
    }
    // Redraws even when the sheet edit failed.
    WndMon_Redraw();
  }
  return 1;
}

INT_PTR LongJoin(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto& slot = JoinSlot();
  switch (msg) {
    case WM_INITDIALOG: {
      auto* block = reinterpret_cast<LongJoinParam*>(lp);
      // No state without a block and its sheet, or if the allocation fails; the dialog then ends
      // at once through End.
      slot.reset(block && block->sheet ? new (std::nothrow) JoinState() : nullptr);
      if (!slot) {
        End(dialog);
        return TRUE;
      }
      Open(dialog, slot.get(), block);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      // Without state, only 取消 does anything.
      if (slot) Command(dialog, slot.get(), LOWORD(wp), HIWORD(wp));
      else if (LOWORD(wp) == IDCANCEL) PostMessageA(dialog, WM_CLOSE, 0, 0);
      return TRUE;
    case WM_CHAR:
      // 13 is the carriage return of the Return key.
      if (wp == 13 && slot) Enter(dialog, slot.get());
      return TRUE;
    case WM_MON_CLICK: {
      double x, y;
      // A click counts only while a point field has the focus and when converting it to drawing
      // coordinates returns 0.
      if (slot && slot->focus != 0 && WndMon_ClientToDraft(lp, &x, &y) == 0) TakePoint(dialog, slot.get(), x, y);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
      const int id = GetDlgCtrlID(static_cast<HWND>(lp));
      // Only the three result statics are painted white; other statics keep the default colours.
      if (id < kJoinResultX || id > kJoinResultAngle) return FALSE;
      SetBkColor(static_cast<HDC>(wp), RGB(255, 255, 255));
      return static_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    }
    case WM_CLOSE:
      End(dialog);
      return TRUE;
    default:
      // The device status message is not a constant, so it cannot be a case label and is tested
      // here.
      if (msg == kDevStatusWindowMessage) {
        double x, y;
        if (slot && ManualCore_StatusPoint(dialog, lp, &x, &y)) TakePoint(dialog, slot.get(), x, y);
        return TRUE;
      }
      return FALSE;
  }
}
