/*
 * Runs the 文字 dialog. The dialog's StrContext lives in a process-wide slot, created at
 * WM_INITDIALOG and freed by StrEnd. Commands update the settings and points, and each change
 * re-draws an echo on the monitor in sheet coordinates. 開始 checks the height, points and text,
 * then ManualStr_Draw builds a text element in device coordinates. The element goes to
 * Manual_DrawElement together with a closure that checks the drawable area.
 */
#include "exprn/manual/manual_str.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "tools/controls/dlg_helpers.h"
#include "exprn/manual/manual_core.h"
#include "exprn/manual/manual_dialog.h"
#include "exprn/manual/manual_draw.h"
#include "exprn/manual/manual_names.h"
#include "exprn/manual/manual_session.h"
#include "exprn/manual/manual_str_align.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tools/devlink/status_ring.h"
#include "tools/monitor/monitor.h"
#include "toolframe/dbcal.h"
#include "toolframe/msg_box.h"

namespace {

// Start x, start y, end x and end y, in the order of core.points[0] and [1]. The ManualCore point
// helpers take this table.
constexpr int kStrFields[4] = {16207, 16208, 16209, 16210};

struct StrContext {
  ManualCore core;
  ManualStrSettings s;
  // The handle the ManualCore echo calls keep for the preview; it starts at -1.
  int32_t echo = -1;
};
std::unique_ptr<StrContext>& StrSlot() {
  static std::unique_ptr<StrContext> slot;
  return slot;
}

// Direction 0 writes along the baseline at angle 0; any other value writes at pi/2.
double StrWritingAngle(int direction) { return direction == 0 ? 0 : M_PI / 2; }

void StrEcho(StrContext* t) {
  ManualCore& c = t->core;
  const unsigned all = kManualBothPoints | kManualTextSet;
  // The echo needs both points and a non-empty text; otherwise any echo shown is cleared.
  if ((c.bits & all) != all) {
    ManualCore_EchoClear(&c, &t->echo, true);
    return;
  }
  const ManualPoint &a = c.points[0], &b = c.points[1];
  // The echo uses the sheet height and sheet points. ManualStr_Draw instead uses the device pitch
  // and device points.
  ManualBaseline base = ManualStr_Align(t->s.height, a.sheet_x, a.sheet_y, b.sheet_x, b.sheet_y, t->s.align, t->s.text);
  // Start equal to end gives a baseline of length 0, which cannot be shown.
  if (base.x1 == base.x2 && base.y1 == base.y2) {
    ManualCore_EchoClear(&c, &t->echo, true);
    return;
  }
  ManualCore_EchoText(&c, &t->echo, t->s.font, t->s.height, base.x1, base.y1, base.x2, base.y2,
                      StrWritingAngle(t->s.direction), t->s.text);
}

void StrShowPoints(HWND dialog, StrContext* t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1lf", t->s.height);
  SetDlgItemTextA(dialog, kStrHeight, text);
  ManualCore_ShowPoints(dialog, &t->core, kStrFields);
  StrEcho(t);
}

void StrTakePoint(HWND dialog, StrContext* t, double x, double y, bool device) {
  const int point = ManualCore_FocusedPoint(dialog, &t->core, kStrFields);
  // A negative index means the focus is not on a coordinate field, so the point is ignored.
  if (point < 0) return;
  if (device) ManualCore_SetDevicePoint(&t->core, point, x, y);
  else ManualCore_SetSheetPoint(&t->core, point, x, y);
  StrShowPoints(dialog, t);
  ManualCore_FocusAfterPoint(dialog, &t->core, point, kStrFields);
}

void StrReadText(HWND dialog, StrContext* t) {
  // The buffer is cleared first, so no bytes of an earlier, longer text remain after the new
  // terminator.
  std::memset(t->s.text, 0, sizeof t->s.text);
  GetDlgItemTextA(dialog, kStrText, t->s.text, sizeof t->s.text);
  if (t->s.text[0]) t->core.bits |= kManualTextSet;
  else t->core.bits &= ~kManualTextSet;
}

void StrStart(HWND dialog, StrContext* t) {
  ManualStrSettings& s = t->s;
  s.stocker = ManualCore_SelectedData(dialog, kStrStocker, s.stocker);
  s.font = ManualCore_SelectedData(dialog, kStrFont, s.font);
  s.align = ManualCore_SelectedData(dialog, kStrAlign, s.align);
  s.direction = ManualCore_SelectedData(dialog, kStrDirection, s.direction);
  if (!Dlg_GetEditDoubles(dialog, kStrHeight, 1, &s.height)) {
    Msg_PrintInfo(dialog, "文字高さが未設定です");
    return;
  }
  bool points = (t->core.bits & kManualBothPoints) == kManualBothPoints;
  // The bits alone are not enough. A field the user emptied blocks the start even while its point
  // is still kept.
  for (int id : kStrFields) points = points && GetWindowTextLengthA(GetDlgItem(dialog, id)) > 0;
  if (!points) {
    Msg_PrintInfo(dialog, "描画する始点／終点が未設定です");
    return;
  }
  StrReadText(dialog, t);
  if (!s.text[0]) {
    Msg_PrintInfo(dialog, "描画する文字が未入力です");
    return;
  }
  const int result = ManualStr_Draw(dialog, &t->core, s);
  // The focus moves to the cancel button before the result is shown.
  SetFocus(GetDlgItem(dialog, IDCANCEL));
  Manual_ShowDrawResult(dialog, result);
}

void StrInit(HWND dialog, StrContext* t) {
  ManualCore& c = t->core;
  ManualCore_DeviceTest(dialog, &c, false);
  SendDlgItemMessageA(dialog, kStrHeight, EM_LIMITTEXT, 4, 0);
  // 80 matches the 80 bytes of text that Manual_CommitElement writes.
  SendDlgItemMessageA(dialog, kStrText, EM_LIMITTEXT, 80, 0);
  for (int id : kStrFields) SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, 12, 0);
  PenList_Fill(dialog, 1, &c.record, kStrStocker, 0);
  if (c.drawing) {
    // font, alignment, direction, a spare word and the height in 0.1 mm.
    int16_t head[5] = {0, 0, 0, 0, 50};
    // Header block 640 of the monitor drawing. If the read fails, the defaults are kept; a stored
    // height of 50 gives 5.0 mm.
    if (DB_READ_HEADBLOCK(&c.monitor, 640, head, sizeof head) == 0) {
      t->s.font = head[0];
      t->s.align = head[1];
      t->s.direction = head[2];
      t->s.height = head[4] * 0.1;
    }
  }
  ManualList_Fill(dialog, kStrFont, FontName, 0, t->s.font);
  ManualList_Fill(dialog, kStrAlign, AlignName, 0, t->s.align);
  ManualList_Fill(dialog, kStrDirection, DirectionName, 0, t->s.direction);
  // The values are read back from the lists, so a stored value the list did not select gives way
  // to the list's actual choice.
  t->s.font = ManualCore_SelectedData(dialog, kStrFont, 0);
  t->s.align = ManualCore_SelectedData(dialog, kStrAlign, 0);
  t->s.direction = ManualCore_SelectedData(dialog, kStrDirection, 0);
  char text[32];
  std::snprintf(text, sizeof text, "%.1lf", t->s.height);
  SetDlgItemTextA(dialog, kStrHeight, text);
  c.focus_id = kStrStocker;
}

