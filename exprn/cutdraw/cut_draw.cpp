/*
 * Runs the cut-drawing dialog. Each click on the monitor view feeds the rectangle, circle or
 * polygon being built, and each finished shape becomes a group of region records in the work
 * store. The elements found inside a shape are marked as that group's elements, and its outlines
 * are drawn into the monitor drawing. The single state lives in g_cut from WM_INITDIALOG until
 * Close deletes the outlines, closes the monitor drawing and posts to the panel. ｶｯﾄ終了 has
 * file_pastebuf_open clip every marked element into the result drawing, then opens the pen dialog
 * with the same sheet record before closing.
 */
#include "exprn/cutdraw/cut_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "exprn/app/exprn_app.h"
#include "exprn/app/panel.h"
#include "exprn/cutdraw/cut_dialog_parts.h"
#include "exprn/cutdraw/cut_outline.h"
#include "exprn/cutdraw/cut_pen_dialog.h"
#include "exprn/cutdraw/cut_result_head.h"
#include "exprn/cutdraw/cutdraw_ids.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/system.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "toolframe/dlg_template_box.h"
#include "toolframe/drafts/drafts.h"
#include "toolframe/msg_box.h"
#include "toolframe/pdbdb.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/cut/cut_clip.h"
#include "tools/cut/cut_crossings.h"
#include "tools/cut/cut_select.h"
#include "tools/cut/cut_work_store.h"
#include "tools/dbops/head_fields.h"
#include "tools/dbops/leader_points.h"
#include "tools/dbops/result_names.h"
#include "tools/monitor/wnd_mon.h"

