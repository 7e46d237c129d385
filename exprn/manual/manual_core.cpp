/*
 * Holds the state a manual drawing dialog shares in ManualCore and the steps that act on it. Open
 * copies the sheet record, makes a draft, loads it into the monitor and opens it through the
 * drawing manager; Close undoes each step, and MonitorFailed turns drawing off while keeping lost
 * so that Close still unloads. The start and end points are kept in both sheet and device
 * coordinates, and bits records which coordinates have been given, with bit point*4+axis. The echo
 * functions keep one preview element on the monitor's echo layer, whose record number lives in the
 * caller's int32_t, with -1 meaning none.
 */
#include "exprn/manual/manual_core.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "exprn/app/exprn_app.h"
#include "exprn/app/info_file.h"
#include "exprn/app/panel.h"
#include "tools/controls/dlg_helpers.h"
#include "exprn/manual/manual_element.h"
#include "exprn/manual/manual_session.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tools/devlink/devlink.h"
#include "tools/dbops/manager_watch.h"
#include "tools/devlink/status_ring.h"
#include "tools/frame/frame_host.h"
#include "tools/monitor/wnd_mon.h"
#include "toolframe/dbcal.h"
#include "toolframe/dos_files.h"
#include "toolframe/drafts/drafts.h"
#include "toolframe/msg_box.h"
#include "toolframe/pdbdb.h"

namespace {

// Room for 80 characters of field text plus the terminator.
constexpr int kFieldText = 81;

// Writes the value's bytes at a raw byte offset of the record; memcpy needs no alignment, so odd
// offsets such as 1183 work.
template <typename T>
void PutAt(VekSheetRecord* r, size_t offset, T value) {
  std::memcpy(reinterpret_cast<uint8_t*>(r) + offset, &value, sizeof value);
}

}  // namespace

// Without a drawing, fills fixed offsets of the record with ones, zeros and unit scales, and sets
// both print transforms to the identity (no offset, no angle, scales 1).
void ManualCore_NoDrawingDefaults(VekSheetRecord* r) {
  for (size_t at : {1718, 1183, 1760, 1225}) PutAt<int16_t>(r, at, 1);
  for (size_t at : {1720, 1728, 1736, 1185, 1193, 1201}) PutAt<double>(r, at, 0.0);
  for (size_t at : {1744, 1752, 1209, 1217}) PutAt<double>(r, at, 1.0);
  for (size_t at : {1762, 1375, 1895, 1896, 1897}) PutAt<uint8_t>(r, at, 1);
  PutAt<int32_t>(r, 1891, 0);
  Mtx m;
  Mtx_Compose(&m, 0, 0, 0, 1, 1);
  std::memcpy(r->print.transform, &m, sizeof m);
  std::memcpy(r->print.committed_transform, &m, sizeof m);
}

// The box text gets the manager-ended line appended when the manager holding the drawing is gone.
void Manual_OpenFailedBox(HWND dialog, int32_t manager) {
  VekExPrn_SetFailed();
  std::string text = "異常オープン";
  if (DbManager_Lost(manager)) text += kDbManagerEndedLine;
  Msg_PrintError(dialog, text.c_str());
}

// Acts only while drawing and only once the manager is lost; clearing echo_ready stops further
// echoes, and lost makes Close unload the draft even though no drawing is open. The box shows the
// ended line starting past its first character.
bool ManualCore_MonitorFailed(ManualCore* c) {
  if (!c->drawing || !DbManager_Lost(c->manager)) return false;
  c->drawing = false;
  c->echo_ready = false;
  c->lost = true;
  Msg_PrintError(c->dialog, kDbManagerEndedLine + 1);
  return true;
}

