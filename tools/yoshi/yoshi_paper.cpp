// Dialog 1000: the paper settings of the current sheet. Every change is
// applied to the work record at once (placement, matrix, committed copy)
// and the monitor redrawn.
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/dlg_edit.h"
#include "toolframe/dlg_show.h"
#include "toolframe/geometry/plane.h"
#include "tools/frame/frame_host.h"
#include "tools/machines/machine_ids.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/yoshi/yoshi_dialogs.h"
#include "tools/yoshi/yoshi_host.h"
#include "tools/yoshi/yoshi_image_dialog.h"
#include "tools/yoshi/yoshi_records.h"

namespace {

// This one state is shared by every handler, and init resets it with PaperState{} so that nothing
// carries over from an earlier opening.
struct PaperState {
  VekSheetRecord* record = nullptr;
  int current_edit = 0;  // the edit Enter moves on from
  bool paint_locked = false;  // device kind 1: no paint, no images
};
PaperState g;

// The number fields: range, decimals, and where the value goes.
struct NumberField {
  int id;
  double min, max;
  int decimals;
};
// The binding margin has 0 decimals because storeValue keeps it as a uint16_t, while rotation
// stops just short of 360.
constexpr NumberField kFields[] = {
    {kYoshiBindingMargin, 0, 9999, 0},  {kYoshiMarginTopBottom, 0, 9999, 3}, {kYoshiMarginLeftRight, 0, 9999, 3},
    {kYoshiOriginX, -9999, 9999, 3},    {kYoshiOriginY, -9999, 9999, 3},     {kYoshiScaleX, 0.05, 20, 5},
    {kYoshiScaleY, 0.05, 20, 5},        {kYoshiRotation, 0, 359.999999, 5},
};

// Enter's two rings.
constexpr int kBindingRing[] = {kYoshiBindingMargin, kYoshiMarginTopBottom, kYoshiMarginLeftRight};
// Enter cycles only within the ring that holds the current edit.
constexpr int kPlacementRing[] = {kYoshiOriginX, kYoshiOriginY, kYoshiRotation, kYoshiScaleX, kYoshiScaleY};

// A null result means the id is not a number edit, and onCommand relies on that to route edit
// notifications.
const NumberField* fieldOf(int id) {
  for (const NumberField& f : kFields)
    if (f.id == id) return &f;
  return nullptr;
}

// With no host window open this counts as having a drawing, so it is false only when an open host
// has no drawing.
bool drawingExists() {
  VekYousiSetteiWindow* host = VekYousiSetteiWindow::Open();
  return !host || host->HasDrawing();
}

double valueOf(const VekPrintCondition& p, int id) {
  switch (id) {
    case kYoshiBindingMargin: return p.binding_margin_mm;
    case kYoshiMarginTopBottom: return p.margin_y;
    case kYoshiMarginLeftRight: return p.margin_x;
    case kYoshiOriginX: return p.x_offset;
    case kYoshiOriginY: return p.y_offset;
    case kYoshiScaleX: return p.x_scale;
    case kYoshiScaleY: return p.y_scale;
    // The record holds radians, but the edit shows degrees.
    case kYoshiRotation: return Math_RadToDeg360(p.angle);
    default: return 0;
  }
}

void storeValue(VekPrintCondition& p, int id, double value) {
  switch (id) {
    // The value is truncated into 16 bits; it is already rounded to 0 decimals by the time it
    // reaches here.
    case kYoshiBindingMargin: p.binding_margin_mm = uint16_t(value); break;
    case kYoshiMarginTopBottom: p.margin_y = value; break;
    case kYoshiMarginLeftRight: p.margin_x = value; break;
    case kYoshiOriginX: p.x_offset = value; break;
    case kYoshiOriginY: p.y_offset = value; break;
    case kYoshiScaleX: p.x_scale = value; break;
    case kYoshiScaleY: p.y_scale = value; break;
    case kYoshiRotation: p.angle = Math_DegToRad2Pi(value); break;
    default: break;
  }
}

void fillCombo(HWND dialog, int id, std::initializer_list<const char*> texts) {
  HWND combo = GetDlgItem(dialog, id);
  int data = 0;
  for (const char* text : texts)
    SendMessageA(combo, CB_SETITEMDATA, WPARAM(SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(text))), ++data);
}