namespace {

// The shapes and the buttons of カット描画.
void AddCutItems(user::DialogTemplateBuilder& b) {
  constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;
  constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
  // WS_GROUP on the first radio starts the group in which the three auto radios exclude each
  // other, and WS_GROUP on Back Skip ends it.
  b.AddItem(kDlgAtomButton, "図形指定", -1, BS_GROUPBOX, 4, 2, 66, 62)
      .AddItem(kDlgAtomButton, "矩形", kCutRect, kRadio | WS_GROUP, 10, 14, 54, 10)
      .AddItem(kDlgAtomButton, "円形", kCutCircle, kRadio, 10, 28, 54, 10)
      .AddItem(kDlgAtomButton, "多角形", kCutPolygon, kRadio, 10, 42, 54, 10)
      .AddItem(kDlgAtomButton, "Back Skip", kCutBackSkip, kButton | WS_GROUP, 76, 4, 70, 13)
      .AddItem(kDlgAtomButton, "確定", kCutConfirm, kButton, 76, 19, 70, 13)
      .AddItem(kDlgAtomButton, "ｶｯﾄ終了", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 76, 34, 70, 13)
      .AddItem(kDlgAtomButton, "閉じる", IDCANCEL, kButton, 76, 50, 70, 13);
}

// kRect..kPolygon equal the radio id minus kCutRect in CutDraw, so those ids must stay consecutive
// and in this order.
enum Shape : int16_t { kNone = -1, kRect = 0, kCircle = 1, kPolygon = 2 };

struct CutDrawState {
  VekSheetRecord* record = nullptr;
  // The draft file made for this sheet and loaded into the monitor view.
  char draft[MAX_PATH] = {};
  DBCB monitor{};
  bool monitor_open = false;
  // Passed to file_pastebuf_open; Open sets it to 0 and nothing here changes it.
  int16_t copy_mode = 0;
  int16_t shape = kNone;
  // The reference point handed to file_pastebuf_open, taken from the first region only: its first
  // click, or its vertex box's lower-left corner.
  double ref_x = 0, ref_y = 0;
  // Slot 0 holds the first click and slot 1 the second, each as x, y and the pick aperture.
  double points[2][3] = {};
  // 1 while a first point or any polygon vertex is pending, else 0.
  int16_t count = 0;
  CutOutlineAttrs attrs;
  std::unique_ptr<CutWorkStore> store;
  std::unique_ptr<CutResultNames> names;
};

// Only one cut dialog at a time; a second WM_INITDIALOG while this is set reports it and reuses
// the state.
CutDrawState* g_cut = nullptr;
// CutDraw_UseSessions sets this; true unless a caller turns it off.
bool g_sessions = true;

constexpr auto Beep300 = CutDlg_Beep;
constexpr auto EnableItem = CutDlg_EnableItem;

// Hides the rubber band and forgets the pending points and vertices.
void ForgetPoints(HWND dialog, CutDrawState* s) {
  WndMon_HideMarker();
  s->count = 0;
  s->store->ClearVertices();
  EnableItem(dialog, kCutConfirm, false);
}

// Only removes the figures from the monitor drawing; the group's records stay in the store.
// Outline 0 (nothing shown) and -1 (not written) are skipped.
void DeleteOutlines(CutDrawState* s, int group) {
  const CutRegionGroup& g = s->store->Group(group);
  for (int j = 1; j <= g.record_count; ++j) {
    CutRegion r;
    if (s->store->ReadRecord(group, j, &r) && r.outline > 0) DB_DELETE(&s->monitor, r.outline);
  }
}

// Marks what the newest region takes and draws its outlines; false (the
// region removed again) when it takes nothing or the marked list is full.
bool MarkRegion(CutDrawState* s, const CutArea& area) {
  CutWorkStore* store = s->store.get();
  // The newest group, which the caller has just added.
  const int group = store->GroupCount();
  CutRegion first;
  // The first record's type picks the test: edge records mean a polygon, anything else a box or
  // circle.
  store->ReadRecord(group, 1, &first);
  // The draft shown is already mirrored for a back side: the plain searches
  // find what the operator marked on it.
  const bool alternative = VekDb_HeadFlag1185(&s->monitor) == 1;
  // The search is run to its end before any hit test touches the monitor drawing.
  std::vector<int32_t> hits;
  for (int32_t e = alternative ? DB_SEARCH_REGION_ALT(&s->monitor, &area) : DB_SEARCH_REGION(&s->monitor, &area);
       e != -1; e = DB_SEARCH_NEXT(&s->monitor))
    hits.push_back(e);
  const double far = first.type == kCutRegionEdge ? CutDlg_FarDistance(&s->monitor) : 0.0;
  int taken = 0;
  bool full = false;
  for (int32_t e : hits) {
    const bool hit = first.type == kCutRegionEdge ? CutSel_PolygonHit(*store, &s->monitor, e, far)
                                                  : CutSel_BoxHit(*store, &s->monitor, e, first);
    if (!hit) continue;
    // True only for the first element this region takes.
    if (!store->AddElement(taken == 0, e)) {
      full = true;
      break;
    }
    ++taken;
  }
  if (taken == 0 || full) {
    // Dropping the whole group means a region counts only when it took something and fit entirely.
    store->RemoveLastGroup();
    return false;
  }
  const CutRegionGroup g = store->Group(group);
  for (int j = 1; j <= g.record_count; ++j) {
    CutRegion r;
    store->ReadRecord(group, j, &r);
    // The outline number is written back so DeleteOutlines can remove the figure later, on Back
    // Skip or Close.
    r.outline = CutOutline_Write(&s->monitor, r, s->attrs);
    store->RewriteRecord(group, j, r);
  }
  WndMon_Redraw();
  return true;
}

void MakeBoxRegion(CutDrawState* s) {
  // For example, clicks (10,20) and (4,30) give a rectangle at (4,20) of width 6 and height 10.
  // Clicks (0,0) and (3,4) give a circle around (0,0) of radius 5.
  const double x1 = s->points[0][0], y1 = s->points[0][1], x2 = s->points[1][0], y2 = s->points[1][1];
  CutRegion record;
  CutArea area;
  if (s->shape == kRect) {
    record = CutRegion_Rect(std::min(x1, x2), std::min(y1, y2), std::fabs(x2 - x1), std::fabs(y2 - y1));
    area = CutArea_Rect(record.v[0], record.v[1], record.v[2], record.v[3]);
  } else {
    record = CutRegion_Circle(x1, y1, std::hypot(x2 - x1, y2 - y1));
    area = CutArea_Circle(x1, y1, record.v[2]);
  }
  // Read before AddRecord, which begins a new group.
  const bool first = s->store->GroupCount() == 0;
  // On failure the reference point is left as it was.
  if (!s->store->AddRecord(true, record)) {
    Beep300();
    return;
  }
  if (first) {
    s->ref_x = x1;
    s->ref_y = y1;
  }
  if (!MarkRegion(s, area)) Beep300();
}

void MakePolygonRegion(HWND dialog, CutDrawState* s) {
  WndMon_HideMarker();
  CutWorkStore* store = s->store.get();
  int n = store->VertexCount();
  // With fewer than three vertices nothing happens and the vertices are kept.
  if (n < 3) return;
  const MathPt a = store->Vertex(1), z = store->Vertex(n);
  // A last click on the first vertex is not an extra vertex: four clicks ending on the start give
  // three edges.
  if (VekDb_PointsEqual(a.x, a.y, z.x, z.y)) --n;
  double box[4];
  CutDlg_VertexBox(*store, n, box);
  const bool first = store->GroupCount() == 0;
  const int groups = store->GroupCount();
  // After that drop n may be 2. Then no record is stored, the vertices are still cleared, and the
  // return below is silent.
  bool stored = n > 2;
  for (int i = 1; i <= n && stored; ++i) {
    const MathPt p = store->Vertex(i), q = store->Vertex(i == n ? 1 : i + 1);
    // Edge i runs to vertex i+1, and the last edge back to vertex 1. Only the first edge begins a
    // new group.
    stored = store->AddRecord(i == 1, CutRegion_Edge(p.x, p.y, q.x, q.y));
  }
  store->ClearVertices();
  s->count = 0;
  EnableItem(dialog, kCutConfirm, false);
  if (n <= 2) return;
  if (!stored) {
    // Records or groups are full: nothing of this polygon stays.
    if (store->GroupCount() > groups) store->RemoveLastGroup();
    Beep300();
    return;
  }
  if (first) {
    s->ref_x = box[0];
    s->ref_y = box[1];
  }
  // The vertex bounding box only bounds the search; the exact inside test is CutSel_PolygonHit.
  if (!MarkRegion(s, CutArea_Rect(box[0], box[1], box[2] - box[0], box[3] - box[1]))) Beep300();
}

void RemoveLastRegion(CutDrawState* s) {
  const int group = s->store->GroupCount();
  if (group == 0) return;
  // Outlines are deleted first because DeleteOutlines reads the records of the group about to be
  // removed.
  DeleteOutlines(s, group);
  WndMon_Redraw();
  s->store->RemoveLastGroup();
}

void ChooseShape(HWND dialog, CutDrawState* s, int16_t shape) {
  // Leaving the polygon shape finishes a pending polygon of three or more vertices instead of
  // discarding it.
  if (shape != s->shape && s->shape == kPolygon) {
    EnableItem(dialog, kCutConfirm, false);
    MakePolygonRegion(dialog, s);
  }
  // Even a click on the current shape's radio forgets its pending points.
  ForgetPoints(dialog, s);
  s->shape = shape;
  EnableItem(dialog, kCutBackSkip, true);
}

void OnClick(HWND dialog, CutDrawState* s, LPARAM point) {
  if (s->shape == kNone) return;
  double x = 0, y = 0, aperture = 0;
  // A nonzero answer ignores the click.
  if (WndMon_PickPoint(point, &x, &y, &aperture) != 0) return;
  if (s->shape == kPolygon) {
    if (!CutDlg_AddVertex(s->store.get(), x, y)) return;
    // Confirm is usable from the third vertex.
    EnableItem(dialog, kCutConfirm, s->store->VertexCount() >= 3);
    s->count = 1;
    return;
  }
  // While a first point is pending, each further click goes to slot 1 and completes the shape.
  const int slot = s->count == 0 ? 0 : 1;
  s->points[slot][0] = x;
  s->points[slot][1] = y;
  s->points[slot][2] = aperture;
  if (slot == 0) {
    s->count = 1;
    if (s->shape == kRect) WndMon_ShowRubberRect(x, y);
    else WndMon_ShowRubberCircle(x, y, 0);
    return;
  }
  WndMon_HideMarker();
  MakeBoxRegion(s);
  s->count = 0;
}

void OnBackSkip(HWND dialog, CutDrawState* s) {
  // Order of undo: a polygon vertex, else a pending first point, else the newest region.
  if (s->shape == kPolygon) {
    if (s->store->VertexCount() > 0) {
      CutDlg_DropVertex(s->store.get());
      EnableItem(dialog, kCutConfirm, s->store->VertexCount() >= 3);
      if (s->store->VertexCount() == 0) s->count = 0;
      return;
    }
  } else if (s->count == 1) {
    WndMon_HideMarker();
    s->count = 0;
    return;
  }
  RemoveLastRegion(s);
}

void Close(HWND dialog) {
  // g_cut is null when allocation failed at WM_INITDIALOG, yet the panel is still told to end the
  // dialog.
  if (CutDrawState* s = g_cut) {
    if (s->store) {
      // Figures are deleted while the monitor drawing is still open, before DB_CLOSE.
      for (int g = 1; g <= s->store->GroupCount(); ++g) DeleteOutlines(s, g);
      WndMon_HideMarker();
      s->store->Clear();
    }
    if (s->monitor_open) DB_CLOSE(&s->monitor);
    VekDb_ZumenDraftDel();
    delete s;
    g_cut = nullptr;
    WndMon_UnloadDraft();
  }
  PostMessageA(VekExPrn_PanelWindow(), VekExPrnPanelMsg, kCutDrawTemplate, static_cast<LPARAM>(dialog));
}

void OnEnd(HWND dialog, CutDrawState* s) {
  // Pending points are dropped first, so an unfinished polygon is discarded rather than cut.
  ForgetPoints(dialog, s);
  if (!file_pastebuf_open(&s->monitor, s->copy_mode, s->ref_x, s->ref_y, s->record)) {
    // On failure the dialog stays open with its regions intact.
    CutDlg_NothingChosenBox(dialog);
    return;
  }
  // The pen dialog reads the result names through g_cut, so Close, which clears g_cut, comes after
  // it.
  Dlg_BoxFromTemplate(0, kCutPenTemplate, dialog, CutDrawStart, reinterpret_cast<LPARAM>(s->record));
  Close(dialog);
}

bool Open(HWND dialog, CutDrawState* s) {
  VekSheetRecord* record = s->record;
  // A false return makes CutDlg_Begin report the failed open and close the dialog.
  if (!record || !VekDb_ZumenDraft(record->drawing_path, &record->print, s->draft)) return false;
  WndMon_LoadDraft(s->draft, VekSheet_MachineId(record), record->print.mirror == 2 ? 1 : 0);
  WndMon_SetTitle(record->sheet_name);
  if (DB_OPEN(&s->monitor, "********") != 0) return false;
  s->monitor_open = true;
  // Noted right after the monitor drawing opens, so a later failed result can name a manager that
  // ended.
  CutDlg_NoteManager();
  s->attrs = CutOutline_Prepare(&s->monitor);
  WndMon_HideMarker();
  s->store->Clear();
  s->ref_x = s->ref_y = 0;
  s->copy_mode = 0;
  s->shape = kNone;
  EnableItem(dialog, kCutConfirm, false);
  EnableItem(dialog, kCutBackSkip, false);
  // The Rect radio is checked and the shape set to match it.
  CheckRadioButton(dialog, kCutRect, kCutPolygon, kCutRect);
  ChooseShape(dialog, s, kRect);
  return true;
}

// Null once Close has run, so the pen dialog can no longer name a result.
CutResultNames* CurrentNames() { return g_cut ? g_cut->names.get() : nullptr; }

const CutPenKind kCutPen{kCutPenFirstBox, false, "メモリを解放しとらん!(CutDrawStart)", CurrentNames};

}  // namespace

