/*
 * Runs the message handling the fitting dialogs share, around one FitEntry and its FitEntrySpec.
 * WM_INITDIALOG must come first: init binds the PaperSet passed in lParam, starts the coordinate
 * reading and loads the offsets, and until then commands, readings, clicks and WM_CLOSE are
 * ignored. Typed fields, device readings and monitor clicks set bits in mask; once the mask is
 * complete, calculate runs the spec's solver and shows the fit. OK ends through closeDialog once
 * take_fit accepts, and Cancel and WM_CLOSE end through it directly.
 */
#include "tools/pset/pset_fit_entry.h"

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/dlg_edit.h"
#include "toolframe/dlg_show.h"
#include "toolframe/msg_box.h"
#include "tools/devlink/devlink.h"
#include "tools/frame/frame_host.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/pset/pset.h"
#include "tools/pset/pset_dialogs.h"

namespace {

// Bound for the offsets both when they are loaded and when a typed value is normalized, with three
// decimals.
constexpr double kOffsetLimit = 99999999;

// The machine id keys the offsets in the ini, so each machine keeps its own.
int mid(const FitEntry* e) { return VekSheet_MachineId(e->set->record); }

bool isOffset(const FitEntry* e, int id) {
  // An offset_x_id of 0 means the dialog has no offset fields, so no control counts as one.
  return e->spec->offset_x_id && (id == e->spec->offset_x_id || id == e->spec->offset_x_id + 1);
}

void showFit(const FitEntry* e, HWND dialog, double x, double y, double angle, double sx, double sy) {
  const int r = e->spec->result_id;
  const bool scales = e->spec->shows_scales;
  // Scale X goes to r+4 and scale Y to r+3; without scales both ids are passed as 0.
  DlgShow_FitValues(dialog, x, y, angle, sx, sy, r, r + 1, r + 2, scales ? r + 4 : 0, scales ? r + 3 : 0);
}

int pairOf(const FitEntry* e, int id) { return FitEntry_PairOf(e, id); }

// Two bits per pair, X then Y: three pairs give (1<<6)-1 = 63.
int complete(const FitEntry* e) { return (1 << (2 * e->spec->pairs)) - 1; }

void calculate(FitEntry* e, HWND dialog) {
  if (e->mask != complete(e)) return;
  PSetFit fit;
  const int code = e->spec->solve(dialog, e->set, &fit);
  if (code != kPSetFitOk) {
    // The previous fit stays, and whether there was one.
    Msg_PrintError(dialog, PSetFit_RefusalText(code));
    return;
  }
  e->fit = fit;
  e->fitted = true;
  showFit(e, dialog, fit.origin_x, fit.origin_y, fit.angle, fit.scale_x, fit.scale_y);
  if (e->spec->show_extra) e->spec->show_extra(dialog, fit);
  // With no show_fit, the current sheet's frame is redrawn through the new matrix before the
  // operator takes it.
  if (e->spec->show_fit)
    e->spec->show_fit(e, dialog);
  else
    PSet_DrawFrameWithMatrix(e->set, &fit.matrix);
}

// A point read by the device or clicked: into the pair the current field
// is on; the focus goes on to the next pair, or to 設定 after the last.
void takePoint(FitEntry* e, HWND dialog, double x, double y) {
  const int pair = pairOf(e, e->field);
  // device_pairs limits the pairs a reading or click may fill; when the current field lies outside
  // them, or is an offset field (pair -1), the point is dropped.
  const int device_pairs = e->spec->device_pairs ? e->spec->device_pairs : e->spec->pairs;
  if (pair < 0 || pair >= device_pairs) return;
  FitEntry_TakePoint(e, dialog, pair, x, y, false);
}

void init(FitEntry* e, HWND dialog, PaperSet* set) {
  e->set = set;
  e->fitted = false;
  e->mask = 0;
  e->field = 0;
  Dev_to_MainWatchAttach(dialog);
  // A failed start is reported, but the dialog still opens for typed points.
  e->reading = PSet_CoordReadStart(dialog, set->record);
  if (!e->reading) Msg_PrintError(dialog, "ﾌﾟﾛｯﾀがｵﾌﾗｲﾝの為､座標ﾘｰﾄﾞはできません");
  // Until a fit replaces them, the working matrix and the values shown are the set's current
  // placement.
  e->fit.matrix = set->matrix;
  showFit(e, dialog, set->origin_x, set->origin_y, set->angle, set->scale_x, set->scale_y);
  for (int axis = 0; axis < 2 && e->spec->offset_x_id; ++axis) {
    const double offset = PSet_ReadOffset(mid(e), e->spec->section, axis ? "Y" : "X");
    DlgEdit_WriteNumber(dialog, e->spec->offset_x_id + axis, -kOffsetLimit, kOffsetLimit, 3, offset, nullptr);
  }
  SetFocus(GetDlgItem(dialog, e->spec->first_point_id));
}

void closeDialog(FitEntry* e, HWND dialog) {
  PSet_CoordReadStop(dialog, &e->reading);
  PostMessageA(VekFrame_GetChildDialog(1), WM_USER_SUBDLGEND, WPARAM(e->spec->template_id), 0);
}

}  // namespace

int FitEntry_PairOf(const FitEntry* e, int id) {
  // Example: with first_point_id 100 and two pairs, id 103 gives index 3, so pair 1; id 104 gives
  // -1.
  const int index = id - e->spec->first_point_id;
  return index >= 0 && index < 2 * e->spec->pairs ? index / 2 : -1;
}