// Returns false when the draft cannot be made or the monitor cannot be opened; on success the kind
// byte is stored in the print record and the points and bits start empty.
bool ManualCore_Open(HWND dialog, ManualCore* c, const VekSheetRecord* record, int kind_byte, unsigned flags) {
  c->record = *record;
  c->dialog = dialog;
  c->drawing = false;
  c->lost = false;
  c->echo_ready = false;
  // Only with the flag and no drawing on disk: no draft or monitor is opened and drawing stays
  // false.
  if ((flags & kManualNoDrawingDefaults) && !SheetList_DrawingExists(&c->record)) {
    ManualCore_NoDrawingDefaults(&c->record);
  } else {
    if (!VekDb_ZumenDraft(c->record.drawing_path, &c->record.print, c->draft)) {
      c->draft[0] = 0;
      return false;
    }
    // The monitor mirrors only when the caller asks for it and the print record's mirror value is
    // 2.
    const int mirror = (flags & kManualMirrorMonitor) && c->record.print.mirror == 2 ? 1 : 0;
    // The manager the monitor loads the draft into: one that ends during
    // the load leaves the drawing to open unknown to the next.
    const int32_t began = DbManager_Pid();
    WndMon_LoadDraft(c->draft, c->record.print.machine_id, mirror);
    WndMon_SetTitle(c->record.sheet_name);
    if (flags & kManualAttachMonitor) VekFrame_AttachMonitorDialog(dialog);
    // A began of 0 means no manager was known before the load, so it is asked again afterwards.
    c->manager = began ? began : DbManager_Pid();
    if (DB_OPEN(&c->monitor, (flags & kManualOpenByPath) ? c->draft : "***") != 0) {
      // The dialog ends at once: without a box the operator would see it
      // vanish and not know why.
      Manual_OpenFailedBox(dialog, c->manager);
      WndMon_UnloadDraft();
      VekDos_RemoveFile(c->draft);
      c->draft[0] = 0;
      return false;
    }
    c->drawing = true;
    c->manager = DbManager_Pid();  // the one that holds the drawing now
    if (flags & kManualEcho) {
      // Echoes can be written only after this head word is known; without kManualEcho, echo_ready
      // stays false.
      c->echo_word = static_cast<int16_t>(DB_GET_HEADWORD512(&c->monitor));
      c->echo_ready = true;
    }
  }
  reinterpret_cast<uint8_t*>(&c->record.print)[kManualKindAt] = static_cast<uint8_t>(kind_byte);
  // Close closes this copy of the monitor's control block, not the monitor itself.
  c->drawn = c->monitor;
  c->bits = 0;
  std::memset(c->points, 0, sizeof c->points);
  return true;
}

// Checks that the device is online by starting a coordinate read and ending it at once; device is
// set to true even when the start fails.
void ManualCore_DeviceTest(HWND dialog, ManualCore* c, bool error_box) {
  c->reading = false;
  Dev_to_MainWatchAttach(dialog);
  if (DevOrder_CoordReadBegin(dialog, &c->record) != 0) {
    if (error_box) Msg_PrintError(dialog, "装置がオンラインされていません");
    else Msg_PrintInfo(dialog, "装置がオンラインされていません");
  }
  DevOrder_CoordReadEnd(dialog);
  c->device = true;
}

// Each step clears its own flag or name, so a second call does nothing.
void ManualCore_Close(HWND dialog, ManualCore* c) {
  if (c->drawing) DB_CLOSE(&c->drawn);
  if (c->drawing || c->lost) WndMon_UnloadDraft();
  c->drawing = c->lost = false;
  if (c->reading) DevOrder_CoordReadEnd(dialog);
  c->reading = false;
  if (c->draft[0]) VekDos_RemoveFile(c->draft);
  c->draft[0] = 0;
}

// The panel gets the template id as wParam and the dialog as lParam.
void ManualCore_PostEnd(HWND dialog, int template_id) {
  PostMessageA(VekExPrn_PanelWindow(), VekExPrnPanelMsg, static_cast<WPARAM>(template_id),
               static_cast<LPARAM>(dialog));
}

// Returns 0 for empty text, -1 when no number is read or the number is nan or inf, and 1 after
// storing it; "1.5x" gives 1 and 1.5, because sscanf stops at the x.
int ManualCore_ParseNumber(const char* text, double* value) {
  if (!text[0]) return 0;
  double v;
  if (std::sscanf(text, "%lf", &v) != 1 || !std::isfinite(v)) return -1;
  *value = v;
  return 1;
}

