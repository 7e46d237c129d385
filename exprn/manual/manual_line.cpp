/*
 * Runs the line dialog. A context opened on WM_INITDIALOG holds the core, the pen stocker, the
 * line type with its pitches and the echo, and later messages reach the handlers through
 * ManualDialog_PointMessage. Points come in typed, picked or read into the core. Each 開始 draws the
 * segment via ManualLine_Draw, and once the device has drawn it, the end becomes the next start.
 * Pitches are kept per type in a memory loaded from the monitor drawing's head block, so switching
 * type brings back the last values of that type.
 */
#include "exprn/manual/manual_line.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "tools/controls/dlg_helpers.h"
#include "exprn/manual/manual_checks.h"
#include "exprn/manual/manual_core.h"
#include "exprn/manual/manual_dialog.h"
#include "exprn/manual/manual_names.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tools/devlink/status_ring.h"
#include "tools/monitor/monitor.h"
#include "toolframe/dbcal.h"
#include "toolframe/msg_box.h"

namespace {

constexpr int kLineFields[4] = {16106, 16107, 16108, 16109};

struct LineContext {
  ManualCore core;
  int stocker = 1;
  int type = 0;
  double pitches[3] = {};
  // Loaded as int16 values from the drawing and multiplied by 0.1; a type's pitches start at its
  // LinePitchSlot.
  double memory[8] = {};  // 破線 0-1, １点鎖線 2-4, ２点鎖線 5-7
  int32_t echo = -1;
};
std::unique_ptr<LineContext>& LineSlot() {
  static std::unique_ptr<LineContext> slot;
  return slot;
}

// 破線 (2) has two pitches and the chain lines (3, 4) three; for type 4 the third pitch field maps
// to memory[5 + 2] = memory[7].
int LinePitchCount(int type) { return type == 2 ? 2 : (type == 3 || type == 4) ? 3 : 0; }
int LinePitchSlot(int type) { return type == 2 ? 0 : type == 3 ? 2 : 5; }

void LineEcho(LineContext* l) {
  ManualCore& c = l->core;
  // No echo until all four coordinates are set; a half-entered line clears the old echo.
  if ((c.bits & kManualBothPoints) != kManualBothPoints) {
    ManualCore_EchoClear(&c, &l->echo, true);
    return;
  }
  ManualCore_EchoLine(&c, &l->echo, l->type, l->pitches, c.points[0].sheet_x, c.points[0].sheet_y,
                      c.points[1].sheet_x, c.points[1].sheet_y);
}

void LineSetPitchFields(HWND dialog, LineContext* l) {
  const int n = LinePitchCount(l->type);
  if (n > 0) {
    for (int i = 0; i < n; ++i) l->pitches[i] = l->memory[LinePitchSlot(l->type) + i];
  } else if (l->type != 0 && l->type != 1) {
    l->pitches[0] = l->pitches[1] = l->pitches[2] = 0;
  }
  for (int i = 0; i < 3; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1lf", l->pitches[i]);
    SetDlgItemTextA(dialog, kLinePitch1 + i, text);
    EnableWindow(GetDlgItem(dialog, kLinePitch1 + i), i < n ? TRUE : FALSE);
  }
  LineEcho(l);
}

void LineShowPoints(HWND dialog, LineContext* l) {
  ManualCore_ShowPoints(dialog, &l->core, kLineFields);
  LineEcho(l);
}

// A picked or read point: to the start from its fields, to the end from
// its fields, ignored elsewhere.
void LineTakePoint(HWND dialog, LineContext* l, double x, double y, bool device) {
  const int point = ManualCore_FocusedPoint(dialog, &l->core, kLineFields);
  if (point < 0) return;
  if (device) ManualCore_SetDevicePoint(&l->core, point, x, y);
  else ManualCore_SetSheetPoint(&l->core, point, x, y);
  LineShowPoints(dialog, l);
  ManualCore_FocusAfterPoint(dialog, &l->core, point, kLineFields);
}

bool LineFieldsHoldText(HWND dialog) {
  for (int id : kLineFields)
    if (GetWindowTextLengthA(GetDlgItem(dialog, id)) == 0) return false;
  return true;
}

void LineStart(HWND dialog, LineContext* l) {
  l->stocker = ManualCore_SelectedData(dialog, kLineStocker, l->stocker);
  l->type = ManualCore_SelectedData(dialog, kLineType, l->type);
  const int n = LinePitchCount(l->type);
  // Pitches are read only for types that have them; a failed read stops 開始 before any drawing.
  if (n > 0 && !Dlg_GetEditDoubles(dialog, kLinePitch1, n, l->pitches)) {
    Msg_PrintInfo(dialog, "未設定項目があります");
    return;
  }
  // Both the field texts and the bits are checked, so a cleared field blocks 開始 even while its
  // coordinate bit is still set.
  if (!LineFieldsHoldText(dialog) || (l->core.bits & kManualBothPoints) != kManualBothPoints) {
    Msg_PrintInfo(dialog, "未設定項目があります");
    return;
  }
  const int result = ManualLine_Draw(dialog, &l->core, l->stocker, l->type, l->pitches);
  Manual_ShowDrawResult(dialog, result);
  // Only a drawn segment chains on; outside, refused or no-session results keep both points for
  // another try.
  if (result != kManualDrawn) return;
  ManualCore& c = l->core;
  // The end becomes the next start: only the start bits stay, and the focus goes to end x for the
  // next point.
  c.points[0] = c.points[1];
  c.bits = kManualStartX | kManualStartY;
  ManualCore_EchoClear(&c, &l->echo, true);
  ManualCore_ShowPoints(dialog, &c, kLineFields);
  ManualCore_FocusNext(dialog, &c, 16108);
}

void LineEnter(HWND dialog, LineContext* l) {
  const int focus = l->core.focus_id;
  // Enter from a pitch field skips disabled pitch fields and moves on to the coordinates; from end
  // y it goes to 開始 (IDOK).
  auto enabled = [&](int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; };
  int next = 0;
  switch (focus) {
    case 16103: next = enabled(16104) ? 16104 : 16106; break;
    case 16104: next = enabled(16105) ? 16105 : 16106; break;
    case 16105: next = 16106; break;
    case 16106:
    case 16107:
    case 16108: next = focus + 1; break;
    case 16109: next = IDOK; break;
    default: return;
  }
  ManualCore_FocusNext(dialog, &l->core, next);
}

void LineInit(HWND dialog, LineContext* l) {
  ManualCore& c = l->core;
  ManualCore_DeviceTest(dialog, &c, false);
  for (int id = kLinePitch1; id <= 16105; ++id) SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, 4, 0);
  for (int id : kLineFields) SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, 12, 0);
  PenList_Fill(dialog, 1, &c.record, kLineStocker, 0);
  int16_t type = 0, memory[8] = {};
  if (c.drawing) {
    DB_READ_HEADBLOCK(&c.monitor, 560, &type, sizeof type);
    DB_READ_HEADBLOCK(&c.monitor, 576, memory, sizeof memory);
  }
  for (int i = 0; i < 8; ++i) l->memory[i] = memory[i] * 0.1;
  ManualList_Fill(dialog, kLineType, LineTypeName, 0, type);
  l->type = ManualCore_SelectedData(dialog, kLineType, 0);
  c.focus_id = kLineStocker;
  // Posted rather than called, so the pitch fields are filled from the chosen type once
  // WM_INITDIALOG has returned.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kLineType, CBN_SELCHANGE), 0);
}

