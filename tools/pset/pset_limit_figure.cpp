// The figure limit check (23300): the sheet's drawing placed on the device
// with the device's valid area, shown in the monitor; 詳細検査 lists the
// figures that reach beyond the area, and a line of the list marks its
// figure.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/dbcal.h"
#include "toolframe/dlg_show.h"
#include "toolframe/drafts/drafts.h"
#include "toolframe/msg_box.h"
#include "tools/frame/frame_host.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/pset/limit_figure_check.h"
#include "tools/pset/pset.h"
#include "tools/pset/pset_dialogs.h"
#include "tools/pset/pset_host.h"

namespace {

// Given to LimitFigure_RunCheck together with the callback that redraws the monitor, as the gap in
// milliseconds between those redraws while the check runs.
constexpr unsigned kRedrawGapMs = 200;

// State of the one limit-figure dialog. It is reset on WM_INITDIALOG and again in closeCheck. set
// is the caller's PaperSet and is null when none was passed; check is the draft opened for the
// monitor; hilited is -1 while nothing is highlighted.
struct LimitFigure {
  PaperSet* set = nullptr;
  DBCB check{};
  bool open = false;       // the check drawing is open
  int32_t hilited = -1;    // the element highlighted last
};
LimitFigure g_figure;

// memcpy copies the float's bytes out of the record, so the offset need not be aligned for a
// float.
float areaValue(const VekSheetRecord* record, int offset) {
  float value = 0;
  std::memcpy(&value, reinterpret_cast<const char*>(record) + offset, sizeof value);
  return value;
}

// Replaces whatever draft the monitor held with one built from the sheet's drawing, the device
// limit and the placement matrix, then opens that draft as g_figure.check. The list stays disabled
// until a check has filled it, and OK is disabled when the draft did not open, so check() only
// ever runs on an open draft.
void openCheck(HWND dialog) {
  VekSheetRecord* record = g_figure.set->record;
  WndMon_UnloadDraft();
  char drawing[MAX_PATH] = "", draft[MAX_PATH] = "";
  VekSheet_DrawingPath(record, drawing, sizeof drawing);
  // The draft is made with the face being set, not the one stored.
  const uint8_t face = record->print.mirror;
  // The set's face (2 is the back, as the main dialog's radio sets it) replaces the stored mirror
  // value only for this call and is put back straight after, whether or not the draft was made.
  record->print.mirror = uint8_t(g_figure.set->face);
  const bool made = VekDb_MachineLimit_and_Draft(drawing, &record->device, &record->print, &g_figure.set->matrix,
                                                 draft) == 1;
  record->print.mirror = face;
  // The database is opened only after the monitor took the draft; any failure on the way leaves
  // open false.
  if (made && WndMon_LoadDraft(draft, VekSheet_MachineId(record), g_figure.set->face == 2) == 0)
    g_figure.open = DB_OPEN(&g_figure.check, "*") == 0;
  WndMon_Redraw();
  EnableWindow(GetDlgItem(dialog, kLimitFigureIdList), FALSE);
  if (!g_figure.open) EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
}

// Enables and clears the list, then runs the check over the open draft against the paper width and
// height read from the record at their two offsets.
void check(HWND dialog) {
  HWND list = GetDlgItem(dialog, kLimitFigureIdList);
  EnableWindow(list, TRUE);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  const VekSheetRecord* record = g_figure.set->record;
  std::vector<LimitFigureLine> lines;
  std::string error;
  const bool done = LimitFigure_RunCheck(&g_figure.check, VekSheet_MachineId(record),
                                         areaValue(record, kSheetRecDevicePaperWidth),
                                         areaValue(record, kSheetRecDevicePaperHeight), [] { WndMon_Redraw(); },
                                         kRedrawGapMs, &lines, &error);
  // On failure the error is shown and the list stays empty but enabled.
  if (!done) {
    Msg_PrintError(dialog, error.c_str());
    return;
  }
  // Each line's text carries its number counted from 1, in the order the check returned the lines.
  for (size_t i = 0; i < lines.size(); ++i)
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LimitFigure_LineText(int(i) + 1, lines[i]).c_str()));
  // With nothing beyond the area, the dialog closes itself: the posted WM_CLOSE reaches closeCheck
  // through LimitFigure_Proc.
  if (lines.empty()) {
    VekFrame_InfoBox(dialog, "%s", "リミットオーバーは発生しません");
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    return;
  }
  VekFrame_InfoBox(dialog, "%d 個の図形がリミットオーバーします", int(lines.size()));
  // OK is disabled after a check, so the check runs once per opening; the focus goes to the close
  // button.
  EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
  SetFocus(GetDlgItem(dialog, IDCANCEL));
}