namespace {

// Keeps a point in both systems: the given one as it stands, the other
// through the print transform or its inverse.
void StorePoint(ManualCore* c, int point, double x, double y, bool from_device) {
  ManualPoint& p = c->points[point];
  p.sheet_x = p.device_x = x;
  p.sheet_y = p.device_y = y;
  if (from_device) Manual_DeviceToSheet(&c->record, &p.sheet_x, &p.sheet_y);
  else Manual_SheetToDevice(&c->record, &p.device_x, &p.device_y);
  // Point 0 sets both start bits and any other point sets both end bits.
  c->bits |= point == 0 ? (kManualStartX | kManualStartY) : (kManualEndX | kManualEndY);
}

}  // namespace

void ManualCore_SetSheetPoint(ManualCore* c, int point, double x, double y) { StorePoint(c, point, x, y, false); }
void ManualCore_SetDevicePoint(ManualCore* c, int point, double x, double y) { StorePoint(c, point, x, y, true); }

// Example: a kept x of 1.23456 shows as "1.2346"; while the field still reads "1.2346", x stays
// 1.23456. Empty or unreadable text leaves the value unchanged.
void ManualCore_TypedCoordinate(HWND dialog, ManualCore* c, int id, int point, int axis) {
  char text[kFieldText] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  ManualPoint& p = c->points[point];
  double value = axis == 0 ? p.sheet_x : p.sheet_y;
  // A field left as it shows the kept value keeps it exactly: a point read
  // from the device or picked is not rounded to the four decimals shown.
  char shown[32];
  std::snprintf(shown, sizeof shown, "%.4lf", value);
  // The value counts as kept only if this coordinate was already given; an untouched field showing
  // text that parses still counts as new input.
  const bool kept = (c->bits & (1u << (point * 4 + axis))) && std::strcmp(text, shown) == 0;
  if (!kept && ManualCore_ParseNumber(text, &value) == 1) {
    (axis == 0 ? p.sheet_x : p.sheet_y) = value;
    c->bits |= 1u << (point * 4 + axis);
    // A coordinate not yet entered counts as 0.
    p.device_x = c->bits & (1u << (point * 4)) ? p.sheet_x : 0;
    p.device_y = c->bits & (1u << (point * 4 + 1)) ? p.sheet_y : 0;
    // The device point is worked out again from both sheet coordinates each time either one is
    // typed.
    Manual_SheetToDevice(&c->record, &p.device_x, &p.device_y);
  }
  c->reading = false;
  if (c->device) DevOrder_CoordReadEnd(dialog);
}

// Remembers the field and selects its text; a failing read start clears reading and device, so
// later fields do not try the device again.
void ManualCore_CoordinateFocus(HWND dialog, ManualCore* c, int id, bool only_when_idle) {
  c->focus_id = id;
  Dlg_SelectAllText(dialog, id);
  if (only_when_idle && c->reading) return;
  c->reading = true;
  // A reading already in progress is kept when the caller asks for only_when_idle.
  if (c->device && DevOrder_CoordReadBegin(dialog, &c->record) != 0) c->reading = c->device = false;
}

// Returns false when the monitor gives no point; otherwise the point snaps to an element end
// within the aperture while drawing, unless the pointer kind is 1.
bool ManualCore_PickPoint(ManualCore* c, LPARAM click, double* x, double* y) {
  double aperture = 0;
  if (WndMon_PickPoint(click, x, y, &aperture) != 0) return false;
  if (WndMon_GetPointerKind() != 1 && c->drawing) VekDb_PickSnapEnd(&c->monitor, *x, *y, aperture, x, y, nullptr);
  return true;
}

// Any message in the read state asks for the next one; only the coordinate code yields a point and
// returns 1.
int ManualCore_StatusPoint(HWND dialog, LPARAM message, double* x, double* y) {
  const DevStatusMsg* m = DevStatus_FromLParam(message);
  if (!m || m->state != kDevStateRead) return 0;
  int got = 0;
  if (m->code == kDevCodeCoordinate) {
    // The message lies in a shared ring: its doubles are copied out.
    std::memcpy(x, reinterpret_cast<const uint8_t*>(m) + 17, sizeof *x);
    std::memcpy(y, reinterpret_cast<const uint8_t*>(m) + 25, sizeof *y);
    got = 1;
  }
  DevOrder_CoordReadNext(dialog);
  return got;
}