void LineEnd(HWND dialog) {
  if (auto& l = LineSlot()) {
    // The echo is removed without a redraw before the core closes the monitor drawing.
    ManualCore_EchoClear(&l->core, &l->echo, false);
    ManualCore_Close(dialog, &l->core);
    l.reset();
  }
  // Posted whether or not a context was open, so 閉じる without one still ends the dialog.
  ManualCore_PostEnd(dialog, kManualLineTemplate);
}

void LineCommand(HWND dialog, LineContext* l, int id, int code) {
  if (id == kLineType && code == CBN_SELCHANGE) {
    l->type = ManualCore_SelectedData(dialog, kLineType, l->type);
    LineSetPitchFields(dialog, l);
  } else if (id >= kLinePitch1 && id <= 16105) {
    if (code == EN_SETFOCUS) {
      l->core.focus_id = id;
      Dlg_SelectAllText(dialog, id);
    } else if (code == EN_KILLFOCUS && LinePitchCount(l->type) > 0) {
      char text[81] = {};
      GetDlgItemTextA(dialog, id, text, sizeof text);
      double value;
      // An empty or unreadable pitch keeps the memory value; refreshing the fields then shows the
      // value that was kept.
      if (ManualCore_ParseNumber(text, &value) == 1) l->memory[LinePitchSlot(l->type) + id - kLinePitch1] = value;
      LineSetPitchFields(dialog, l);
    }
  } else if (int left = ManualCore_CoordinateCommand(dialog, &l->core, kLineFields, id, code, false); left >= 0) {
    if (left) LineShowPoints(dialog, l);
  } else if (id == IDOK) {
    LineStart(dialog, l);
  } else if (id == IDCANCEL) {
    PostMessageA(dialog, WM_CLOSE, 0, 0);
  }
}

}  // namespace

