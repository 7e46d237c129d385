/*
 * Runs the pick drawing dialog: the operator picks elements of the drawing shown in the monitor
 * window by cursor, rectangle, circle or polygon, the picks kept as groups in the shared work
 * store, and on ending they are copied into a result drawing with a computed frame before the pen
 * dialog opens. One PickDrawState in g_pick is made at WM_INITDIALOG, filled by Open and deleted
 * by Close. Buttons and WM_MON_CLICK clicks are ignored until state and store exist.
 */
#include "exprn/pickdraw/pick_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "exprn/app/exprn_app.h"
#include "exprn/app/function_table.h"
#include "exprn/app/panel.h"
#include "exprn/cutdraw/cut_dialog_parts.h"
#include "exprn/cutdraw/cut_draw.h"
#include "exprn/cutdraw/cut_pen_dialog.h"
#include "exprn/cutdraw/cut_result_head.h"
#include "exprn/cutdraw/cutdraw_ids.h"
#include "exprn/pickdraw/pick_select.h"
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
#include "toolframe/geometry/mtx.h"
#include "toolframe/msg_box.h"
#include "toolframe/pdbdb.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/dbops/hilite_batch.h"
#include "tools/dbops/result_copies.h"
#include "tools/dbops/result_names.h"
#include "tools/drawedit/element_copy.h"
#include "tools/monitor/wnd_mon.h"

