/*
 * Runs the coordinate plot dialog through ManualPlot, its dialog procedure. WM_INITDIALOG builds a
 * PlotContext in the static slot, opens the manual core and loads the settings. Every later
 * message goes through ManualDialog_PointMessage to the four handlers, which get the context only
 * once its settings are loaded. Edits, radio clicks and taken points update the settings and the
 * core's bits, and PlotEcho then redraws the mark and text echo on the monitor. The start button
 * checks every field before calling ManualPlot_Draw. The end handler saves the settings, clears
 * both echoes, closes the core and frees the context; the pictures are freed separately on
 * WM_DESTROY.
 */
#include "exprn/manual/manual_plot.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "drawlib/prog_dlg.h"
#include "tools/controls/dlg_helpers.h"
#include "exprn/manual/manual_core.h"
#include "exprn/manual/manual_dialog.h"
#include "exprn/manual/manual_draw.h"
#include "exprn/manual/manual_plot_draw.h"
#include "exprn/manual/manual_plot_pictures.h"
#include "exprn/manual/manual_plot_settings.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tools/devlink/status_ring.h"
#include "tools/monitor/monitor.h"
#include "toolframe/dbcal.h"
#include "toolframe/msg_box.h"

namespace {

// The point takes the start's place in the shared fields; the plot has no end.
constexpr int kPlotFields[4] = {kPlotX, kPlotY, 0, 0};

// One open dialog's state: the core holds the record, the point and the set bits, and s is what
// the controls edit. The two echo fields start at -1 and are handed by address to the core's echo
// calls.
struct PlotContext {
  ManualCore core;
  ManualPlotSettings s;
  bool opened = false;  // settings loaded, so they are saved at the end
  int32_t mark_echo = -1;
  int32_t text_echo = -1;
};
// One slot for the whole program, so only one plot context exists at a time; reset frees it.
std::unique_ptr<PlotContext>& PlotSlot() {
  static std::unique_ptr<PlotContext> slot;
  return slot;
}
// The pictures live with the dialog's window, past its end message.
ManualPlotPictures& PlotPictures() {
  static ManualPlotPictures pictures;
  return pictures;
}

// The text echo is always cleared first. The mark echo is drawn only when both X and Y are set,
// and cleared otherwise. The text echo follows only when kManualTextSet is on.
void PlotEcho(PlotContext* p) {
  ManualCore& c = p->core;
  ManualCore_EchoClear(&c, &p->text_echo, false);
  if ((c.bits & (kManualStartX | kManualStartY)) != (kManualStartX | kManualStartY)) {
    ManualCore_EchoClear(&c, &p->mark_echo, true);
    return;
  }
  const double x = c.points[0].sheet_x, y = c.points[0].sheet_y;
  ManualCore_EchoMark(&c, &p->mark_echo, p->s.mark, p->s.mark_size, x, y);
  if (!(c.bits & kManualTextSet)) return;
  // On a back side (mirror 2) the baseline's ends are passed reversed, the same swap
  // ManualPlot_Draw makes before sending the text.
  const bool back = c.record.print.mirror == 2;
  ManualPlotBaseline b = ManualPlot_PlaceText(x, y, p->s.text_size, p->s.mark_size, p->s.position, p->s.text, back);
  if (back) ManualCore_EchoText(&c, &p->text_echo, 0, p->s.text_size, b.x2, b.y2, b.x1, b.y1, 0, p->s.text);
  else ManualCore_EchoText(&c, &p->text_echo, 0, p->s.text_size, b.x1, b.y1, b.x2, b.y2, 0, p->s.text);
}

void PlotShowFields(HWND dialog, PlotContext* p) {
  char text[32];
  // Sizes are shown with one decimal, for example 2 shows as "2.0" and 2.45 as "2.5" (rounded by
  // printf).
  std::snprintf(text, sizeof text, "%.1lf", p->s.text_size);
  SetDlgItemTextA(dialog, kPlotTextSize, text);
  std::snprintf(text, sizeof text, "%.1lf", p->s.mark_size);
  SetDlgItemTextA(dialog, kPlotMarkSize, text);
  SetDlgItemTextA(dialog, kPlotText, p->s.text);
  ManualCore_ShowPoints(dialog, &p->core, kPlotFields);
  // The echo comes last so the monitor matches the fields just written.
  PlotEcho(p);
}

void PlotReadText(HWND dialog, PlotContext* p) {
  // Clearing the buffer first means a shorter new text leaves no bytes of the old one behind.
  std::memset(p->s.text, 0, sizeof p->s.text);
  GetDlgItemTextA(dialog, kPlotText, p->s.text, sizeof p->s.text);
  // This bit alone decides whether PlotEcho shows a text, so it must follow the field's current
  // content.
  if (p->s.text[0]) p->core.bits |= kManualTextSet;
  else p->core.bits &= ~kManualTextSet;
}

bool PlotReadSize(HWND dialog, int id, double* size) {
  char text[81] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  // An empty field returns false and leaves *size as it was. Any non-empty text counts as read,
  // whatever ManualCore_ParseNumber returns.
  if (!text[0]) return false;
  ManualCore_ParseNumber(text, size);
  return true;
}

void PlotTakePoint(HWND dialog, PlotContext* p, double x, double y, bool device) {
  // The plot has a single point, always index 0, whether it comes from the device or from the
  // sheet.
  if (device) ManualCore_SetDevicePoint(&p->core, 0, x, y);
  else ManualCore_SetSheetPoint(&p->core, 0, x, y);
  PlotShowFields(dialog, p);
  ManualCore_FocusNext(dialog, &p->core, IDOK);
}

// Reads the combos and radios into the settings and checks them in a fixed order: ranges, text
// size, mark size, then both coordinates. The first failure shows its message and returns with
// nothing drawn.
void PlotStart(HWND dialog, PlotContext* p) {
  ManualPlotSettings& s = p->s;
  s.mark_stocker = ManualCore_SelectedData(dialog, kPlotMarkStocker, s.mark_stocker);
  s.dot_stocker = ManualCore_SelectedData(dialog, kPlotDotStocker, s.dot_stocker);
  s.mark = Dlg_RadioIndex(dialog, kPlotMark1, 15);
  s.position = Dlg_RadioIndex(dialog, kPlotPosition1, 8);
  auto in = [](int v, int low, int high) { return v >= low && v <= high; };
  if (!in(s.mark_stocker, 0, 10) || !in(s.dot_stocker, 0, 10) || !in(s.mark, 1, 15) || !in(s.position, 1, 8)) {
    Msg_PrintInfo(dialog, "未設定項目があります");
    return;
  }
  if (!PlotReadSize(dialog, kPlotTextSize, &s.text_size)) {
    Msg_PrintInfo(dialog, "未設定項目があります(文字ｻｲｽﾞ)");
    return;
  }
  if (!PlotReadSize(dialog, kPlotMarkSize, &s.mark_size)) {
    Msg_PrintInfo(dialog, "未設定項目があります(ﾏｰｸｻｲｽﾞ)");
    return;
  }
  // Both X and Y must be set; focus goes to X so the missing coordinate can be entered.
  if ((p->core.bits & (kManualStartX | kManualStartY)) != (kManualStartX | kManualStartY)) {
    Msg_PrintInfo(dialog, "未設定項目があります(座標)");
    ManualCore_FocusNext(dialog, &p->core, kPlotX);
    return;
  }
  PlotReadText(dialog, p);
  // The progress box stays open only for the duration of the draw. Focus then returns to X, ready
  // for the next point.
  ProgDlg_Open(dialog, 2, "描画中");
  const int result = ManualPlot_Draw(dialog, &p->core, s);
  ProgDlg_Close();
  Manual_ShowDrawResult(dialog, result);
  ManualCore_FocusNext(dialog, &p->core, kPlotX);
}

void PlotInit(HWND dialog, PlotContext* p) {
  ManualCore& c = p->core;
  // The header is read only when the core has a drawing. Three 2-byte values are read at offsets
  // 624, 626 and 648. If any read fails, all three built-in defaults are used.
  ManualCore_DeviceTest(dialog, &c, true);
  int16_t mark = 0, mark_size = 0, text_size = 0;
  bool header = c.drawing && DB_READ_HEADBLOCK(&c.monitor, 624, &mark, 2) == 0 &&
                DB_READ_HEADBLOCK(&c.monitor, 626, &mark_size, 2) == 0 &&
                DB_READ_HEADBLOCK(&c.monitor, 648, &text_size, 2) == 0;
  const ManualPlotSettings defaults =
      header ? ManualPlot_Defaults(&text_size, &mark_size, &mark) : ManualPlot_Defaults(nullptr, nullptr, nullptr);
  // Ini values override the defaults. opened is set right after, so PlotEnd saves only settings
  // that were actually loaded.
  p->s = ManualPlot_LoadSettings(c.record.print.machine_id, defaults);
  p->opened = true;
  // Assigns the whole bit set, so any coordinate bits are cleared and only the text flag survives.
  c.bits = p->s.text[0] ? unsigned{kManualTextSet} : 0u;
  // The limits are 4 characters for each size, 80 for the text (its 81-byte buffer minus the NUL)
  // and 12 for each coordinate.
  SendDlgItemMessageA(dialog, kPlotTextSize, EM_LIMITTEXT, 4, 0);
  SendDlgItemMessageA(dialog, kPlotMarkSize, EM_LIMITTEXT, 4, 0);
  SendDlgItemMessageA(dialog, kPlotText, EM_LIMITTEXT, 80, 0);
  SendDlgItemMessageA(dialog, kPlotX, EM_LIMITTEXT, 12, 0);
  SendDlgItemMessageA(dialog, kPlotY, EM_LIMITTEXT, 12, 0);
  PenList_Fill(dialog, p->s.mark_stocker, &c.record, kPlotMarkStocker, 0);
  PenList_Fill(dialog, p->s.dot_stocker, &c.record, kPlotDotStocker, 0);
  // Radio ids run from the first id upward, so mark m checks kPlotMark1 + m - 1; for example, mark
  // 3 checks 16415.
  CheckRadioButton(dialog, kPlotMark1, kPlotMark1 + 14, kPlotMark1 + p->s.mark - 1);
  CheckRadioButton(dialog, kPlotPosition1, kPlotPosition1 + 7, kPlotPosition1 + p->s.position - 1);
  PlotShowFields(dialog, p);
}

// Saves only if loaded, clears both echoes and closes the core before freeing the context. The end
// is posted even when there is no context.
void PlotEnd(HWND dialog) {
  if (auto& p = PlotSlot()) {
    if (p->opened) ManualPlot_SaveSettings(p->core.record.print.machine_id, p->s);
    ManualCore_EchoClear(&p->core, &p->mark_echo, false);
    ManualCore_EchoClear(&p->core, &p->text_echo, false);
    ManualCore_Close(dialog, &p->core);
    p.reset();
  }
  ManualCore_PostEnd(dialog, kManualPlotTemplate);
}

void PlotEnter(HWND dialog, PlotContext* p) {
  // Enter moves focus to the next id in this list. The loop looks at only the first five entries,
  // so Enter on OK or on any control not listed does nothing.
  static const int kOrder[] = {kPlotTextSize, kPlotMarkSize, kPlotText, kPlotX, kPlotY, IDOK};
  for (int i = 0; i + 1 < 6; ++i)
    if (p->core.focus_id == kOrder[i]) {
      ManualCore_FocusNext(dialog, &p->core, kOrder[i + 1]);
      return;
    }
}

// The branches are tried in order. OK and Cancel are reached only when
// ManualCore_CoordinateCommand returns a negative value for their ids.
void PlotCommand(HWND dialog, PlotContext* p, int id, int code) {
  ManualPlotSettings& s = p->s;
  if (id == kPlotMarkStocker || id == kPlotDotStocker) {
    if (code == CBN_SELCHANGE) {
      int& stocker = id == kPlotMarkStocker ? s.mark_stocker : s.dot_stocker;
      stocker = ManualCore_SelectedData(dialog, id, stocker);
    } else if (code == CBN_SELENDOK) {
      // Finishing a choice in either stocker combo moves focus to the dot stocker.
      ManualCore_FocusNext(dialog, &p->core, kPlotDotStocker);
    }
  } else if (id == kPlotTextSize || id == kPlotMarkSize || id == kPlotText) {
    if (code == EN_SETFOCUS) {
      // The recorded focus_id is what PlotEnter uses to step to the next field.
      p->core.focus_id = id;
      Dlg_SelectAllText(dialog, id);
    } else if (code == EN_KILLFOCUS && id == kPlotText) {
      PlotReadText(dialog, p);
      PlotEcho(p);
    } else if (code == EN_KILLFOCUS && PlotReadSize(dialog, id, id == kPlotTextSize ? &s.text_size : &s.mark_size)) {
      PlotShowFields(dialog, p);
    }
  } else if (id >= kPlotPosition1 && id < kPlotPosition1 + 8 && code == BN_CLICKED) {
    // Turns the radio id into a position from 1 to 8; for example, 16407 gives position 3.
    s.position = id - kPlotPosition1 + 1;
    PlotEcho(p);
  } else if (id >= kPlotMark1 && id < kPlotMark1 + 15 && code == BN_CLICKED) {
    s.mark = id - kPlotMark1 + 1;
    PlotEcho(p);
  } else if (int left = ManualCore_CoordinateCommand(dialog, &p->core, kPlotFields, id, code, true); left >= 0) {
    if (left) PlotShowFields(dialog, p);
  } else if (id == IDOK) {
    PlotStart(dialog, p);
  } else if (id == IDCANCEL) {
    PostMessageA(dialog, WM_CLOSE, 0, 0);
  }
}

bool PlotOpen(HWND dialog, PlotContext* p, const VekSheetRecord* record) {
  // Any earlier pictures are destroyed before new ones are made. They are created before the core
  // opens, so they exist even if opening fails, until WM_DESTROY.
  ManualPlotPictures_Destroy(&PlotPictures());
  ManualPlotPictures_Create(dialog, &PlotPictures());
  // Opens the core with one point and with the mirror-monitor and echo flags.
  if (!ManualCore_Open(dialog, &p->core, record, 1, kManualMirrorMonitor | kManualEcho)) return false;
  PlotInit(dialog, p);
  return true;
}

// A pick on the monitor goes into the point fields whatever has the focus;
// a point the device read only while X or Y has it.
void PlotTakeFocusedPoint(HWND dialog, PlotContext* p, double x, double y, bool device) {
  if (device) {
    const int focus = Manual_FocusedControl(dialog, p->core.focus_id);
    if (focus != kPlotX && focus != kPlotY) return;
  }
  PlotTakePoint(dialog, p, x, y, device);
}

}  // namespace

// Returns TRUE for every WM_INITDIALOG, so the dialog procedure always reports initialisation as
// done.
INT_PTR ManualPlot(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto& slot = PlotSlot();
  if (msg == WM_INITDIALOG) {
    const auto* record = reinterpret_cast<const VekSheetRecord*>(lp);
    PlotContext* c = ManualDialog_NewContext(dialog, record, slot, kManualPlotTemplate, "Not Memory Free!(ManualPlot)");
    // A null context from ManualDialog_NewContext needs nothing more here. An open that fails
    // frees the new context and posts the end.
    if (c && !PlotOpen(dialog, c, record)) {
      slot.reset();
      ManualCore_PostEnd(dialog, kManualPlotTemplate);
    }
    return TRUE;
  }
  if (msg == WM_DESTROY) {
    ManualPlotPictures_Destroy(&PlotPictures());
    return FALSE;
  }
  static const ManualPointHandlers<PlotContext> handlers{PlotCommand, PlotEnter, PlotTakeFocusedPoint, PlotEnd};
  // Until PlotInit has run, the handlers get a null context.
  return ManualDialog_PointMessage(handlers, dialog, msg, wp, lp, slot && slot->opened ? slot.get() : nullptr);
}
