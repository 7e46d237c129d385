/*
 * Runs the ｽﾀｲﾗｽ移動 dialog. The StylusContext lives in a process-wide slot. At init the core is
 * opened and then one manual session, which stays open until StylusEnd. ps holds where the stylus
 * was last moved successfully. pe holds the target, typed into the fields or picked on the
 * monitor. Each move is absolute in mode 0 or relative in mode 1, and every move goes through
 * ManualStylus_Move.
 */
#include "exprn/manual/manual_stylus.h"

#include <cstdio>
#include <memory>
#include <new>

#include "exprn/manual/manual_core.h"
#include "exprn/manual/manual_dialog.h"
#include "exprn/manual/manual_session.h"
#include "exprn/manual_orders.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tools/devlink/devlink.h"
#include "tools/monitor/monitor.h"
#include "toolframe/msg_box.h"

namespace {

struct StylusContext {
  ManualCore core;
  bool session = false;  // the manual session is open
  int mode = 0;          // 0 to a position, 1 by a distance
  // Changes only after the device accepted a move; it starts at 0, 0.
  double ps[2] = {};     // where the stylus is, device mm
  double pe[2] = {};     // the target, or the distance
};
std::unique_ptr<StylusContext>& StylusSlot() {
  static std::unique_ptr<StylusContext> slot;
  return slot;
}

void StylusShow(HWND dialog, StylusContext* s) {
  SetDlgItemTextA(dialog, kStylusCaptionX, s->mode == 0 ? " X" : "DX");
  SetDlgItemTextA(dialog, kStylusCaptionY, s->mode == 0 ? " Y" : "DY");
  char text[32];
  std::snprintf(text, sizeof text, "%.4lf", s->ps[0]);
  SetDlgItemTextA(dialog, kStylusPresentX, text);
  std::snprintf(text, sizeof text, "%.4lf", s->ps[1]);
  SetDlgItemTextA(dialog, kStylusPresentY, text);
  SetDlgItemTextA(dialog, kStylusTargetX, "");
  SetDlgItemTextA(dialog, kStylusTargetY, "");
}

// The two target fields into PE; 0 when one is empty or no finite number
// (PE keeps its values then).
int StylusReadTarget(HWND dialog, StylusContext* s) {
  // Works on copies, so a half-filled entry leaves pe untouched.
  double pe[2] = {s->pe[0], s->pe[1]};
  int complete = 1;
  for (int i = 0; i < 2; ++i) {
    char text[81] = {};
    GetDlgItemTextA(dialog, kStylusTargetX + i, text, sizeof text);
    if (ManualCore_ParseNumber(text, &pe[i]) != 1) complete = 0;
  }
  if (complete) {
    s->pe[0] = pe[0];
    s->pe[1] = pe[1];
  }
  return complete;
}

void StylusMoveTo(HWND dialog, StylusContext* s) {
  // In mode 1 pe is an offset: ps (10, 5) with pe (2, -1) moves to (12, 4).
  const double x = s->mode == 0 ? s->pe[0] : s->ps[0] + s->pe[0];
  const double y = s->mode == 0 ? s->pe[1] : s->ps[1] + s->pe[1];
  if (ManualStylus_Move(dialog, x, y)) {
    s->ps[0] = x;
    s->ps[1] = y;
  } else {
    Msg_PrintError(dialog, "装置がｽﾀｲﾗｽ移動を受け付けませんでした");
  }
  // Runs after a refusal too, clearing both target fields.
  StylusShow(dialog, s);
}

void StylusStart(HWND dialog, StylusContext* s) {
  s->mode = IsDlgButtonChecked(dialog, kStylusToPosition) == BST_CHECKED ? 0 : 1;
  // The mode is taken from the radio buttons before the target is read.
  if (!StylusReadTarget(dialog, s)) {
    Msg_PrintError(dialog, "未設定項目があります");
    return;
  }
  StylusMoveTo(dialog, s);
  SetFocus(GetDlgItem(dialog, kStylusTargetX));
  s->core.focus_id = kStylusTargetX;
}

void StylusEnd(HWND dialog) {
  if (auto& s = StylusSlot()) {
    // The session is closed only if StylusOpen opened it.
    if (s->session) Manual_CloseSession(dialog);
    ManualCore_Close(dialog, &s->core);
    s.reset();
  }
  ManualCore_PostEnd(dialog, kManualStylusTemplate);
}

// A pick is a point of the drawing; the stylus goes where that point is
// drawn, so it is mapped like every point sent to the device.
void StylusPick(HWND dialog, StylusContext* s, LPARAM click) {
  const int focus = Manual_FocusedControl(dialog, s->core.focus_id);
  double x, y;
  // A click counts only while a target field has the focus and the core could pick a point.
  if ((focus != kStylusTargetX && focus != kStylusTargetY) || !ManualCore_PickPoint(&s->core, click, &x, &y)) return;
  Manual_SheetToDevice(&s->core.record, &x, &y);
  s->pe[0] = x;
  s->pe[1] = y;
  s->mode = IsDlgButtonChecked(dialog, kStylusToPosition) == BST_CHECKED ? 0 : 1;
  ManualCore_FocusNext(dialog, &s->core, IDOK);
  StylusMoveTo(dialog, s);
}

void StylusCommand(HWND dialog, StylusContext* s, int id, int code) {
  if ((id == kStylusToPosition || id == kStylusByDistance) && code == BN_CLICKED) {
    // The entered targets are read into pe before the mode changes; StylusShow then clears the
    // fields.
    StylusReadTarget(dialog, s);
    s->mode = id == kStylusToPosition ? 0 : 1;
    StylusShow(dialog, s);
  } else if ((id == kStylusTargetX || id == kStylusTargetY) && code == EN_SETFOCUS) {
    s->core.focus_id = id;
  } else if (id == IDOK) {
    StylusStart(dialog, s);
  } else if (id == IDCANCEL) {
    PostMessageA(dialog, WM_CLOSE, 0, 0);
  }
}

bool StylusOpen(HWND dialog, StylusContext* s, const VekSheetRecord* record) {
  if (!ManualCore_Open(dialog, &s->core, record, 2, kManualOpenByPath)) return false;
  s->core.focus_id = IDOK;
  SendDlgItemMessageA(dialog, kStylusTargetX, EM_LIMITTEXT, 12, 0);
  SendDlgItemMessageA(dialog, kStylusTargetY, EM_LIMITTEXT, 12, 0);
  CheckRadioButton(dialog, kStylusToPosition, kStylusByDistance, kStylusToPosition);
  StylusShow(dialog, s);
  // When the session cannot open, the caller runs StylusEnd. Because session is still false, no
  // close order is sent.
  if (!Manual_OpenSession(dialog, &s->core.record)) return false;
  s->session = true;
  SetFocus(GetDlgItem(dialog, kStylusTargetX));
  s->core.focus_id = kStylusTargetX;
  return true;
}

}  // namespace

