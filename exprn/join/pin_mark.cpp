#include "exprn/join/pin_mark.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "drawlib/cutgeometry/mtx_inverse.h"
#include "exprn/app/exprn_app.h"
#include "exprn/app/panel.h"
#include "tools/controls/dlg_helpers.h"
#include "exprn/join/pin_mark_draw.h"
#include "exprn/join/pin_mark_pictures.h"
#include "exprn/join/pin_mark_settings.h"
#include "exprn/manual/manual_core.h"
#include "exprn/manual/manual_element.h"
#include "exprn/manual/manual_names.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tools/dbops/manager_watch.h"
#include "tools/monitor/monitor.h"
#include "tools/monitor/wnd_mon.h"
#include "toolframe/dbcal.h"
#include "toolframe/dlg_show.h"
#include "toolframe/dos_files.h"
#include "toolframe/drafts/drafts.h"
#include "toolframe/msg_box.h"
#include "toolframe/printsheet/sheet_record.h"

namespace {

struct PinMarkState {
  const VekSheetRecord* record = nullptr;
  char draft[260] = {};
  DBCB monitor{};
  bool drawing = false;        // the monitor drawing is open
  int32_t manager = 0;         // the manager it was opened in (0 not known)
  bool settings_read = false;  // closing writes them back
  PinMarkSettings s;
  PinMarkFrame frame{};        // the monitor drawing's, unscaled
  int focus_edit = 0;
  int32_t slots[kPinMarkSlots];
};
PinMarkPictures& Pictures() {
  static PinMarkPictures pictures;
  return pictures;
}
std::unique_ptr<PinMarkState>& Slot() {
  static std::unique_ptr<PinMarkState> slot;
  return slot;
}

void ShowLengths(HWND dialog, const PinMarkState* p) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1lf", p->s.size);
  SetDlgItemTextA(dialog, kPinMarkSize, text);
  std::snprintf(text, sizeof text, "%.1lf", p->s.distance);
  SetDlgItemTextA(dialog, kPinMarkDistance, text);
}

// A preview the monitor drawing did not take, because the manager it was
// opened in has ended: the drawing went with it. The box says so once and
// the dialog goes on without it (the marks are still drawn on the device).
void MarksPreview(HWND dialog, PinMarkState* p) {
  if (!p->drawing || PinMark_Preview(&p->monitor, p->record, p->s, p->frame, p->slots) != kPinMarkNotWritten) return;
  if (!DbManager_Lost(p->manager)) return;
  p->drawing = false;
  Msg_PrintError(dialog, kDbManagerEndedLine + 1);
}

// Appends one element of the side overlay (layer 32767) to the monitor
// drawing; a text's bytes follow its record.
void AppendOverlay(DBCB* db, ManualElement e, const char* text) {
  e.layer = kManualEchoLayer;
  if (DB_APPEND(db) != 0 || DB_WRITE_DATA(db, &e, ManualElement_Size(e.kind)) != 0) return;
  if (e.kind == kManualText && e.text_length > 0) DB_WRITE_DATA(db, text, e.text_length);
  DB_NEXT(db);
}

// The two diagonals (dotted, reaching 9999 past the corners) and the four
// side labels, so the operator sees which triangle chooses which side.
void DrawSideOverlay(PinMarkState* p) {
  DBCB* db = &p->monitor;
  const int16_t word = static_cast<int16_t>(DB_GET_HEADWORD512(db));
  const PinMarkFrame& f = p->frame;
  const int16_t dotted = ManualCore_LineAttribute(db, -1, 1, nullptr);
  const double diagonals[2][4] = {{f.x0, f.y0, f.x1, f.y1}, {f.x0, f.y1, f.x1, f.y0}};
  for (const auto& d : diagonals) {
    double ax = d[0], ay = d[1], bx = d[2], by = d[3];
    Math_ExtendSegment(d[2], d[3], &ax, &ay, 9999);
    Math_ExtendSegment(d[0], d[1], &bx, &by, 9999);
    ManualElement e{};
    e.kind = kManualLine;
    e.word = word;
    e.attribute = dotted;
    e.v[0] = ax;
    e.v[1] = ay;
    e.v[2] = bx;
    e.v[3] = by;
    AppendOverlay(db, e, nullptr);
  }
  const double w = f.x1 - f.x0, h = f.y1 - f.y0;
  const double t = std::fmin(w, h) / 6;
  const double xc = f.x0 + w / 2, yc = f.y0 + h / 2;
  const int16_t font = ManualCore_TextAttribute(db, -1, 0, t);
  struct Label {
    int side;
    double x, y;  // the middle of the baseline
  } const labels[] = {{kPinMarkLeft, f.x0, yc - t / 2},
                      {kPinMarkRight, f.x1, yc - t / 2},
                      {kPinMarkBottom, xc, f.y0 - t / 2},
                      {kPinMarkTop, xc, f.y1 - t / 2}};
  for (const Label& l : labels) {
    char name[kManualNameSize] = {};
    SideName(l.side, name);
    char text[4] = {name[0], name[1], 0, 0};  // one double-byte character
    ManualElement e = ManualElement_Text(font, l.x - t / 2, l.y, l.x + t / 2, l.y, 0, text);
    e.word = word;
    AppendOverlay(db, e, text);
  }
}