// ids are start x, start y, end x and end y, so i/2 is the point and i%2 the axis. Returns -1 when
// id is none of them, 0 for other notifications, and 1 once a coordinate is taken on losing focus.
int ManualCore_CoordinateCommand(HWND dialog, ManualCore* c, const int ids[4], int id, int code,
                                 bool only_when_idle) {
  for (int i = 0; i < 4; ++i) {
    if (ids[i] == 0 || ids[i] != id) continue;  // 0: a point the dialog has not
    if (code == EN_SETFOCUS) ManualCore_CoordinateFocus(dialog, c, id, only_when_idle);
    if (code != EN_KILLFOCUS) return 0;
    ManualCore_TypedCoordinate(dialog, c, id, i / 2, i % 2);
    return 1;
  }
  return -1;
}

int Manual_FocusedControl(HWND dialog, int remembered) {
  // The remembered field follows only the controls that report their focus;
  // a point read while the operator is on another control of the dialog
  // would otherwise land in the field left last.
  HWND focus = GetFocus();
  while (focus && dialog && GetParent(focus) != dialog) focus = GetParent(focus);
  // The loop climbs to the dialog's direct child, so a focused part of a compound control reports
  // that control's id; with no focus the remembered id is used.
  return focus ? GetDlgCtrlID(focus) : remembered;
}

int ManualCore_FocusedPoint(HWND dialog, const ManualCore* c, const int ids[4]) {
  const int focus = Manual_FocusedControl(dialog, c->focus_id);
  for (int i = 0; i < 4; ++i)
    if (ids[i] != 0 && focus == ids[i]) return i / 2;
  return -1;
}

void ManualCore_FocusNext(HWND dialog, ManualCore* c, int next) {
  SetFocus(GetDlgItem(dialog, next));
  c->focus_id = next;
}

// After the start point, focus goes to the end point's x field; after the end point, it goes to
// OK.
void ManualCore_FocusAfterPoint(HWND dialog, ManualCore* c, int point, const int ids[4]) {
  ManualCore_FocusNext(dialog, c, point == 0 ? ids[2] : IDOK);
}

int ManualCore_SelectedData(HWND dialog, int id, int keep) {
  auto at = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
  // With no selection CB_GETCURSEL returns a negative value, and keep is returned.
  return at < 0 ? keep : static_cast<int>(Dlg_ComboItemData(dialog, id, static_cast<int>(at)));
}

// Fields for coordinates not yet given are shown empty.
void ManualCore_ShowPoints(HWND dialog, const ManualCore* c, const int ids[4]) {
  for (int i = 0; i < 4; ++i) {
    const int point = i / 2, axis = i % 2;
    char text[32] = "";
    if (c->bits & (1u << (point * 4 + axis)))
      std::snprintf(text, sizeof text, "%.4lf", axis == 0 ? c->points[point].sheet_x : c->points[point].sheet_y);
    SetDlgItemTextA(dialog, ids[i], text);
  }
}

int16_t ManualCore_LineAttribute(DBCB* dbcb, int16_t value, int type, const double pitches[3]) {
  int32_t params[6] = {};
  // The three doubles fill the six int32 parameters byte for byte; null pitches leave them all
  // zero.
  if (pitches) std::memcpy(params, pitches, sizeof params);
  return DB_PUT_ATT_LINE(dbcb, value, static_cast<int16_t>(type), params);
}

int16_t ManualCore_TextAttribute(DBCB* dbcb, int16_t value, int font, double height) {
  int32_t halves[2];
  // The height travels as its two 32-bit halves.
  std::memcpy(halves, &height, sizeof halves);
  return DB_PUT_ATT_TEXT(dbcb, value, static_cast<int16_t>(font), halves[0], halves[1]);
}

// Deletes only a real echo while drawing, and a failing delete is treated as a possible lost
// manager; the handle always ends as -1.
void ManualCore_EchoClear(ManualCore* c, int32_t* echo, bool redraw) {
  if (*echo > 0 && c->drawing) {
    if (DB_DELETE(&c->monitor, *echo) != 0) ManualCore_MonitorFailed(c);
    if (redraw) WndMon_Redraw();
  }
  *echo = -1;
}