namespace {

// The pick kinds and the buttons of ピック描画.
void AddPickItems(user::DialogTemplateBuilder& b) {
  constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;
  constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
  // The four radios need consecutive ids in this order: PickDraw turns id − kPickCursor into the
  // kind 0 to 3, and Open checks the range from kPickCursor to kPickPolygon.
  b.AddItem(kDlgAtomButton, "ピック範囲", -1, BS_GROUPBOX, 4, 2, 66, 76)
      .AddItem(kDlgAtomButton, "ｶｰｿﾙ", kPickCursor, kRadio | WS_GROUP, 10, 14, 54, 10)
      .AddItem(kDlgAtomButton, "矩形", kPickRect, kRadio, 10, 28, 54, 10)
      .AddItem(kDlgAtomButton, "円形", kPickCircle, kRadio, 10, 42, 54, 10)
      .AddItem(kDlgAtomButton, "多角形", kPickPolygon, kRadio, 10, 56, 54, 10)
      .AddItem(kDlgAtomButton, "確定", kPickConfirm, kButton | WS_GROUP, 76, 4, 70, 13)
      .AddItem(kDlgAtomButton, "次候補", kPickNext, kButton, 76, 19, 70, 13)
      .AddItem(kDlgAtomButton, "BackSkip", kPickBackSkip, kButton, 76, 34, 70, 13)
      .AddItem(kDlgAtomButton, "ﾋﾟｯｸ終了", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 76, 50, 70, 13)
      .AddItem(kDlgAtomButton, "閉じる", IDCANCEL, kButton, 76, 66, 70, 13);
}

// Each value is the offset of its radio from kPickCursor; kNone, set by Open, makes clicks do
// nothing until a kind is chosen.
enum Kind : int16_t { kNone = -1, kCursor = 0, kRect = 1, kCircle = 2, kPolygon = 3 };

// count is 1 while a rectangle or circle waits for its second click or a polygon has vertices;
// clicks keeps each corner as x, y and aperture.
struct PickDrawState {
  VekSheetRecord* record = nullptr;
  char draft[MAX_PATH] = {};
  DBCB monitor{};
  bool monitor_open = false;
  int16_t kind = kNone;
  double ref[2] = {0, 0};
  int16_t count = 0;
  double clicks[2][3] = {};
  std::unique_ptr<CutResultNames> names;
};

PickDrawState* g_pick = nullptr;

constexpr auto Beep300 = CutDlg_Beep;
constexpr auto EnableItem = CutDlg_EnableItem;
// The work store belongs to the pick selection state, not to g_pick, and may be null; WM_COMMAND
// and clicks are ignored without it.
CutWorkStore* Store() { return Pick_State().store.get(); }

void ResetClicks(PickDrawState* s) {
  WndMon_HideMarker();
  std::memset(s->clicks, 0, sizeof s->clicks);
  s->count = 0;
  // The vertices matter only to the polygon kind; none may outlive it.
  if (Store()) Store()->ClearVertices();
}

void BackSkipGroup(PickDrawState* s) {
  // Groups are numbered from 1, so the last one is number GroupCount; its highlight and shapes are
  // taken off the monitor before the store forgets it.
  const int group = Store()->GroupCount();
  if (group == 0) return;
  PickGroup_Highlight(&s->monitor, group, false);
  PickGroup_ShowShapes(&s->monitor, group, false);
  Store()->RemoveLastGroup();
}

void ConfirmPolygon(HWND dialog, PickDrawState* s) {
  WndMon_HideMarker();
  // Fewer than three vertices make no polygon; they stay in the store, and only a later
  // ResetClicks clears them.
  if (Store()->VertexCount() < 3) return;
  int taken = 0, stored = 1;
  Pick_Polygon(&s->monitor, s->ref, &taken, &stored, s->record->print.mirror == 2);
  if (!taken) Beep300();
  ResetClicks(s);
  EnableItem(dialog, kPickConfirm, false);
}

void ChooseKind(HWND dialog, PickDrawState* s, int16_t kind) {
  // Leaving the polygon kind first confirms any polygon in progress, so three or more vertices are
  // still picked; fewer are dropped by the ResetClicks below.
  if (kind != s->kind) {
    if (s->kind == kPolygon) {
      EnableItem(dialog, kPickConfirm, false);
      ConfirmPolygon(dialog, s);
    }
    if (kind == kCursor) {
      if (WndMon_GetPointerKind() == 1) WndMon_SetPointer(2);
      WndMon_SendPointerCommand(0);
    }
    s->kind = kind;
  }
  ResetClicks(s);
  EnableItem(dialog, kPickNext, kind == kCursor);
}

void OnClick(HWND dialog, PickDrawState* s, LPARAM point) {
  if (s->kind == kNone) return;
  double x = 0, y = 0, aperture = 0;
  if (WndMon_PickPoint(point, &x, &y, &aperture) != 0) return;
  const int back = s->record->print.mirror == 2;
  int taken = 0, stored = 1;
  switch (s->kind) {
    case kCursor:
      Pick_Cursor(&s->monitor, x, y, aperture, s->ref, &taken, &stored, back);
      if (!taken) Beep300();
      s->count = 0;
      break;
    case kRect:
    case kCircle: {
      // The first click fills clicks[0] and starts the rubber marker there; the second fills
      // clicks[1] and both go to Pick_Box as shape 1 for a rectangle, 2 for a circle.
      double* click = s->clicks[s->count == 0 ? 0 : 1];
      click[0] = x;
      click[1] = y;
      click[2] = aperture;
      if (s->count == 0) {
        s->count = 1;
        if (s->kind == kRect) WndMon_ShowRubberRect(x, y);
        else WndMon_ShowRubberCircle(x, y, 0);
        break;
      }
      WndMon_HideMarker();
      Pick_Box(&s->monitor, s->kind == kRect ? 1 : 2, s->clicks[0], s->clicks[1], s->ref, &taken, &stored, back);
      if (!taken) Beep300();
      ResetClicks(s);
      break;
    }
    case kPolygon:
      // A refused vertex changes nothing; confirm is enabled from the third vertex on.
      if (!CutDlg_AddVertex(Store(), x, y)) break;
      EnableItem(dialog, kPickConfirm, Store()->VertexCount() >= 3);
      s->count = 1;
      break;
    default: break;
  }
}

void NextCandidate(PickDrawState* s) {
  PickCursor& c = Pick_State().cursor;
  // The last group is dropped and replaced by the next hit that no group holds.
  if (c.current == -1 || Store()->GroupCount() == 0) return;
  BackSkipGroup(s);
  // Stepping ends at an element no group holds, at -1, or after one whole
  // pass from the wrap (every candidate is picked already).
  int wraps = 0;
  int32_t e = -1;
  // The first wrap is allowed and the second ends the search with -1, so when every hit is held
  // the loop stops after one whole pass instead of spinning.
  for (;;) {
    bool wrapped = false;
    e = Pick_NextHit(&s->monitor, &wrapped);
    if (wrapped) ++wraps;
    if (e == -1 || !Pick_Held(e)) break;
    if (wraps >= 2) {
      e = -1;
      break;
    }
  }
  if (e == -1) return;
  // A new group record at the cursor's last click and aperture; the element is added only if the
  // record went in.
  if (!Store()->AddRecord(true, CutRegion_Make(kPickRecordClick, c.x, c.y, c.aperture))) return;
  int stored = 1;
  Pick_AddElement(&s->monitor, e, &stored);
}

void OnBackSkip(HWND dialog, PickDrawState* s) {
  // Back skip undoes the latest step only: a waiting first corner, else the last polygon vertex,
  // else the last group.
  if ((s->kind == kRect || s->kind == kCircle) && s->count == 1) {
    WndMon_HideMarker();
    s->count = 0;
    return;
  }
  if (s->kind == kPolygon && Store()->VertexCount() > 0) {
    CutDlg_DropVertex(Store());
    EnableItem(dialog, kPickConfirm, Store()->VertexCount() >= 3);
    if (Store()->VertexCount() == 0) s->count = 0;
    return;
  }
  if (Store()->GroupCount() == 0) return;
  BackSkipGroup(s);
  WndMon_Redraw();
}

void Close(HWND dialog) {
  // Runs with or without a state, and the panel is told either way; groups lose their highlight
  // from last to first.
  if (PickDrawState* s = g_pick) {
    WndMon_HideMarker();
    if (Store() && s->monitor_open) {
      for (int g = Store()->GroupCount(); g >= 1; --g) {
        PickGroup_Highlight(&s->monitor, g, false);
        PickGroup_ShowShapes(&s->monitor, g, false);
      }
      WndMon_Redraw();
    }
    if (Store()) Store()->Clear();
    if (s->monitor_open) DB_CLOSE(&s->monitor);
    VekDb_ZumenDraftDel();
    WndMon_UnloadDraft();
    delete s;
    g_pick = nullptr;
  }
  PostMessageA(VekExPrn_PanelWindow(), VekExPrnPanelMsg, kPickDrawTemplate, static_cast<LPARAM>(dialog));
}

void OnEnd(HWND dialog, PickDrawState* s) {
  ResetClicks(s);
  // Nothing picked: a box, and the dialog stays open for more picks.
  if (Store()->GroupCount() == 0) {
    CutDlg_NothingChosenBox(dialog);
    return;
  }
  // The pen dialog opens only after a successful paste, with the sheet record as its lParam; the
  // pick dialog closes either way.
  if (PickDraw_PasteBuffer(&s->monitor, s->ref, s->record, s->names.get()))
    Dlg_BoxFromTemplate(0, kPickPenTemplate, dialog, PickDrawStart, reinterpret_cast<LPARAM>(s->record));
  Close(dialog);
}

bool Open(HWND dialog, PickDrawState* s) {
  VekSheetRecord* record = s->record;
  // No record or no draft for its drawing and print settings: Open fails.
  if (!record || !VekDb_ZumenDraft(record->drawing_path, &record->print, s->draft)) return false;
  WndMon_LoadDraft(s->draft, VekSheet_MachineId(record), record->print.mirror == 2 ? 1 : 0);
  WndMon_SetTitle(record->sheet_name);
  s->kind = kNone;
  s->count = 0;
  s->ref[0] = s->ref[1] = 0;
  if (DB_OPEN(&s->monitor, "********") != 0) return false;
  s->monitor_open = true;
  CutDlg_NoteManager();
  if (!Pick_Reset(&s->monitor)) return false;
  CheckRadioButton(dialog, kPickCursor, kPickPolygon, kPickCursor);
  // Posted, not called: the cursor kind is chosen through the usual WM_COMMAND path once the
  // dialog handles messages.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kPickCursor, BN_CLICKED), 0);
  EnableItem(dialog, kPickConfirm, false);
  return true;
}

// Widens the box by a point.
struct Extents {
  // Inverted start values make Widened false until a point is added; the first finite point then
  // sets all four. Points with a NaN or infinite coordinate are skipped.
  double x1 = 99999.99999, y1 = 99999.99999, x2 = -99999.99999, y2 = -99999.99999;
  void Add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    x1 = std::min(x1, x);
    y1 = std::min(y1, y);
    x2 = std::max(x2, x);
    y2 = std::max(y2, y);
  }
  void AddCircle(double cx, double cy, double r) {
    // The radius is taken absolute, so r −2 at (5, 5) gives the same box, (3, 3) to (7, 7), as r
    // 2.
    Add(cx - std::fabs(r), cy - std::fabs(r));
    Add(cx + std::fabs(r), cy + std::fabs(r));
  }
  bool Widened() const { return x1 <= x2 && y1 <= y2; }
};