// The copy-mode argument is not read.
int file_pastebuf_open(DBCB* monitor, int, double x, double y, VekSheetRecord* record) {
  CutDrawState* s = g_cut;
  if (!s || !record) return 0;
  const double far = CutDlg_FarDistance(monitor);
  CutWorkStore* store = s->store.get();
  // With nothing marked there is no box here; OnEnd shows the nothing-chosen box.
  if (store->ElementCount() == 0) return 0;
  char path[MAX_PATH] = "";
  DBCB result{};
  if (!s->names->CutDrawing(path) || CutDlg_OpenResult(&result, path) != 0) {
    CutDlg_ResultFailedBox();
    return 0;
  }
  // The header, carrying the reference point, is written before any element.
  bool ok = CutResult_WriteHead(monitor, &result, record->drawing_path, "1", x, y) == 0;
  // Sessions begin only after the header was written, and the result's session only inside the
  // monitor's.
  const bool sessions = g_sessions && ok && DB_SESSION_BEGIN(monitor) == 0;
  const bool result_session = sessions && DB_SESSION_BEGIN(&result) == 0;
  CutClipWork work;
  // Elements are clipped from the last to the first; the loop stops at the first negative answer.
  for (int i = store->ElementCount(); i >= 1 && ok; --i)
    ok = CutClip_Element(store, monitor, store->Element(i), &result, far, &work) >= 0;
  // Sessions end in the reverse order of their start.
  if (result_session) DB_SESSION_END(&result);
  if (sessions) DB_SESSION_END(monitor);
  if (ok) {
    int copied = 0;
    VekDb_DBCBHead_Copy(&result, monitor, &copied);
    double frame[4] = {};
    // Header rectangle A is copied from the monitor drawing, so the result keeps the same frame.
    ok = CutResult_PutItems(&result, record->drawing_path, "1") == 0 && DB_GET_HEADRECT_A(monitor, frame) == 0 &&
         DB_PUT_HEADRECT_A(&result, frame) == 0;
  }
  // CloseResult decides whether the file replaces path or is removed.
  return CutDlg_CloseResult(&result, ok, "file_pastebuf_open: the cut drawing cannot be written", path);
}