void selectData(HWND dialog, int id, int data) {
  HWND combo = GetDlgItem(dialog, id);
  const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  LRESULT found = -1;
  for (LRESULT i = 0; i < count; ++i)
    if (int(SendMessageA(combo, CB_GETITEMDATA, WPARAM(i), 0)) == data) found = i;
  SendMessageA(combo, CB_SETCURSEL, WPARAM(found), 0);
}

int selectedData(HWND dialog, int id) {
  HWND combo = GetDlgItem(dialog, id);
  const LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  // No selection reads as 0, a value that fillCombo never assigns.
  return index < 0 ? 0 : int(SendMessageA(combo, CB_GETITEMDATA, WPARAM(index), 0));
}

void showSheetInfo(HWND dialog) {
  if (drawingExists()) {
    DlgShow_SheetInfo(dialog, g.record, kYoshiInfo1, kYoshiInfo1 + 1, kYoshiInfo1 + 2, kYoshiInfo1 + 3);
    return;
  }
  // The four info lines are consecutive ids from kYoshiInfo1, and they are blanked when there is
  // no drawing.
  for (int i = 0; i < 4; ++i) SetDlgItemTextA(dialog, kYoshiInfo1 + i, "");
}

// The machine's rules: the back side where the machine prints one, and a
// device without paint or images (kind byte 1) has both switched off.
void applyDeviceRule(HWND dialog) {
  const int mid = g.record->print.machine_id;
  const bool back = VekYoshi_BackSideAllowed(mid, YoshiRec_Byte(g.record, kYoshiRipOutputForm));
  EnableWindow(GetDlgItem(dialog, kYoshiBack), back);
  g.paint_locked = YoshiRec_Byte(g.record, kYoshiDeviceKindByte) == 1;
  if (g.paint_locked) {
    // The paint and image bits are cleared in the record itself, not just in the controls.
    g.record->print.print_items &= uint8_t(~(kYoshiPrintPaint | kYoshiPrintImages));
    // On such a device, Back is enabled whatever the machine rule above decided.
    EnableWindow(GetDlgItem(dialog, kYoshiBack), TRUE);
  }
}

void applyAndShow(HWND dialog) {
  // The record is recomputed before the controls are refreshed, so the dialog shows the applied
  // values.
  VekYoshiPaper_Apply(g.record, drawingExists());
  VekYoshiPaper_Show(dialog, g.record);
}

void changed(HWND dialog) {
  applyAndShow(dialog);
  // The monitor redraw is posted, not sent, and only when the host is open.
  if (VekYousiSetteiWindow* host = VekYousiSetteiWindow::Open()) PostMessageA(host->GetHwnd(), WM_USER_MONREDRAW, 0, 0);
}

// An edit's value taken as it loses the focus: clamped and rounded as the
// table says; a change is applied.
void takeEdit(HWND dialog, int id) {
  const NumberField* f = fieldOf(id);
  if (!f || !g.record) return;
  double shown = 0;
  int modified = 0;
  if (id == kYoshiRotation) {
    // Degrees typed, radians stored: 360 and more wrap round.
    const double typed = DlgEdit_ReadNumber(dialog, id);
    // The modify flag is read before the rewrite and cleared after it, so only typing counts as a
    // change and the redisplay alone never does.
    modified = int(SendMessageA(GetDlgItem(dialog, id), EM_GETMODIFY, 0, 0));
    const double angle = Math_DegToRad2Pi(typed);
    DlgEdit_WriteNumber(dialog, id, f->min, f->max, f->decimals, Math_RadToDeg360(angle), nullptr);
    SendMessageA(GetDlgItem(dialog, id), EM_SETMODIFY, FALSE, 0);
    // An unchanged edit is only redisplayed, with nothing applied and no redraw.
    if (!modified) return;
    g.record->print.angle = angle;
  } else {
    // Normalize clamps and rounds the text, and it returns the value as shown along with whether
    // the user changed it.
    DlgEdit_Normalize(dialog, id, f->min, f->max, f->decimals, nullptr, &shown, &modified);
    if (!modified) return;
    storeValue(g.record->print, id, shown);
  }
  changed(dialog);
}

int nextInRing(int id) {
  const int* rings[2] = {kBindingRing, kPlacementRing};
  const int sizes[2] = {int(std::size(kBindingRing)), int(std::size(kPlacementRing))};
  for (int r = 0; r < 2; ++r)
    for (int i = 0; i < sizes[r]; ++i)
      if (rings[r][i] == id) return rings[r][(i + 1) % sizes[r]];
  return 0;
}