int ManualStylus_Move(HWND dialog, double x, double y) {
  if (DevOrder_ManualMove(dialog, x, y) != 0) return 0;
  // The execution is sent only after the move order was accepted.
  return DevOrder_SendManualExec(dialog, 1) == 0 ? 1 : 0;
}

INT_PTR ManualStylus(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto& slot = StylusSlot();
  switch (msg) {
    case WM_INITDIALOG: {
      const auto* record = reinterpret_cast<const VekSheetRecord*>(lp);
      StylusContext* s =
          ManualDialog_NewContext(dialog, record, slot, kManualStylusTemplate, "Not Memory Free!(ManualLine)");
      if (!s) return TRUE;
      if (!StylusOpen(dialog, s, record)) StylusEnd(dialog);
      // FALSE keeps the focus that StylusOpen set.
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      if (slot) StylusCommand(dialog, slot.get(), LOWORD(wp), HIWORD(wp));
      else if (LOWORD(wp) == IDCANCEL) PostMessageA(dialog, WM_CLOSE, 0, 0);
      return TRUE;
    case WM_CHAR:
      // Enter (13) moves from X to Y. From Y it moves to OK and posts an OK command, which starts
      // the move.
      if (wp == 13 && slot) {
        if (slot->core.focus_id == kStylusTargetX) {
          ManualCore_FocusNext(dialog, &slot->core, kStylusTargetY);
        } else if (slot->core.focus_id == kStylusTargetY) {
          ManualCore_FocusNext(dialog, &slot->core, IDOK);
          PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        }
      }
      return TRUE;
    case WM_MON_CLICK:
      if (slot) StylusPick(dialog, slot.get(), lp);
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      const int id = GetDlgCtrlID(static_cast<HWND>(lp));
      // Only the two present-position fields get a white background.
      if (id != kStylusPresentX && id != kStylusPresentY) return FALSE;
      SetBkColor(static_cast<HDC>(wp), RGB(255, 255, 255));
      return static_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    }
    case WM_CLOSE:
      StylusEnd(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}
