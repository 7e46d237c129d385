// The arbitrary two-point fit (21400): two points known on the device and
// on the sheet, the sheet's as survey coordinates (metres, button 20007) or
// in drawing coordinates (button 20008). With the figure monitor on (有り)
// sheet points are picked on the drawing itself, snapped to its lines.
#include <cstring>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "toolframe/dbcal.h"
#include "toolframe/dlg_template.h"
#include "toolframe/drafts/drafts.h"
#include "toolframe/pdbdb.h"
#include "toolframe/wnd_misc.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/pset/pset.h"
#include "tools/pset/pset_dialogs.h"
#include "tools/pset/pset_fit_entry.h"
#include "tools/pset/pset_host.h"

namespace {

enum Content { kContentFrames = 0, kContentDrawing = 1, kContentPlaced = 2 };

struct AnyState {
  bool drawing_system = false;  // the PaperSet's flag when opened
  bool figure_monitor = false;  // 有り
  Content content = kContentFrames;
  std::string drawing;          // the sheet's drawing, for the drafts
  bool zumen = false, placed = false;  // drafts made for the monitor
  HWND pictures[2] = {0, 0};
  int32_t snapped[2] = {-1, -1};
  bool stored = false;  // 設定 took a fit
};
AnyState g_any;
FitEntry g_entry;

int solveAny(HWND dialog, const PaperSet* set, PSetFit* fit);
void monitorClick(FitEntry* e, HWND dialog, LPARAM point);
void showFit(FitEntry* e, HWND dialog);

const FitEntrySpec kAny{kPSetAny2PtTemplate, nullptr, 0, kAnyIdDevice1X, 4, kAnyIdResult, true, solveAny,
                        nullptr, kPSetMethodSurvey2Pt, 2, true, monitorClick, showFit};

int coordKind(const PaperSet* set) { return set->record->print.block.drawing_kind_id; }

// Survey metres to drawing coordinates through the drawing's own systems.
bool surveyToDrawing(const PaperSet* set, double* x, double* y) {
  DBCB dbcb{};
  if (DB_OPEN(&dbcb, g_any.drawing.c_str()) != 0) return false;
  const bool ok = VekDb_RealToDraftPoint(&dbcb, coordKind(set), x, y) == 0;
  DB_CLOSE(&dbcb);
  return ok;
}

int solveAny(HWND dialog, const PaperSet* set, PSetFit* fit) {
  PSetPointConvert convert;
  if (!g_any.drawing_system) convert = [set](double* x, double* y) { return surveyToDrawing(set, x, y); };
  return FitAny2Pt_Solve(FitEntry_Point(dialog, &kAny, 0), FitEntry_Point(dialog, &kAny, 1),
                         FitEntry_Point(dialog, &kAny, 2), FitEntry_Point(dialog, &kAny, 3), convert, fit);
}

void freeContent() {
  WndMon_UnloadDraft();
  if (g_any.zumen) VekDb_ZumenDraftDel();
  if (g_any.placed) VekDb_Machine_and_DraftDel(g_any.drawing.c_str());
  g_any.zumen = g_any.placed = false;
}

// The monitor for the mode: the frames (无し), the drawing alone while a
// sheet point is entered, else the drawing placed by the working fit.
void showContent(FitEntry* e, Content content) {
  VekSheetRecord* record = e->set->record;
  freeContent();
  g_any.content = content;
  VekYousiHyouteiWindow* window = VekYousiHyouteiWindow::Open();
  if (content == kContentFrames) {
    if (window) {
      window->RebuildMonitor();
      window->DrawCurrent(&e->fit.matrix);
    }
    return;
  }
  char draft[MAX_PATH] = "";
  // Made with the face being set: a back side is shown mirrored.
  VekPrintCondition print = record->print;
  print.mirror = uint8_t(e->set->face);
  if (content == kContentDrawing)
    g_any.zumen = VekDb_ZumenDraft(g_any.drawing.c_str(), &print, draft) == 1;
  else
    g_any.placed = VekDb_Machine_and_Draft(g_any.drawing.c_str(), &record->device, &print, &e->fit.matrix, draft) == 1;
  if ((g_any.zumen || g_any.placed) && WndMon_LoadDraft(draft, VekSheet_MachineId(record), e->set->face == 2) == 0) {
    if (content == kContentPlaced && window) window->DrawCurrent(&e->fit.matrix);
    WndMon_Redraw();
  }
}

bool onSheetField(const FitEntry* e) { return FitEntry_PairOf(e, e->field) >= 2; }

void showFit(FitEntry* e, HWND) {
  if (g_any.content == kContentFrames)
    PSet_DrawFrameWithMatrix(e->set, &e->fit.matrix);
  else if (!onSheetField(e))
    showContent(e, kContentPlaced);
}

// A sheet point picked on the drawing: snapped to its lines, in survey
// metres for the survey system.
void monitorClick(FitEntry* e, HWND dialog, LPARAM point) {
  const int pair = FitEntry_PairOf(e, e->field);
  double x = 0, y = 0, aperture = 0;
  if (!g_any.figure_monitor) {
    if (pair >= 0 && pair < 2 && WndMon_ClientToDraft(point, &x, &y) == 0)
      FitEntry_TakePoint(e, dialog, pair, x, y, false);
    return;
  }
  if (pair < 2 || WndMon_PickPoint(point, &x, &y, &aperture) != 0) return;
  DBCB dbcb{};
  if (DB_OPEN(&dbcb, "*") == 0) {
    if (g_any.snapped[0] >= 0) MDB_HiliteOff();
    double sx = x, sy = y;
    if (VekDb_PickSnapPoint(&dbcb, x, y, aperture, &sx, &sy, &g_any.snapped[0], &g_any.snapped[1]) == 0) {
      x = sx;
      y = sy;
    }
    for (int32_t element : g_any.snapped)
      if (element >= 0) MDB_HiliteElement(&dbcb, element);
    if (!g_any.drawing_system) VekDb_DraftToRealPoint(&dbcb, coordKind(e->set), &x, &y);
    DB_CLOSE(&dbcb);
    WndMon_Redraw();
  }
  FitEntry_TakePoint(e, dialog, pair, x, y, !g_any.drawing_system);
  if (pair == 3) {
    e->field = 0;
    showContent(e, kContentPlaced);
  }
}

bool takeAny(FitEntry* e, HWND) {
  if (e->fitted) {
    FitEntry_Store(e);
    e->set->record->print.placement_kind = g_any.drawing_system ? kPSetMethodDrawing2Pt : kPSetMethodSurvey2Pt;
    g_any.stored = true;
  }
  return true;
}

// The two pictures beside the device points: a frame with its point.
UiPixelImage picture(int size, bool upper) {
  UiPixelImage image;
  image.width = image.height = size;
  image.pixels.assign(size_t(size) * size, 0xFFFFFFFFu);
  const int m = size / 6, dot = upper ? size - m - 1 : m;
  for (int i = m; i < size - m; ++i) {
    image.pixels[size_t(m) * size + i] = image.pixels[size_t(size - m - 1) * size + i] = 0xFF000000u;
    image.pixels[size_t(i) * size + m] = image.pixels[size_t(i) * size + size - m - 1] = 0xFF000000u;
  }
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const int px = dot + dx, py = (size - 1 - dot) + dy;
      if (px >= 0 && px < size && py >= 0 && py < size) image.pixels[size_t(py) * size + px] = 0xFFFF0000u;
    }
  return image;
}