INT_PTR CutDraw(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  CutDrawState* s = g_cut;
  switch (msg) {
    case WM_INITDIALOG:
      // The earlier state is reused after the error box.
      if (s) {
        Msg_PrintError(dialog, "メモリを解放しとらん!(CutDraw)");
      } else {
        s = new (std::nothrow) CutDrawState();
        if (s) {
          s->store.reset(new (std::nothrow) CutWorkStore(kCutStoreSizes));
          if (!s->store) {
            delete s;
            s = nullptr;
          }
        }
        // Left null when either allocation failed; CutDlg_Begin then asks the panel to end the
        // dialog.
        g_cut = s;
      }
      CutDlg_Begin(dialog, s, kCutDrawTemplate, lp, Open, Close);
      return TRUE;
    case WM_COMMAND: {
      if (!s) return FALSE;
      const int id = LOWORD(wp);
      if (id >= kCutRect && id <= kCutPolygon) {
        // Only BN_CLICKED chooses a shape.
        if (HIWORD(wp) == BN_CLICKED) ChooseShape(dialog, s, static_cast<int16_t>(id - kCutRect));
      } else if (id == kCutBackSkip) {
        OnBackSkip(dialog, s);
      } else if (id == kCutConfirm) {
        MakePolygonRegion(dialog, s);
      } else if (id == IDOK) {
        OnEnd(dialog, s);
      } else if (id == IDCANCEL) {
        Close(dialog);
      }
      return TRUE;
    }
    case WM_CLOSE:
      Close(dialog);
      return TRUE;
    default:
      // WM_MON_CLICK is compared here rather than used as a case label; clicks are ignored without
      // a state.
      if (msg == WM_MON_CLICK && s) {
        OnClick(dialog, s, lp);
        return TRUE;
      }
      return FALSE;
  }
}

INT_PTR CutDrawStart(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  // The shared pen dialog, run with the cut kind.
  return CutPen_Dialog(kCutPen, dialog, msg, wp, lp);
}

void CutDraw_RegisterTemplates() {
  static std::once_flag once;
  // Later calls register nothing.
  std::call_once(once,
                 [] { CutPen_RegisterDialogs(kCutDrawTemplate, "カット描画", 70, AddCutItems, kCutPenTemplate, kCutPenFirstBox); });
}

void CutDraw_UseSessions(bool use) { g_sessions = use; }

CutWorkStore* CutDraw_Store() { return g_cut ? g_cut->store.get() : nullptr; }
CutResultNames* CutDraw_Names() { return CurrentNames(); }
