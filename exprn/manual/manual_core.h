// What the four manual dialogs share on their side: their own copy of the
// sheet record, the monitor drawing with its echo, the points entered in
// sheet and device coordinates, and the three ways a point comes in (typed,
// picked on the monitor, read from the device's digitiser).
//
// A dialog works on its own copy of the record: the defaults it writes for
// a sheet without a drawing and the manual kind byte reach the device inside
// the session's print sheet and never the tool's list, so a later rewrite of
// the frame file cannot carry them to the spooler.
#pragma once

#include <cstdint>

#include "maker/drawdb/dbcb.h"
#include "platform/user/user_types.h"
#include "toolframe/printsheet/sheet_record.h"

struct ManualPoint {
  double sheet_x, sheet_y;
  double device_x, device_y;
};

// Bits of the entered coordinates.
enum : unsigned {
  kManualStartX = 1u << 0,
  kManualStartY = 1u << 1,
  kManualEndX = 1u << 4,
  kManualEndY = 1u << 5,
  kManualTextSet = 1u << 8,
  kManualBothPoints = kManualStartX | kManualStartY | kManualEndX | kManualEndY,
};

struct ManualCore {
  VekSheetRecord record{};  // the dialog's own copy
  HWND dialog = 0;
  bool drawing = false;     // the monitor drawing is open
  bool lost = false;        // it was, in a manager that has ended since
  int32_t manager = 0;      // the manager it was opened in (0 not known)
  char draft[260] = {};
  DBCB monitor{};
  DBCB drawn{};             // the copy drawn elements go through
  bool echo_ready = false;
  int16_t echo_word = 0;    // the monitor drawing's current coordinate system
  ManualPoint points[2]{};
  unsigned bits = 0;
  int focus_id = 0;
  bool device = false;      // a coordinate reading may be started
  bool reading = false;
};

enum ManualOpenFlags : unsigned {
  kManualNoDrawingDefaults = 1,  // line and text: a sheet without a drawing is drawn on as it is
  kManualOpenByPath = 2,         // the monitor drawing opened by the draft's path, else "***"
  kManualMirrorMonitor = 4,      // the monitor shows a back-side sheet mirrored
  kManualAttachMonitor = 8,      // the dialog takes the monitor's clicks itself
  kManualEcho = 16,              // the dialog shows echoes
};

// Copies the record, writes the kind byte and opens the monitor drawing.
// False when the dialog cannot go on (the monitor draft or drawing failed);
// the context holds nothing open then.
bool ManualCore_Open(HWND dialog, ManualCore* c, const VekSheetRecord* record, int kind_byte, unsigned flags);
// The device test of the opening: a coordinate reading begun and ended;
// "装置がオンラインされていません" when the device did not answer (an error
// box when `error_box`, else an information box). The device counts as
// available afterwards whatever the test gave.
void ManualCore_DeviceTest(HWND dialog, ManualCore* c, bool error_box);
// A request on the monitor drawing failed. When the manager it was opened
// in has ended, the drawing went with it: the error box says so, once, and
// the dialog goes on as for a sheet without a monitor drawing (the device
// still draws; nothing more is asked of the manager that is gone). True
// then.
bool ManualCore_MonitorFailed(ManualCore* c);
// The box of a monitor drawing that cannot be opened, "異常オープン", with
// the manager's end below it when the manager of pid `manager` has ended.
void Manual_OpenFailedBox(HWND dialog, int32_t manager);
// The ending: the monitor drawing closed and unloaded, a running reading
// ended, the draft removed.
void ManualCore_Close(HWND dialog, ManualCore* c);
// The end message to the panel, which destroys the dialog.
void ManualCore_PostEnd(HWND dialog, int template_id);

// "%lf" of a field's text: a leading number is taken. 1 with the value; 0
// for an empty field, -1 for a text that gives no finite number.
int ManualCore_ParseNumber(const char* text, double* value);

// A typed coordinate (EN_KILLFOCUS of its field): the field's number into
// the point's axis (0 x, 1 y) and its bit; the device point follows the
// whole sheet point. An empty or unreadable field keeps the value. Ends a
// running reading.
void ManualCore_TypedCoordinate(HWND dialog, ManualCore* c, int id, int point, int axis);
// EN_SETFOCUS of a coordinate field: remembered, its text selected, a
// reading started when the device is available (`only_when_idle`: not
// while one runs).
void ManualCore_CoordinateFocus(HWND dialog, ManualCore* c, int id, bool only_when_idle);

void ManualCore_SetSheetPoint(ManualCore* c, int point, double x, double y);
void ManualCore_SetDevicePoint(ManualCore* c, int point, double x, double y);
// The sheet point of a monitor click: the clicked point with the free
// pointer, else snapped to the nearer end of the element under the aperture.
bool ManualCore_PickPoint(ManualCore* c, LPARAM click, double* x, double* y);
// A device status message: for state 7 the next point is asked for; 1 with
// the read device point when the message carries one.
int ManualCore_StatusPoint(HWND dialog, LPARAM message, double* x, double* y);

// EN_SETFOCUS and EN_KILLFOCUS of the four coordinate fields (start x,
// start y, end x, end y): 1 when a field was left (show the points again),
// 0 for other notifications, -1 for another control.
int ManualCore_CoordinateCommand(HWND dialog, ManualCore* c, const int ids[4], int id, int code,
                                 bool only_when_idle);
// The control the operator is on: the id of the dialog's control holding
// the keyboard focus, or, while the focus is outside the dialog (on the
// frame with the monitor, or nowhere), the field the dialog remembered.
int Manual_FocusedControl(HWND dialog, int remembered);
// Where a picked or read point goes: 0 start, 1 end by the focused field,
// -1 (not used) with the focus elsewhere.
int ManualCore_FocusedPoint(HWND dialog, const ManualCore* c, const int ids[4]);
// The focus after a point: from the start to the end's first field, from
// the end to 開始 (remembered as 1).
void ManualCore_FocusAfterPoint(HWND dialog, ManualCore* c, int point, const int ids[4]);
// The Enter key along the dialog's order; from the last input to 開始.
void ManualCore_FocusNext(HWND dialog, ManualCore* c, int next);

// The item data of a list's selected entry; `keep` when none is selected.
int ManualCore_SelectedData(HWND dialog, int id, int keep);

// The entered sheet coordinates with "%.4lf" into the four fields (start x,
// start y, end x, end y); fields of unset coordinates empty.
void ManualCore_ShowPoints(HWND dialog, const ManualCore* c, const int ids[4]);

// Echo: the old one deleted, then a new one when given. The monitor is
// redrawn once for both.
void ManualCore_EchoClear(ManualCore* c, int32_t* echo, bool redraw);
void ManualCore_EchoLine(ManualCore* c, int32_t* echo, int type, const double pitches[3], double x1, double y1,
                         double x2, double y2);
void ManualCore_EchoMark(ManualCore* c, int32_t* echo, int kind, double size, double x, double y);
void ManualCore_EchoText(ManualCore* c, int32_t* echo, int font, double height, double x1, double y1, double x2,
                         double y2, double angle, const char* text);

// The attribute numbers the monitor drawing gives (0 without a drawing).
int16_t ManualCore_LineAttribute(DBCB* dbcb, int16_t value, int type, const double pitches[3]);
int16_t ManualCore_TextAttribute(DBCB* dbcb, int16_t value, int font, double height);

// Writes the placement of a sheet without a drawing (identity) into the
// record and its committed copy.
void ManualCore_NoDrawingDefaults(VekSheetRecord* record);