void addPictures(HWND dialog) {
  const bool high = Disp_IsHighRes() != 0;
  const int ids[2] = {high ? 21417 : 21423, high ? 21418 : 21424};
  const POINT places[2] = {high ? POINT{94, 16} : POINT{70, 11}, high ? POINT{94, 59} : POINT{70, 44}};
  for (int i = 0; i < 2; ++i) {
    HWND control = Wnd_CreateBitmapStatic(dialog, 0);
    if (!control) continue;
    HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ids[i]));
    if (bitmap) Wnd_SetStaticBitmap(control, bitmap);
    SetWindowPos(control, 0, places[i].x, places[i].y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    g_any.pictures[i] = control;
  }
}

void dropPictures() {
  for (HWND& control : g_any.pictures) {
    if (!control) continue;
    if (HBITMAP old = Wnd_SetStaticBitmap(control, 0)) DeleteObject(old);
    DestroyWindow(control);
    control = 0;
  }
}

void init(HWND dialog, PaperSet* set) {
  g_any = AnyState{};
  g_any.drawing_system = set && set->flag == 1;
  if (!set) return;
  char drawing[MAX_PATH] = "";
  VekSheet_DrawingPath(set->record, drawing, sizeof drawing);
  g_any.drawing = drawing;
  if (g_any.drawing_system) {
    SetWindowTextA(dialog, "任意２点合わせ(図面系)");
    ShowWindow(GetDlgItem(dialog, kAnyIdMetres), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kAnyIdMetres + 1), SW_HIDE);
  }
  CheckRadioButton(dialog, kAnyIdMonitorOn, kAnyIdMonitorOff, kAnyIdMonitorOff);
  addPictures(dialog);
}