void onEnter(HWND dialog) {
  // Enter does nothing until some edit or placement button has set a target.
  if (!g.current_edit) return;
  HWND current = GetDlgItem(dialog, g.current_edit);
  // After a placement button Enter lands on the ring's first field.
  const int to = GetFocus() == current ? nextInRing(g.current_edit) : g.current_edit;
  if (!to) return;
  SetFocus(GetDlgItem(dialog, to));
}

void init(HWND dialog, VekSheetRecord* record) {
  // Order matters here: the combos are filled before changed() selects their values, and
  // applyDeviceRule runs before changed() so the cleared print bits are applied and shown.
  g = PaperState{};
  g.record = record;
  fillCombo(dialog, kYoshiBindingSide, {"左側", "上側"});
  fillCombo(dialog, kYoshiMethod, {"原点配置", "センタリング"});
  fillCombo(dialog, kYoshiScaleKind, {"自動倍率", "小図面:等倍　大図面:縮小", "等倍"});
  showSheetInfo(dialog);
  // The origin box is shown or hidden once, from the machine's model code, and is not re-evaluated
  // when the sheet changes.
  ShowWindow(GetDlgItem(dialog, kYoshiOriginAlways),
             VekYoshi_ShowsOriginBox(VekDev_ModelCode(record->print.machine_id)) ? SW_SHOW : SW_HIDE);
  applyDeviceRule(dialog);
  changed(dialog);
  VekFrame_SetEnterTarget(dialog);
}

bool onCommand(HWND dialog, int id, int code) {
  VekPrintCondition& p = g.record->print;
  // Every number edit is handled here: gaining focus selects its text and makes it Enter's current
  // field, and losing focus commits it.
  if (fieldOf(id)) {
    if (code == EN_SETFOCUS) {
      DlgEdit_SelectAll(dialog, id);
      g.current_edit = id;
    } else if (code == EN_KILLFOCUS) {
      takeEdit(dialog, id);
    }
    return true;
  }
  if (code == CBN_SELCHANGE) {
    // A combo selection is written straight into the record.
    if (id == kYoshiBindingSide) p.binding_side = uint8_t(selectedData(dialog, id));
    else if (id == kYoshiMethod) p.alignment = uint8_t(selectedData(dialog, id));
    else if (id == kYoshiScaleKind) VekYoshi_SetScaleKind(g.record, selectedData(dialog, id));
    else return false;
    changed(dialog);
    return true;
  }
  if (code != BN_CLICKED) return false;
  const bool checked = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
  switch (id) {
    // Front stores 1 and Back stores 2.
    case kYoshiFront: p.mirror = 1; break;
    case kYoshiBack: p.mirror = 2; break;
    case kYoshiFixedButton:
      p.placement_state = kYoshiFixed;
      g.current_edit = kYoshiOriginX;
      break;
    case kYoshiAutoButton:
      p.placement_state = kYoshiAutomatic;
      // The combos can only be changed while the placement is automatic, so switching to automatic
      // stores what they show.
      p.binding_side = uint8_t(selectedData(dialog, kYoshiBindingSide));
      p.alignment = uint8_t(selectedData(dialog, kYoshiMethod));
      VekYoshi_SetScaleKind(g.record, selectedData(dialog, kYoshiScaleKind));
      g.current_edit = kYoshiBindingMargin;
      break;
    case kYoshiVectors:
    case kYoshiPaint:
    case kYoshiImages: {
      // This maps each button to its bit in print_items.
      const uint8_t bit = id == kYoshiVectors ? kYoshiPrintVectors : id == kYoshiPaint ? kYoshiPrintPaint : kYoshiPrintImages;
      p.print_items = checked ? uint8_t(p.print_items | bit) : uint8_t(p.print_items & ~bit);
      break;
    }
    // The meaning is inverted: a checked box stores no_margin 0.
    case kYoshiOriginAlways: p.no_margin = checked ? 0 : 1; break;
    case kYoshiImageDetails:
      VekYoshiImage_OpenDialog(dialog, g.record);
      // Opening the image dialog changes nothing in the record, so no redraw follows.
      return true;
    default: return false;
  }
  changed(dialog);
  return true;
}

void onMonitorClick(HWND dialog, LPARAM point) {
  if (!drawingExists()) return;
  double x = 0, y = 0;
  // A point that cannot be converted is ignored and leaves the record unchanged.
  if (WndMon_ClientToDraft(point, &x, &y) != 0) return;
  VekPrintCondition& p = g.record->print;
  p.x_offset = x;
  p.y_offset = y;
  // A sheet placed by a scale of the spooler keeps its placement kind.
  if (p.scale_selection != 0) return;
  p.placement_state = kYoshiFixed;
  changed(dialog);
  // Focus goes to rotation so the placement can be turned next.
  SetFocus(GetDlgItem(dialog, kYoshiRotation));
}

}  // namespace