void select(HWND dialog) {
  HWND list = GetDlgItem(dialog, kLimitFigureIdList);
  const LRESULT index = SendMessageA(list, LB_GETCURSEL, 0, 0);
  char text[256] = "";
  // The length is checked before LB_GETTEXT, so a line of 256 characters or more is ignored
  // instead of overrunning text.
  if (index < 0 || SendMessageA(list, LB_GETTEXTLEN, WPARAM(index), 0) >= LRESULT(sizeof text)) return;
  SendMessageA(list, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text));
  const int32_t element = LimitFigure_ElementOfLine(text);
  // A line that names no element, or a draft that is not open, leaves the current highlight as it
  // is.
  if (element < 0 || !g_figure.open) return;
  // Only one element is highlighted at a time: the previous one is switched off first.
  if (g_figure.hilited >= 0) MDB_HiliteOff();
  MDB_HiliteElement(&g_figure.check, element);
  g_figure.hilited = element;
  // The old marker is hidden and the monitor redrawn before a new marker is placed, and only when
  // the element yields a point.
  WndMon_HideMarker();
  WndMon_Redraw();
  double x = 0, y = 0;
  if (LimitFigure_MarkerPoint(&g_figure.check, element, &x, &y)) WndMon_ShowMarker(x, y, x, y);
}

// The order matters: the database is closed before its draft is unloaded and deleted. The monitor
// window is rebuilt, the state is reset, and last the parent gets WM_USER_SUBDLGEND with this
// template's id.
void closeCheck() {
  WndMon_HideMarker();
  if (g_figure.open) DB_CLOSE(&g_figure.check);
  WndMon_UnloadDraft();
  VekDb_MachineLimit_and_DraftDel();
  if (VekYousiHyouteiWindow* window = VekYousiHyouteiWindow::Open()) window->RebuildMonitor();
  g_figure = LimitFigure{};
  PostMessageA(VekFrame_GetChildDialog(1), WM_USER_SUBDLGEND, kPSetLimitFigureTemplate, 0);
}

}  // namespace

// lp of WM_INITDIALOG is the PaperSet. With a null set, every command is ignored and WM_CLOSE does
// nothing.
INT_PTR LimitFigure_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      g_figure = LimitFigure{};
      g_figure.set = reinterpret_cast<PaperSet*>(lp);
      if (g_figure.set) openCheck(dialog);
      return TRUE;
    case WM_COMMAND:
      if (!g_figure.set) return TRUE;
      // 詳細検査 runs the check only when the draft opened.
      if (LOWORD(wp) == IDOK && HIWORD(wp) == BN_CLICKED && g_figure.open) check(dialog);
      if (LOWORD(wp) == IDCANCEL && HIWORD(wp) == BN_CLICKED) PostMessageA(dialog, WM_CLOSE, 0, 0);
      if (LOWORD(wp) == kLimitFigureIdList && HIWORD(wp) == LBN_SELCHANGE) select(dialog);
      return TRUE;
    case WM_CLOSE:
      if (g_figure.set) closeCheck();
      return TRUE;
    default:
      return FALSE;
  }
}