void FitEntry_TakePoint(FitEntry* e, HWND dialog, int pair, double x, double y, bool four_decimals) {
  const int id = e->spec->first_point_id + 2 * pair;
  if (four_decimals)
    DlgShow_XY4(dialog, id, x, id + 1, y);
  else
    DlgShow_XY3(dialog, id, x, id + 1, y);
  // Both bits of the pair are set; pair 1, for example, adds 3<<2 = 12.
  e->mask |= 3 << (2 * pair);
  SetFocus(GetDlgItem(dialog, pair + 1 < e->spec->pairs ? id + 2 : IDOK));
  calculate(e, dialog);
}

MathPt FitEntry_Point(HWND dialog, const FitEntrySpec* spec, int pair) {
  const int id = spec->first_point_id + 2 * pair;
  return MathPt{DlgEdit_ReadNumber(dialog, id), DlgEdit_ReadNumber(dialog, id + 1)};
}

// Copies e->fit whether or not e->fitted is set; the take functions call this only when it is.
void FitEntry_Store(FitEntry* e) {
  e->set->origin_x = e->fit.origin_x;
  e->set->origin_y = e->fit.origin_y;
  e->set->angle = e->fit.angle;
  e->set->scale_x = e->fit.scale_x;
  e->set->scale_y = e->fit.scale_y;
  e->set->matrix = e->fit.matrix;
  e->set->flag = 1;
  e->set->record->print.placement_kind = e->spec->method;
}

void FitEntry_WriteOffsets(const FitEntry* e, HWND dialog) {
  for (int axis = 0; axis < 2 && e->spec->offset_x_id; ++axis)
    PSet_WriteOffset(mid(e), e->spec->section, axis ? "Y" : "X",
                     DlgEdit_ReadNumber(dialog, e->spec->offset_x_id + axis));
}

bool FitEntry_Handle(FitEntry* e, HWND dialog, UINT msg, WPARAM wp, LPARAM lp,
                     bool (*take_fit)(FitEntry* entry, HWND dialog)) {
  switch (msg) {
    case WM_INITDIALOG:
      init(e, dialog, reinterpret_cast<PaperSet*>(lp));
      return true;
    case WM_COMMAND: {
      // Commands that arrive before init, while set is still null, are swallowed.
      if (!e->set) return true;
      const int id = LOWORD(wp), code = HIWORD(wp);
      if (code == EN_SETFOCUS) {
        DlgEdit_SelectAll(dialog, id);
        // The last focused field steers Enter navigation and decides where device readings and
        // clicks go.
        e->field = id;
      } else if (code == EN_KILLFOCUS && isOffset(e, id)) {
        DlgEdit_Normalize(dialog, id, -kOffsetLimit, kOffsetLimit, 3, nullptr, nullptr, nullptr);
        // In every fit, not only the calibration's: 設定 takes the fit last
        // computed, which must be the one of the offsets the dialog shows.
        calculate(e, dialog);
      } else if (code == EN_KILLFOCUS && pairOf(e, id) >= 0) {
        HWND field = GetDlgItem(dialog, id);
        // With needs_modify, an unchanged field leaves the mask as it is; clearing the modify flag
        // means only a later edit counts again.
        if (e->spec->needs_modify && !SendMessageA(field, EM_GETMODIFY, 0, 0)) return true;
        SendMessageA(field, EM_SETMODIFY, FALSE, 0);
        // One bit per field: the X of pair 1 is bit 2 and its Y is bit 3.
        e->mask |= 1 << (id - e->spec->first_point_id);
        calculate(e, dialog);
      } else if (code == BN_CLICKED && id == IDOK) {
        // A refusing take_fit leaves the dialog open.
        if (take_fit(e, dialog)) closeDialog(e, dialog);
      } else if (code == BN_CLICKED && id == IDCANCEL) {
        closeDialog(e, dialog);
      }
      return true;
    }
    case WM_CHAR:
      // 13 is the carriage return the Enter key sends.
      if (wp == 13) {
        // Through the entry fields in order, then to 設定.
        const int first = e->spec->offset_x_id ? e->spec->offset_x_id : e->spec->first_point_id, last = e->spec->first_point_id + 2 * e->spec->pairs - 1;
        // On the last Y field, or on any field outside the range, Enter goes to IDOK.
        const bool inside = e->field >= first && e->field < last;
        SetFocus(GetDlgItem(dialog, inside ? e->field + 1 : IDOK));
      }
      return true;
    case kDevStatusWindowMessage: {
      const DevStatusMsg* status = DevStatus_FromLParam(lp);
      if (status->state != kDevStateRead || !e->set) return true;
      if (status->code == kDevCodeCoordinate) takePoint(e, dialog, status->read_x, status->read_y);
      // The next reading is requested after every read-state message, whether it carried a
      // coordinate or not.
      DevOrder_CoordReadNext(dialog);
      return true;
    }
    case WM_MON_CLICK: {
      double x = 0, y = 0;
      if (!e->set) return true;
      if (e->spec->monitor_click)
        e->spec->monitor_click(e, dialog, lp);
      else if (WndMon_ClientToDraft(lp, &x, &y) == 0)
        takePoint(e, dialog, x, y);
      return true;
    }
    case WM_CLOSE:
      if (e->set) closeDialog(e, dialog);
      return true;

    default:
      return false;
  }
}