double At64(const uint8_t* p, size_t at) {
  double v;
  std::memcpy(&v, p + at, 8);
  return v;
}

// The box an arc through three points sweeps: its ends, and each axis
// point of its circle that lies on the arc. Collinear points: the three.
void AddArc(Extents* e, const uint8_t* p) {
  const double ax = At64(p, 0), ay = At64(p, 8), bx = At64(p, 16), by = At64(p, 24), cx = At64(p, 32), cy = At64(p, 40);
  e->Add(ax, ay);
  e->Add(bx, by);
  e->Add(cx, cy);
  // Twice the signed area of the three points; near zero they lie on a line, and the three points
  // already added are the whole box.
  const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
  if (std::fabs(d) < 1e-12) return;
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  // The circumcentre. Example: (1, 0), (0, 1), (−1, 0) give d 4, centre (0, 0) and r 1.
  const double ox = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
  const double oy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
  const double r = std::hypot(ax - ox, ay - oy);
  const double two_pi = 2 * M_PI;
  auto angle = [&](double x, double y) {
    double t = std::atan2(y - oy, x - ox);
    return t < 0 ? t + two_pi : t;
  };
  const double ta = angle(ax, ay), tb = angle(bx, by), tc = angle(cx, cy);
  // Counter-clockwise from the start: the middle point decides the sense.
  auto ccw = [&](double from, double to) {
    double s = to - from;
    return s < 0 ? s + two_pi : s;
  };
  // Counter-clockwise from a when b comes before c that way, else from c to a. In the example the
  // sweep is π from 0, so axis points at 0, π/2 and π are added, not 3π/2: box (−1, 0) to (1, 1).
  const bool counter = ccw(ta, tb) <= ccw(ta, tc);
  const double from = counter ? ta : tc, sweep = counter ? ccw(ta, tc) : ccw(tc, ta);
  for (int q = 0; q < 4; ++q) {
    const double t = q * M_PI / 2;
    if (ccw(from, t) <= sweep) e->Add(ox + r * std::cos(t), oy + r * std::sin(t));
  }
}