void VekYoshiPaper_Show(HWND dialog, const VekSheetRecord* record) {
  const VekPrintCondition& p = record->print;
  CheckDlgButton(dialog, kYoshiOriginAlways, p.no_margin == 0 ? BST_CHECKED : BST_UNCHECKED);
  // A non-zero scale_selection disables both placement buttons and every field, whatever the
  // placement state is.
  const bool locked = p.scale_selection != 0;
  const bool fixed = p.placement_state == kYoshiFixed;
  const bool automatic = p.placement_state == kYoshiAutomatic;
  EnableWindow(GetDlgItem(dialog, kYoshiFixedButton), !locked);
  EnableWindow(GetDlgItem(dialog, kYoshiAutoButton), !locked);
  // The placement fields are enabled only when the state is fixed, the binding group only when it
  // is automatic, and neither group for any other state.
  for (int id : kPlacementRing) EnableWindow(GetDlgItem(dialog, id), !locked && fixed);
  for (int id : {kYoshiBindingMargin, kYoshiBindingSide, kYoshiMarginTopBottom, kYoshiMarginLeftRight, kYoshiMethod,
                 kYoshiScaleKind})
    EnableWindow(GetDlgItem(dialog, id), !locked && automatic);
  CheckDlgButton(dialog, kYoshiFixedButton, fixed ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kYoshiAutoButton, automatic ? BST_CHECKED : BST_UNCHECKED);
  // Any mirror value other than 2, including 0, shows as Front.
  CheckDlgButton(dialog, kYoshiFront, p.mirror != 2 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kYoshiBack, p.mirror == 2 ? BST_CHECKED : BST_UNCHECKED);
  for (const NumberField& f : kFields)
    DlgEdit_WriteNumber(dialog, f.id, f.min, f.max, f.decimals, valueOf(p, f.id), nullptr);
  selectData(dialog, kYoshiBindingSide, p.binding_side);
  selectData(dialog, kYoshiMethod, p.alignment);
  selectData(dialog, kYoshiScaleKind, VekYoshi_ScaleKind(record));
  CheckDlgButton(dialog, kYoshiVectors, (p.print_items & kYoshiPrintVectors) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kYoshiPaint, (p.print_items & kYoshiPrintPaint) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kYoshiImages, (p.print_items & kYoshiPrintImages) ? BST_CHECKED : BST_UNCHECKED);
  const bool paint_locked = YoshiRec_Byte(record, kYoshiDeviceKindByte) == 1;
  EnableWindow(GetDlgItem(dialog, kYoshiPaint), !paint_locked);
  EnableWindow(GetDlgItem(dialog, kYoshiImages), !paint_locked);
  // Image details needs both a drawing and the image bit.
  EnableWindow(GetDlgItem(dialog, kYoshiImageDetails), drawingExists() && (p.print_items & kYoshiPrintImages));
}

INT_PTR VekYoshiPaper_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      init(dialog, reinterpret_cast<VekSheetRecord*>(lp));
      return TRUE;
    case WM_COMMAND:
      // Commands are ignored until a record has been set.
      return g.record && onCommand(dialog, LOWORD(wp), HIWORD(wp)) ? TRUE : FALSE;
    case WM_CHAR:
      // A wParam of 13 is the carriage return that Enter sends.
      if (wp == 13) onEnter(dialog);
      return TRUE;
    case WM_MON_CLICK:
      if (g.record) onMonitorClick(dialog, lp);
      return TRUE;
    case WM_USER_SHEETSEL:
      // The record is replaced only when wParam is 1 and lParam is non-null; otherwise the current
      // record is re-shown.
      if (wp == 1 && lp) g.record = reinterpret_cast<VekSheetRecord*>(lp);
      showSheetInfo(dialog);
      applyDeviceRule(dialog);
      applyAndShow(dialog);
      return TRUE;
    case WM_USER_IMGDLGEND:
      // The image dialog's handle arrives in wParam and is destroyed only if it is still a window,
      // after which Enter is routed back to this dialog.
      if (HWND image = HWND(wp); image && IsWindow(image)) DestroyWindow(image);
      VekFrame_SetEnterTarget(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}