void MarksEnd(HWND dialog) {
  if (auto& p = Slot()) {
    if (p->settings_read) PinMark_SaveSettings(p->record, p->s);
    if (p->drawing) DB_CLOSE(&p->monitor);
    if (p->draft[0]) {
      WndMon_UnloadDraft();
      VekDos_RemoveFile(p->draft);
    }
    p.reset();
  }
  PostMessageA(VekExPrn_PanelWindow(), VekExPrnPanelMsg, static_cast<WPARAM>(kPinMarkTemplate),
               static_cast<LPARAM>(dialog));
}

// Both lengths read when one of their edits is left. A field that holds no
// finite number of at least 0 keeps the value it had, and so does a field
// that still shows its value as "%.1lf": a size of 0.05 shows "0.1" and
// must not become 0.1 when it is read again.
void ReadLengths(HWND dialog, PinMarkState* p) {
  int filled = 0;
  const int ids[2] = {kPinMarkSize, kPinMarkDistance};
  double* values[2] = {&p->s.size, &p->s.distance};
  for (int i = 0; i < 2; ++i) {
    char text[81] = {}, shown[64];
    GetDlgItemTextA(dialog, ids[i], text, sizeof text);
    std::snprintf(shown, sizeof shown, "%.1lf", *values[i]);
    double v;
    const int got = ManualCore_ParseNumber(text, &v);
    if (got == 1 && v >= 0 && std::strcmp(text, shown) != 0) *values[i] = v;
    if (got != 0) ++filled;
  }
  if (filled == 2) MarksPreview(dialog, p);
  ShowLengths(dialog, p);
}

void MarksCommand(HWND dialog, PinMarkState* p, int id, int code) {
  switch (id) {
    case kPinMarkType1:
    case kPinMarkType2:
      if (code == BN_CLICKED) {
        p->s.type = Dlg_RadioIndex(dialog, kPinMarkType1, 2);
        MarksPreview(dialog, p);
      }
      return;
    case kPinMarkSideList:
      if (code == CBN_SELCHANGE) {
        p->s.side = static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0)) + 1;
        MarksPreview(dialog, p);
      }
      return;
    case kPinMarkStocker:
    case kPinMarkDotStocker:
      if (code == CBN_SELCHANGE) {
        int& stocker = id == kPinMarkStocker ? p->s.mark_stocker : p->s.dot_stocker;
        stocker = ManualCore_SelectedData(dialog, id, stocker);
      }
      return;
    case kPinMarkSize:
    case kPinMarkDistance:
      if (code == EN_SETFOCUS) {
        p->focus_edit = id;
        Dlg_SelectAllText(dialog, id);
      } else if (code == EN_KILLFOCUS) {
        ReadLengths(dialog, p);
      }
      return;
    case IDOK:
      if (code == BN_CLICKED) {
        ReadLengths(dialog, p);
        PinMark_Execute(dialog, p->record, p->s, p->frame, p->drawing ? &p->monitor : nullptr);
        PostMessageA(dialog, WM_CLOSE, 0, 0);
      }
      return;
    case IDCANCEL:
      if (code == BN_CLICKED) PostMessageA(dialog, WM_CLOSE, 0, 0);
      return;
    default:
      return;
  }
}