// What the head of a positive kind adds to the result's box.
void AddHead(Extents* e, int kind, const uint8_t* head) {
  // Fixed byte offsets per kind: most add one or two points, 3 and 12 an arc through three points,
  // 4 and 5 a circle by centre and radius; unlisted kinds add nothing.
  switch (kind) {
    case 1: e->Add(At64(head, 8), At64(head, 16)); break;
    case 2: e->Add(At64(head, 34), At64(head, 42)); e->Add(At64(head, 50), At64(head, 58)); break;
    case 7: e->Add(At64(head, 18), At64(head, 26)); e->Add(At64(head, 34), At64(head, 42)); break;
    case 11: e->Add(At64(head, 46), At64(head, 54)); e->Add(At64(head, 62), At64(head, 70)); break;
    case 18: e->Add(At64(head, 42), At64(head, 50)); e->Add(At64(head, 74), At64(head, 82)); break;
    case 3: AddArc(e, head + 34); break;
    case 12: AddArc(e, head + 46); break;
    case 4: e->AddCircle(At64(head, 34), At64(head, 42), At64(head, 50)); break;
    case 5: e->AddCircle(At64(head, 38), At64(head, 46), At64(head, 54)); break;
    case 8:
    case 9: e->Add(At64(head, 18), At64(head, 26)); break;
    case 19: e->Add(At64(head, 20), At64(head, 28)); break;
    default: break;
  }
}

