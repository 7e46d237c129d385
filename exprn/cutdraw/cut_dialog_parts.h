// What the cut and pick dialogs do alike: their start, the beep of a region that took
// nothing, the far distance of the inside tests, and the polygon's pending
// vertices with their rubber band.
#pragma once

#include <memory>
#include <string>

#include "platform/user/user_types.h"
#include "toolframe/dbcal.h"
#include "tools/cut/cut_work_store.h"

class CutResultNames;
struct VekSheetRecord;

// Beep(300, 100): nothing taken, or a table full.
void CutDlg_Beep();
void CutDlg_EnableItem(HWND dialog, int id, bool enable);

// 3 x max(50000, the larger side of the drawing's header rectangle A).
double CutDlg_FarDistance(DBCB* monitor);

// Appends a vertex and shows it in the polygon rubber band; with the table
// full it beeps and changes nothing (false).
bool CutDlg_AddVertex(CutWorkStore* store, double x, double y);
// Takes the newest vertex back from the table and the rubber band; the
// band is hidden when none is left.
void CutDlg_DropVertex(CutWorkStore* store);

// The bounding box (x1, y1, x2, y2) of vertices 1..n, from 99999.99999
// and -99999.99999.
void CutDlg_VertexBox(const CutWorkStore& store, int n, double box[4]);

// The manager serving as a cut or pick dialog opened its monitor drawing:
// a result that fails later tells the operator when that manager ended.
void CutDlg_NoteManager();

// Opens the result drawing of `path` for the paste buffer: it is made under
// a name beside it (CutDlg_AsideName), so an earlier result stays whole
// until the new one is. 0 when open (DB_OPEN's answer otherwise).
int CutDlg_OpenResult(DBCB* result, const char* path);
std::string CutDlg_AsideName(const char* path);
// Closes the result drawing the paste buffer was written to and puts it in
// the place of `path`; 1 when it was written whole (ok), closed and moved,
// else 0 after the log line ("what [path]") and the box (naming a manager
// that ended), the aside file removed and an earlier result at `path` left
// as it was: a half-written result, or one written after the manager that
// held the monitor drawing ended, is never printed.
int CutDlg_CloseResult(DBCB* result, bool ok, const char* what, const char* path);
// The box of a result that cannot be made or written, and the box of an
// end with nothing marked; each names a manager that ended.
void CutDlg_ResultFailedBox();
// Whether the manager the dialog began with no longer serves (one look on
// the pipe, which may wait seconds: ask once, on a failure).
bool CutDlg_ManagerLost();
void CutDlg_NothingChosenBox(HWND dialog);

// The start of both dialogs (WM_INITDIALOG) in pieces: "no memory" and the
// panel asked to end the dialog; the result names of the record's drawing;
// "abnormal open" and the dialog closed.
void CutDlg_EndForMemory(HWND dialog, int template_id);
std::unique_ptr<CutResultNames> CutDlg_NamesOf(const VekSheetRecord* record);
void CutDlg_OpenFailed(HWND dialog, void (*close_dialog)(HWND));

// The whole start (lp the sheet record) once the dialog's state is made or
// found: without a state the panel is asked to end the dialog; else the
// record and its result names are kept and the drawing opened, the dialog
// closed when it cannot be.
template <class State>
void CutDlg_Begin(HWND dialog, State* s, int template_id, LPARAM lp, bool (*open_drawing)(HWND, State*),
                  void (*close_dialog)(HWND)) {
  if (!s) return CutDlg_EndForMemory(dialog, template_id);
  s->record = reinterpret_cast<VekSheetRecord*>(lp);
  s->names = CutDlg_NamesOf(s->record);
  if (!open_drawing(dialog, s)) CutDlg_OpenFailed(dialog, close_dialog);
}