void StrEnd(HWND dialog) {
  // The slot is empty when initialisation failed. The end is posted in either case.
  if (auto& t = StrSlot()) {
    ManualCore_EchoClear(&t->core, &t->echo, false);
    ManualCore_Close(dialog, &t->core);
    t.reset();
  }
  ManualCore_PostEnd(dialog, kManualStrTemplate);
}

void StrEnter(HWND dialog, StrContext* t) {
  const int focus = t->core.focus_id;
  // Enter walks the ids in order, from the height (16205) through the text to 16209 and then to
  // 16210. From 16210 it moves to OK.
  if (focus >= kStrHeight && focus < 16210) ManualCore_FocusNext(dialog, &t->core, focus + 1);
  else if (focus == 16210) ManualCore_FocusNext(dialog, &t->core, IDOK);
}

void StrCommand(HWND dialog, StrContext* t, int id, int code) {
  ManualStrSettings& s = t->s;
  if (id >= kStrStocker && id <= kStrDirection) {
    if (code == CBN_SELCHANGE) {
      // The index id - kStrStocker maps 16201..16204 to stocker, font, align and direction. The
      // stocker does not change the echo.
      int* field[] = {&s.stocker, &s.font, &s.align, &s.direction};
      *field[id - kStrStocker] = ManualCore_SelectedData(dialog, id, *field[id - kStrStocker]);
      if (id != kStrStocker) StrEcho(t);
    } else if (code == CBN_SELENDOK) {
      ManualCore_FocusNext(dialog, &t->core, id + 1);
    }
  } else if (id == kStrHeight || id == kStrText) {
    if (code == EN_SETFOCUS) {
      t->core.focus_id = id;
      Dlg_SelectAllText(dialog, id);
    } else if (code == EN_KILLFOCUS && id == kStrHeight) {
      char text[81] = {};
      GetDlgItemTextA(dialog, id, text, sizeof text);
      // An emptied field shows the height in force again, as the other
      // fields do: the value shown is the value 開始 uses.
      if (text[0]) ManualCore_ParseNumber(text, &s.height);
      StrShowPoints(dialog, t);
    } else if (code == EN_KILLFOCUS) {
      StrReadText(dialog, t);
      StrEcho(t);
    }
  } else if (int left = ManualCore_CoordinateCommand(dialog, &t->core, kStrFields, id, code, false); left >= 0) {
    if (left) StrShowPoints(dialog, t);
  } else if (id == IDOK) {
    StrStart(dialog, t);
  } else if (id == IDCANCEL) {
    PostMessageA(dialog, WM_CLOSE, 0, 0);
  }
}

}  // namespace