void AddDataPoints(Extents* e, int kind, const std::vector<uint8_t>& data) {
  // Kinds 6, 10 and 15 hold x, y pairs every 16 bytes, kind 17 every 32; a partial pair at the end
  // is ignored, so 40 bytes of kind 6 add the pairs at 0 and 16.
  size_t step = 0;
  if (kind == 6 || kind == 10 || kind == 15) step = 16;
  else if (kind == 17) step = 32;
  if (!step) return;
  for (size_t at = 0; at + 16 <= data.size(); at += step) e->Add(At64(data.data(), at), At64(data.data(), at + 8));
}

// Copies one element whole; its number in the result, 0 when it is left
// out, -1 when writing failed.
int32_t CopyElement(DBCB* monitor, DBCB* result, int32_t element, Extents* box) {
  uint8_t head[kDbHeadSize];
  int16_t extra = 0;
  int32_t at = 0;
  // A picked element is one the monitor drawing holds. A manager that
  // ended answers nothing for it, and one started anew knows the drawing
  // not: going on would ask for each of thousands of elements in turn,
  // for many seconds, before the operator hears that the manager ended.
  if (DB_SEEK(monitor, element) != 0) return -1;
  // A failed seek is always fatal; a failed end check or head read is fatal only when the manager
  // is lost, and otherwise the element is left out.
  if (DB_EOF(monitor, &at) != 0 || DB_HEAD(monitor, head, &extra) != 0)
    return CutDlg_ManagerLost() ? -1 : 0;  // else past the end
  int16_t signed_kind;
  std::memcpy(&signed_kind, head, 2);
  const int kind = std::abs(static_cast<int>(signed_kind));
  int16_t fill_mode = 0;
  std::memcpy(&fill_mode, head + 38, 2);
  if (kind == 13 || (kind == 16 && fill_mode == -4)) {
    // Their element numbers name elements of the monitor drawing, which
    // are others in the result; picked members are copied on their own.
    DbgPrt_Printf("PickDraw skip kind %d element %ld\n", kind, static_cast<long>(element));
    return 0;
  }
  const int length = DB_DATALEN(monitor);
  std::vector<uint8_t> data(length > 0 ? length : 0);
  if (!data.empty() && DB_READ_DATA(monitor, data.data(), static_cast<int>(data.size())) != 0) return -1;
  // Only a positive stored kind adds its head points to the box; data points count whatever the
  // sign.
  if (signed_kind > 0) AddHead(box, kind, head);
  AddDataPoints(box, kind, data);
  int32_t number = -1;
  if (DB_APPEND(result) || DB_PUT_HEAD(result, head, extra)) return -1;
  if (!data.empty() && DB_WRITE_DATA(result, data.data(), static_cast<int>(data.size()))) return -1;
  DB_EOF(result, &number);
  if (DB_NEXT(result)) return -1;
  Mtx identity;
  Mtx_Identity(&identity);
  if (kind == 7 || kind == 8) VekDb_CopyExtValues(monitor, result, element, number, &identity);
  if (kind == 5 || kind == 6 || kind == 16) VekDb_CopyFillOutlines(monitor, result, element, number, &identity);
  return number;
}

CutResultNames* CurrentNames() { return g_pick ? g_pick->names.get() : nullptr; }

const CutPenKind kPickPen{kPickPenFirstBox, true, "ﾒﾓﾘを解放していません。再起動してください", CurrentNames};

}  // namespace