namespace {

// An echo's renewal is five or six requests to the manager; each one alone
// connects afresh, and on a busy machine every connection waits for the
// manager to take it up. One connection is held for the renewal instead.
// The monitor redraws after the connection is given back. Without a
// session each request connects on its own.
class EchoConnection {
 public:
  // Holds a session only when drawing and the session begins; otherwise the destructor has nothing
  // to end and each request connects on its own.
  explicit EchoConnection(ManualCore* c)
      : dbcb_(c->drawing && DB_SESSION_BEGIN(&c->monitor) == 0 ? &c->monitor : nullptr) {}
  ~EchoConnection() {
    if (dbcb_) DB_SESSION_END(dbcb_);
  }
  EchoConnection(const EchoConnection&) = delete;
  EchoConnection& operator=(const EchoConnection&) = delete;

 private:
  DBCB* dbcb_;
};

// The head of an echo on the echo layer; the old echo is deleted first and
// the monitor redrawn once, after the new one.
ManualElement EchoHead(ManualCore* c, int32_t* echo, int16_t kind, double x1, double y1, double x2, double y2) {
  // The old echo is cleared without a redraw; the caller redraws once after the new echo is
  // written.
  ManualCore_EchoClear(c, echo, false);
  ManualElement e{};
  e.kind = kind;
  e.layer = kManualEchoLayer;
  e.word = c->echo_word;
  e.v[0] = x1;
  e.v[1] = y1;
  e.v[2] = x2;
  e.v[3] = y2;
  return e;
}

// On success the handle takes the new element's record number; on failure it stays -1 from the
// clear, and the monitor is checked for a lost manager.
void AppendEcho(ManualCore* c, int32_t* echo, const ManualElement& e, const char* text) {
  if (DB_APPEND(&c->monitor) == 0 && DB_WRITE_DATA(&c->monitor, &e, ManualElement_Size(e.kind)) == 0) {
    if (e.kind == kManualText && e.text_length > 0) DB_WRITE_DATA(&c->monitor, text, e.text_length);
    int32_t number = -1;
    DB_EOF(&c->monitor, &number);
    *echo = number;
    DB_NEXT(&c->monitor);
  } else {
    ManualCore_MonitorFailed(c);
  }
}

}  // namespace

void ManualCore_EchoLine(ManualCore* c, int32_t* echo, int type, const double pitches[3], double x1, double y1,
                         double x2, double y2) {
  {
    EchoConnection connection(c);
    ManualElement e = EchoHead(c, echo, kManualLine, x1, y1, x2, y2);
    // Without echo readiness the old echo is only cleared and nothing new is written.
    if (!c->echo_ready) return;
    e.attribute = ManualCore_LineAttribute(&c->monitor, -1, type, pitches);
    AppendEcho(c, echo, e, nullptr);
  }
  WndMon_Redraw();
}

void ManualCore_EchoMark(ManualCore* c, int32_t* echo, int kind, double size, double x, double y) {
  {
    EchoConnection connection(c);
    ManualElement e = EchoHead(c, echo, kManualMark, x, y, 0, 0);
    if (!c->echo_ready) return;
    int32_t halves[2];
    // The size is passed as two 32-bit halves, in the same way as the text height.
    std::memcpy(halves, &size, sizeof halves);
    e.attribute = DB_PUT_ATT_MARK(&c->monitor, -1, static_cast<int16_t>(kind), halves[0], halves[1]);
    AppendEcho(c, echo, e, nullptr);
  }
  WndMon_Redraw();
}

void ManualCore_EchoText(ManualCore* c, int32_t* echo, int font, double height, double x1, double y1, double x2,
                         double y2, double angle, const char* text) {
  {
    EchoConnection connection(c);
    ManualElement e = EchoHead(c, echo, kManualText, x1, y1, x2, y2);
    if (!c->echo_ready) return;
    e.attribute = ManualCore_TextAttribute(&c->monitor, -1, font, height);
    e.angle = angle;
    // At most 80 characters of text are written after the element.
    e.text_length = static_cast<int16_t>(strnlen(text, 80));
    AppendEcho(c, echo, e, text);
  }
  WndMon_Redraw();
}
