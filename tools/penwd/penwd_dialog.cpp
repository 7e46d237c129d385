/*
 * Supplies vekpenwd's callbacks to the shared pen main dialog: a width-number list replaces the
 * layer and pen lists, with a not-set search and monitor picks alongside. Switched rescans the
 * sheet's drawing into g_widths on each switch, and FillLists builds the width list from that
 * table and the sheet's rows. NotSet walks the drawing's elements, asks the manager each pen's
 * width once through request 1432, highlights elements whose number a row covers and gathers the
 * rest in g_found, which Chosen reads later. Pick and Next take the width of a found element and
 * select it, appending an entry if the list lacks one.
 */
#include "tools/penwd/penwd_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/prog_dlg.h"
#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "toolframe/dbcal.h"
#include "toolframe/dbcal_copy_requests.h"
#include "toolframe/displaylist/mdb.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/pen/pen_dialog.h"
#include "tools/pen/pen_job.h"
#include "tools/penwd/penwd_widths.h"

namespace {

// The width table of the sheet shown; none without a drawing.
VekPenWdWidths g_widths;
// False after a failed scan or when there is no drawing, so FillLists passes no table and the list
// holds entry 0 alone.
bool g_has_widths = false;
// The widths the last not-set list found, by width number.
std::map<int32_t, double> g_found;

// Resets g_has_widths first so that a sheet without a drawing, or in no-drawing mode, never shows
// the previous sheet's widths.
void Switched(VekPenEdit& e) {
  g_has_widths = false;
  if (e.mode == kVekPenModeNoDrawing || !VekPen_DrawingExists(*e.record)) return;
  char path[96] = "";
  VekSheet_DrawingPath(e.record, path, sizeof path);
  // The scan returns 0 on success and 2 when the drawing cannot be opened; only success turns the
  // table on.
  g_has_widths = VekPenWd_ScanWidths(path, &g_widths) == 0;
}

void FillLists(HWND dialog, VekPenEdit& e) {
  VekPenMain_FillList(dialog, kPenIdPens,
                      VekPenWd_WidthEntries(g_has_widths ? &g_widths : nullptr, e.record->print.block.body.pens));
}

// Selects width number w, appending it with its width when the list lacks it.
void SelectWidth(HWND dialog, int32_t w, double width) {
  // SelectData fails when no entry carries w; the appended line uses the list's own form, so 12
  // and 3.0 give "  12 (3.00)", and that entry is then selected.
  if (!VekPenMain_SelectData(dialog, kPenIdPens, w)) {
    char text[48];
    std::snprintf(text, sizeof text, "%4d (%.2lf)", w, width);
    VekPenMain_AppendEntry(dialog, kPenIdPens, VekPenListEntry{text, w});
    VekPenMain_SelectData(dialog, kPenIdPens, w);
  }
  VekPenMain_EnableStoreButtons(dialog);
}

// State of one not-set walk: the edit whose DBCB is read, plus a per-pen cache of width number and
// width, so each pen is queried once.
struct WidthRun {
  VekPenEdit* edit;
  std::map<int16_t, std::pair<int32_t, double>> by_pen;  // one 1432 per pen
};

// Called once per element by VekPenMain_WalkElements; the unnamed second argument is not used.
void EachElement(int32_t element, int16_t, int16_t pen, void* context) {
  auto* run = static_cast<WidthRun*>(context);
  DBCB* dbcb = &run->edit->dbcb;
  int16_t kind = 0;
  DB_SEEK(dbcb, element);
  DB_READ_DATA(dbcb, &kind, 2);
  int32_t position = 0;
  // When DB_EOF reports the end after the kind is read, the element is skipped.
  if (DB_EOF(dbcb, &position)) return;
  // The sign of the kind is dropped, so -16 and 16 are treated alike.
  kind = static_cast<int16_t>(std::abs(kind));
  // Kinds 16 and 20 are highlighted without a width query, and 21 and 22 are passed over.
  if (kind == 16 || kind == 20) {
    MDB_HiliteElement(dbcb, element);
    return;
  }
  if (kind == 21 || kind == 22) return;
  auto cached = run->by_pen.find(pen);
  if (cached == run->by_pen.end()) {
    double width = 0;
    int32_t number = 0;
    // A failed query caches -1 for the pen, so later elements using that pen return without asking
    // again.
    if (!VekPenWd_PenWidthQuery(dbcb, pen, &width, &number)) {
      DbgPrt_PrintfNmp("VekPenWd_PenWidthQuery failed: pen %d of element %d\n", pen, element);
      number = -1;
    }
    cached = run->by_pen.emplace(pen, std::make_pair(number, width)).first;
  }
  const auto [number, width] = cached->second;
  // Covered numbers are never recorded, so every element with a covered number is highlighted; an
  // uncovered number is recorded once, with the first width seen.
  if (number < 0 || g_found.count(number)) return;
  const VekPrnBlockPens& work = *VekPenMain_Work();
  // Coverage is judged against the rows that VekPenMain_Work returns.
  if (VekPenWd_Covers(work.layer_pens, work.layer_pen_count, number)) MDB_HiliteElement(dbcb, element);
  else g_found[number] = width;
}

void NotSet(HWND dialog) {
  VekPenMainState& s = VekPenMain_State();
  // Runs only with an edit that has a drawing and no sub-dialog open.
  if (!s.edit || !s.edit->has_drawing || s.sub) return;
  EnableWindow(dialog, FALSE);
  if (!VekPenMain_OpenWork(dialog)) return;
  // Cleared on each run, so Chosen sees only this run's findings.
  g_found.clear();
  ProgDlg_Open(dialog, 0, "只今、処理中");
  WidthRun run{s.edit.get(), {}};
  const bool opened = VekPenMain_WalkElements(*s.edit, EachElement, &run);
  ProgDlg_Close();
  WndMon_Redraw();
  if (g_found.empty()) {
    VekPenMain_NothingNotSet(dialog, opened);
    return;
  }
  VekPenList entries;
  // std::map keeps the entries sorted by width number, so finding 12 and then 3 still lists 3
  // first.
  for (const auto& [number, width] : g_found) {
    char text[48];
    std::snprintf(text, sizeof text, " %4d (%.2lf) ", number, width);
    entries.push_back({text, number});
  }
  VekPenMain_OpenNotSet(dialog, entries);
}

void Chosen(HWND dialog, const VekLayerPenEntry& pair) {
  const auto found = g_found.find(pair.pen);
  // A number the last run did not find is selected with width 0.0, shown as (0.00) if it has to be
  // appended.
  SelectWidth(dialog, pair.pen, found == g_found.end() ? 0.0 : found->second);
}

// Shared end of Pick and Next: TakeCandidate turns the found element into a layer and pen, and the
// pen's width number is then selected.
void TakeWidthOf(HWND dialog, int32_t first) {
  VekPenMainState& s = VekPenMain_State();
  int16_t layer = 0, pen = 0;
  if (!VekPenMain_TakeCandidate(first, &layer, &pen)) return;
  double width = 0;
  int32_t number = 0;
  if (VekPenWd_PenWidthQuery(&s.edit->dbcb, pen, &width, &number)) SelectWidth(dialog, number, width);
}

void Pick(HWND dialog, LPARAM point) {
  VekPenMainState& s = VekPenMain_State();
  if (!s.edit || !s.edit->monitor_open || s.sub) return;
  double x = 0, y = 0, aperture = 0;
  // A non-zero result from WndMon_PickPoint means no usable point, and nothing changes.
  if (WndMon_PickPoint(point, &x, &y, &aperture) != 0) return;
  TakeWidthOf(dialog, DB_SEARCH_AREA(&s.edit->dbcb, x, y, aperture));
}

void Next(HWND dialog) {
  VekPenMainState& s = VekPenMain_State();
  // Needs picked above 0, so stepping on is possible only after a search has found something.
  if (!s.edit || !s.edit->monitor_open || s.edit->picked <= 0 || s.sub) return;
  TakeWidthOf(dialog, VekDb_SearchNext(&s.edit->dbcb));
}

// Style shared by the list boxes; LBS_NOINTEGRALHEIGHT keeps each list exactly the height given in
// its template.
constexpr DWORD kList = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOINTEGRALHEIGHT;
constexpr DWORD kButton = static_cast<DWORD>(BS_PUSHBUTTON) | WS_TABSTOP;

// Main dialog in dialog units: the width list, the VEK pen list (the only one that scrolls
// sideways) and the rows list, which takes keyboard input, with the four row buttons below.
std::vector<BYTE> MainTemplate() {
  return user::DialogTemplateBuilder()
      .Style(WS_CHILD | WS_VISIBLE)
      .Rect(0, 0, 446, 134)
      .Font(9, "ＭＳ ゴシック")
      .Title("ﾍﾟﾝ･ｸﾞﾙｰﾌﾟ設定(線幅)")
      .AddItem(kDlgAtomStatic, "線幅定義ﾃｰﾌﾞﾙ一覧", -1, SS_LEFT, 4, 2, 120, 9)
      .AddItem(kDlgAtomListBox, "", kPenIdPens, kList, 4, 12, 150, 100)
      .AddItem(kDlgAtomStatic, "VEKﾍﾟﾝ", -1, SS_LEFT, 158, 2, 60, 9)
      .AddItem(kDlgAtomListBox, "", kPenIdVekPens, kList | WS_HSCROLL, 158, 12, 130, 100)
      .AddItem(kDlgAtomStatic, "ﾍﾟﾝ･ｸﾞﾙｰﾌﾟ (線幅)-(VEKﾍﾟﾝ)", -1, SS_LEFT, 292, 2, 150, 9)
      .AddItem(kDlgAtomListBox, "", kPenIdRows, kList | LBS_WANTKEYBOARDINPUT, 292, 12, 150, 118)
      .AddItem(kDlgAtomButton, "変更>>", kPenIdChange, kButton, 4, 116, 44, 12)
      .AddItem(kDlgAtomButton, "追加>>", kPenIdAppend, kButton, 52, 116, 44, 12)
      .AddItem(kDlgAtomButton, "挿入>>", kPenIdInsert, kButton, 100, 116, 44, 12)
      .AddItem(kDlgAtomButton, "削除", kPenIdDelete, kButton, 148, 116, 44, 12)
      .Build();
}

// Not-set popup: the list of uncovered width numbers, with IDOK to choose one and IDCANCEL to
// close.
std::vector<BYTE> NotSetTemplate() {
  return user::DialogTemplateBuilder()
      .Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE)
      .Rect(0, 0, 160, 150)
      .Font(9, "ＭＳ ゴシック")
      .Title("未設定一覧")
      .AddItem(kDlgAtomStatic, "線幅定義ﾃｰﾌﾞﾙ一覧", -1, SS_LEFT, 4, 3, 150, 9)
      .AddItem(kDlgAtomListBox, "", kPenIdNotSetList, kList, 4, 13, 152, 112)
      .AddItem(kDlgAtomButton, "選択", IDOK, kButton, 30, 130, 44, 14)
      .AddItem(kDlgAtomButton, "閉じる", IDCANCEL, kButton, 86, 130, 44, 14)
      .Build();
}

}  // namespace

// Registers this tool's two layout builders under the shared template ids, then the shared
// templates.
void VekPenWd_RegisterTemplates() {
  VekPen_RegisterLayouts({{kVekPenMainTemplate, MainTemplate}, {kVekPenNotSetTemplate, NotSetTemplate}});
  VekPen_RegisterTemplates();
}

VekPenMainTool VekPenWd_Tool() {
  VekPenMainTool tool;
  // layers false puts the width list in place of the layer list; row_entry formats the rows in the
  // form VekPenWd_RowEntry gives.
  tool.layers = false;
  tool.fill_lists = FillLists;
  tool.row_entry = VekPenWd_RowEntry;
  tool.not_set = NotSet;
  tool.pick = Pick;
  tool.next = Next;
  tool.chosen = Chosen;
  tool.switched = Switched;
  return tool;
}