int PickDraw_PasteBuffer(DBCB* monitor, const double ref[2], VekSheetRecord* record, CutResultNames* names) {
  CutWorkStore* store = Store();
  if (!store || !record || !names) return 0;
  char path[MAX_PATH] = "";
  DBCB result{};
  if (!names->PickDrawing(path) || CutDlg_OpenResult(&result, path) != 0) {
    CutDlg_ResultFailedBox();
    return 0;
  }
  bool ok = CutResult_WriteHead(monitor, &result, record->drawing_path, "0", ref[0], ref[1]) == 0;
  Extents box;
  Mon_HiliteBegin(monitor, 0);
  // Elements are copied from the last index to the first and stop at the first failure; each
  // element tried joins the highlight batch, the failing one too.
  for (int i = store->ElementCount(); i >= 1 && ok; --i) {
    const int32_t element = store->Element(i);
    ok = CopyElement(monitor, &result, element, &box) >= 0;
    Mon_HiliteAdd(monitor, element);
  }
  Mon_HiliteEnd(monitor);
  if (ok) {
    int copied = 0;
    VekDb_DBCBHead_Copy(&result, monitor, &copied);
    double frame[4] = {box.x1, box.y1, box.x2, box.y2};
    // Nothing gave a box (groups, fills, negative kinds only): the monitor
    // drawing's, so the result is never an inverted rectangle.
    if (!box.Widened()) DB_GET_HEADRECT_A(monitor, frame);
    ok = CutResult_PutItems(&result, record->drawing_path, "0") == 0 && DB_PUT_HEADRECT_A(&result, frame) == 0;
  }
  return CutDlg_CloseResult(&result, ok, "PickDraw_PasteBuffer: the pick drawing cannot be written", path);
}

INT_PTR PickDraw(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  PickDrawState* s = g_pick;
  switch (msg) {
    case WM_INITDIALOG:
      if (!s) {
        s = new (std::nothrow) PickDrawState();
        g_pick = s;
      }
      CutDlg_Begin(dialog, s, kPickDrawTemplate, lp, Open, Close);
      return TRUE;
    case WM_COMMAND: {
      if (!s || !Store()) return FALSE;
      const int id = LOWORD(wp);
      if (id >= kPickCursor && id <= kPickPolygon) {
        if (HIWORD(wp) == BN_CLICKED) ChooseKind(dialog, s, static_cast<int16_t>(id - kPickCursor));
      } else if (id == kPickConfirm) {
        ConfirmPolygon(dialog, s);
      } else if (id == kPickNext) {
        if (s->kind == kCursor) {
          NextCandidate(s);
          WndMon_Redraw();
        }
      } else if (id == kPickBackSkip) {
        OnBackSkip(dialog, s);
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
      if (msg == WM_MON_CLICK && s && Store()) {
        OnClick(dialog, s, lp);
        return TRUE;
      }
      return FALSE;
  }
}

INT_PTR PickDrawStart(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  return CutPen_Dialog(kPickPen, dialog, msg, wp, lp);
}

void PickDraw_RegisterTemplates() {
  // The templates are built once per process however often this runs.
  static std::once_flag once;
  std::call_once(once,
                 [] { CutPen_RegisterDialogs(kPickDrawTemplate, "ピック描画", 84, AddPickItems, kPickPenTemplate, kPickPenFirstBox); });
}

void CutPickDlg_Register() {
  CutDraw_RegisterTemplates();
  PickDraw_RegisterTemplates();
  VekExPrnFunction cut;
  cut.button = kExPrnButtonCut;
  cut.text = "カット描画";
  cut.template_id = kCutDrawTemplate;
  cut.proc = CutDraw;
  cut.enter_target = true;
  cut.monitor_notices = true;
  VekExPrn_AddFunction(cut);
  // Pick drawing copies the cut entry, keeping enter_target and monitor_notices, and changes only
  // the button, text, template and procedure.
  VekExPrnFunction pick = cut;
  pick.button = kExPrnButtonPick;
  pick.text = "ピック描画";
  pick.template_id = kPickDrawTemplate;
  pick.proc = PickDraw;
  VekExPrn_AddFunction(pick);
}

// The result names of the open pick dialog, or null when none is open.
CutResultNames* PickDraw_Names() { return CurrentNames(); }