void MarksOpen(HWND dialog, PinMarkState* p, const VekSheetRecord* record) {
  p->record = record;
  for (int32_t& slot : p->slots) slot = -1;
  // The manager the monitor loads the draft into: one that ends during the
  // load leaves the drawing to open unknown to the next.
  p->manager = DbManager_Pid();
  if (!VekDb_ZumenDraft(record->drawing_path, &record->print, p->draft)) {
    p->draft[0] = 0;
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    return;
  }
  WndMon_LoadDraft(p->draft, VekSheet_MachineId(record), 0);
  WndMon_SetTitle(record->sheet_name);
  DlgShow_SheetInfo(dialog, record, kPinMarkInfo1, kPinMarkInfo1 + 1, kPinMarkInfo1 + 2, kPinMarkInfo1 + 3);
  p->s = PinMark_LoadSettings(record);
  p->settings_read = true;
  // The drawing the monitor holds: what is written into it shows at once.
  if (!p->manager) p->manager = DbManager_Pid();
  if (DB_OPEN(&p->monitor, "********") != 0) {
    Manual_OpenFailedBox(dialog, p->manager);
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    return;
  }
  p->drawing = true;
  p->manager = DbManager_Pid();  // the one that holds the drawing now
  CheckRadioButton(dialog, kPinMarkType1, kPinMarkType2, kPinMarkType1 + p->s.type - 1);
  ManualList_Fill(dialog, kPinMarkSideList, SideName, 1, p->s.side);
  ShowLengths(dialog, p);
  SendDlgItemMessageA(dialog, kPinMarkSize, EM_LIMITTEXT, 5, 0);
  SendDlgItemMessageA(dialog, kPinMarkDistance, EM_LIMITTEXT, 5, 0);
  PenList_Fill(dialog, p->s.mark_stocker, record, kPinMarkStocker, 0);
  PenList_Fill(dialog, p->s.dot_stocker, record, kPinMarkDotStocker, 1);
  double rect[4] = {};
  DB_GET_HEADRECT_A(&p->monitor, rect);
  p->frame = {rect[0], rect[1], rect[2], rect[3]};
  DrawSideOverlay(p);
  MarksPreview(dialog, p);
}

void MarksPick(HWND dialog, PinMarkState* p, LPARAM click) {
  double q[2], aperture = 0;
  if (WndMon_PickPoint(click, &q[0], &q[1], &aperture) != 0) return;
  PinMark_SideFromPoint(q, p->frame, &p->s.side);
  SendDlgItemMessageA(dialog, kPinMarkSideList, CB_SETCURSEL, static_cast<WPARAM>(p->s.side - 1), 0);
}

void MarksEnter(HWND dialog, PinMarkState* p) {
  const int focus = Dlg_GetFocusId();
  if (focus != kPinMarkSize && focus != kPinMarkDistance) return;
  const int next = focus == kPinMarkSize ? kPinMarkDistance : IDOK;
  SetFocus(GetDlgItem(dialog, next));
  p->focus_edit = next;
}

}  // namespace

const int32_t* PinMark_OpenSlots() { return Slot() ? Slot()->slots : nullptr; }

INT_PTR PinMark(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto& slot = Slot();
  switch (msg) {
    case WM_INITDIALOG: {
      PinMarkPictures_Destroy(&Pictures());
      PinMarkPictures_Create(dialog, &Pictures());
      const auto* record = reinterpret_cast<const VekSheetRecord*>(lp);
      if (!record) {
        MarksEnd(dialog);
        return TRUE;
      }
      if (slot) {
        Msg_PrintError(dialog, "ﾒﾓﾘ未解放(PinMark)");
        *slot = PinMarkState{};
      } else {
        slot.reset(new (std::nothrow) PinMarkState());
        if (!slot) {
          Msg_PrintError(dialog, "ﾒﾓﾘ確保失敗");
          MarksEnd(dialog);
          return TRUE;
        }
      }
      MarksOpen(dialog, slot.get(), record);
      return TRUE;
    }
    case WM_COMMAND:
      if (slot) MarksCommand(dialog, slot.get(), LOWORD(wp), HIWORD(wp));
      else if (LOWORD(wp) == IDCANCEL) PostMessageA(dialog, WM_CLOSE, 0, 0);
      return TRUE;
    case WM_CHAR:
      if (wp == 13 && slot) MarksEnter(dialog, slot.get());
      return TRUE;
    case WM_MON_CLICK:
      if (slot && slot->drawing) MarksPick(dialog, slot.get(), lp);
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      const int id = GetDlgCtrlID(static_cast<HWND>(lp));
      if (id < kPinMarkInfo1 || id > kPinMarkInfo1 + 3) return FALSE;
      SetBkColor(static_cast<HDC>(wp), RGB(255, 255, 255));
      return static_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    }
    case WM_CLOSE:
      MarksEnd(dialog);
      return TRUE;
    case WM_DESTROY:
      PinMarkPictures_Destroy(&Pictures());
      return FALSE;
    default:
      return FALSE;
  }
}