void onFocus(FitEntry* e, int id) {
  const int pair = FitEntry_PairOf(e, id);
  if (pair < 0) return;
  WndMon_SetPointer(pair < 2 || !g_any.figure_monitor ? 1 : 2);
  if (pair >= 2 && g_any.content == kContentPlaced) showContent(e, kContentDrawing);
}

void setMode(FitEntry* e, bool figure_monitor) {
  if (figure_monitor == g_any.figure_monitor) return;
  g_any.figure_monitor = figure_monitor;
  if (!figure_monitor) showContent(e, kContentFrames);
  else showContent(e, onSheetField(e) ? kContentDrawing : kContentPlaced);
  if (onSheetField(e)) WndMon_SetPointer(figure_monitor ? 2 : 1);
}

void closeAny(FitEntry* e) {
  if (g_any.snapped[0] >= 0) MDB_HiliteOff();
  // The machine frame comes back for the main dialog.
  if (g_any.content != kContentFrames) showContent(e, kContentFrames);
  dropPictures();
  // The variant's mark ends with the dialog; a fit taken leaves its own.
  if (!g_any.stored) e->set->flag = 0;
}

}  // namespace

void PSet_RegisterAny2PtPictures() {
  HMODULE program = GetModuleHandleA(nullptr);
  Ui_RegisterBitmap(program, MAKEINTRESOURCEA(21417), [] { return picture(28, false); });
  Ui_RegisterBitmap(program, MAKEINTRESOURCEA(21418), [] { return picture(28, true); });
  Ui_RegisterBitmap(program, MAKEINTRESOURCEA(21423), [] { return picture(20, false); });
  Ui_RegisterBitmap(program, MAKEINTRESOURCEA(21424), [] { return picture(20, true); });
}

INT_PTR FitAny2Pt_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CTLCOLORSTATIC) return PSet_StaticColours(wp, lp);
  if (msg == WM_INITDIALOG) {
    g_entry = FitEntry{&kAny};
    init(dialog, reinterpret_cast<PaperSet*>(lp));
  }
  if (msg == WM_COMMAND && g_entry.set) {
    const int id = LOWORD(wp), code = HIWORD(wp);
    if ((id == kAnyIdMonitorOn || id == kAnyIdMonitorOff) && code == BN_CLICKED) {
      setMode(&g_entry, id == kAnyIdMonitorOn);
      return TRUE;
    }
    if (code == EN_SETFOCUS) onFocus(&g_entry, id);
  }
  // Whichever way the dialog ends (設定, 取消, closed), its monitor
  // content and pictures go with it.
  if (msg == WM_DESTROY && g_entry.set) {
    closeAny(&g_entry);
    g_entry.set = nullptr;
    return TRUE;
  }
  const bool taken = FitEntry_Handle(&g_entry, dialog, msg, wp, lp, takeAny);
  return msg == WM_INITDIALOG ? FALSE : taken;
}