int ManualStr_Draw(HWND dialog, ManualCore* c, const ManualStrSettings& s) {
  ManualDraw d;
  d.record = &c->record;
  d.stocker = s.stocker;
  // With no drawing open the attribute is 0.
  const int16_t attribute = c->drawing ? ManualCore_TextAttribute(&c->drawn, 1, s.font, s.height) : 0;
  Mtx m = Manual_PrintTransform(&c->record);
  // The sheet height is mapped into device units through the mean scale of the print transform.
  // Alignment and the text block use this value.
  const double pitch = Mtx_MeanScale(&m, s.height);
  const ManualPoint &a = c->points[0], &b = c->points[1];
  const ManualBaseline base = ManualStr_Align(pitch, a.device_x, a.device_y, b.device_x, b.device_y, s.align, s.text);
  d.element = ManualElement_Text(attribute, base.x1, base.y1, base.x2, base.y2, StrWritingAngle(s.direction), s.text);
  d.block.kind = 4;
  d.block.one = 1;
  d.block.type = static_cast<int16_t>(s.font);
  d.block.values[0] = pitch;
  std::memcpy(d.text, s.text, sizeof d.text);
  // Terminates the copy at kManualTextRoom whatever the source held.
  d.text[kManualTextRoom] = 0;
  const VekDeviceDef* def = &c->record.device;
  // The points and baseline are captured by value, so the check sees the values of this call.
  d.check = [dialog, def, pitch, a, b, base] {
    return ManualStr_CheckText(dialog, def, pitch, a.device_x, a.device_y, b.device_x, b.device_y, base);
  };
  d.monitor = c->drawing ? &c->drawn : nullptr;
  // The session closes before the element is committed, as the header states.
  d.close_before_commit = true;
  const int result = Manual_DrawElement(dialog, &d);
  if (d.monitor_failed) ManualCore_MonitorFailed(c);
  return result;
}

INT_PTR ManualStr(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto& slot = StrSlot();
  if (msg == WM_INITDIALOG) {
    const auto* record = reinterpret_cast<const VekSheetRecord*>(lp);
    // A null context (allocation failure or no record) ends the dialog from inside the helper.
    StrContext* c = ManualDialog_NewContext(dialog, record, slot, kManualStrTemplate, "Not Memory Free!(ManualStr)");
    if (!c) return TRUE;
    const unsigned flags = kManualNoDrawingDefaults | kManualMirrorMonitor | kManualAttachMonitor | kManualEcho;
    // If opening fails, the context is freed and the end is posted before any control is filled.
    if (!ManualCore_Open(dialog, &c->core, record, 2, flags)) {
      slot.reset();
      ManualCore_PostEnd(dialog, kManualStrTemplate);
      return TRUE;
    }
    StrInit(dialog, c);
    return TRUE;
  }
  // Every other message goes to the shared point handler, with a null context once the slot is
  // empty.
  static const ManualPointHandlers<StrContext> handlers{StrCommand, StrEnter, StrTakePoint, StrEnd};
  return ManualDialog_PointMessage(handlers, dialog, msg, wp, lp, slot.get());
}