int ManualLine_Draw(HWND dialog, ManualCore* c, int stocker, int type, const double pitches[3]) {
  ManualDraw d;
  d.record = &c->record;
  d.stocker = stocker;
  int16_t attribute = 0, block_attribute = 0;
  if (c->drawing) {
    // The monitor's attribute: 実線 and 点線 have no pitches.
    const double none[3] = {0, 0, 0};
    const double* drawn = type == 0 || type == 1 ? none : pitches;
    attribute = ManualCore_LineAttribute(&c->drawn, 1, type, drawn);
    block_attribute = ManualCore_LineAttribute(&c->drawn, 1, type, drawn);
  }
  d.element.kind = kManualLine;
  d.element.layer = kManualDrawnLayer;
  d.element.attribute = attribute;
  d.element.v[0] = c->points[0].device_x;
  d.element.v[1] = c->points[0].device_y;
  d.element.v[2] = c->points[1].device_x;
  d.element.v[3] = c->points[1].device_y;
  d.block.kind = 2;
  d.block.attribute = block_attribute;
  d.block.one = 1;
  d.block.type = static_cast<int16_t>(type);
  for (int i = 0; i < 3; ++i) d.block.values[i] = pitches[i];
  d.text[0] = ' ';
  const VekDeviceDef* def = &c->record.device;
  const ManualElement& e = d.element;
  // The check reads the element through a reference, so it sees the device points set above when
  // Manual_DrawElement runs it.
  d.check = [dialog, def, &e] { return Manual_CheckLine(dialog, def, e.v[0], e.v[1], e.v[2], e.v[3]); };
  d.monitor = c->drawing ? &c->drawn : nullptr;
  const int result = Manual_DrawElement(dialog, &d);
  if (d.monitor_failed) ManualCore_MonitorFailed(c);
  return result;
}

INT_PTR ManualLine(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto& slot = LineSlot();
  if (msg == WM_INITDIALOG) {
    const auto* record = reinterpret_cast<const VekSheetRecord*>(lp);
    LineContext* c = ManualDialog_NewContext(dialog, record, slot, kManualLineTemplate, "Not Memory Free!(ManualLine)");
    if (!c) return TRUE;
    // The monitor drawing is opened as the drawing the monitor holds: the
    // echo written through a second open of the draft's path would never
    // reach the monitor's picture.
    const unsigned flags = kManualNoDrawingDefaults | kManualAttachMonitor | kManualEcho;
    if (!ManualCore_Open(dialog, &c->core, record, 1, flags)) {
      // A failed opening drops the context at once, so later messages see no context and can only
      // close.
      slot.reset();
      ManualCore_PostEnd(dialog, kManualLineTemplate);
      return TRUE;
    }
    LineInit(dialog, c);
    return TRUE;
  }
  static const ManualPointHandlers<LineContext> handlers{LineCommand, LineEnter, LineTakePoint, LineEnd};
  // After the opening every message goes through the shared handler with the current context,
  // which is null once LineEnd has reset it.
  return ManualDialog_PointMessage(handlers, dialog, msg, wp, lp, slot.get());
}
