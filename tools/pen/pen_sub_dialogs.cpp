// vekpen's sub-dialogs and picks: the not-set list 12400, the check drawing
// 2300, and the figure picked in the monitor (or the next candidate).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "drawlib/prog_dlg.h"
#include "maker/idlist/idl_sort.h"
#include "maker/idlist/idlist_file.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/system.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "toolframe/dbcal.h"
#include "toolframe/dbcal_copy_requests.h"
#include "toolframe/displaylist/mdb.h"
#include "tools/frame/frame_host.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/pen/pen_cover.h"
#include "tools/pen/pen_dialog.h"
#include "tools/pen/pen_element_pen.h"
#include "tools/pen/pen_elements.h"
#include "tools/pen/pen_main_state.h"

namespace {

// The work table the not-set list decides by, and hands its choice back in.
VekPrnBlockPens g_work{};

// Child dialog 2 of the frame host, which is disabled and enabled together with the main dialog; 0
// when there is no host.
HWND SheetDialog() {
  VekFrameHost* host = VekFrame_Get();
  return host ? host->GetChildDialog(2) : 0;
}

void EnableDialogs(HWND main, bool flag) {
  EnableWindow(main, flag);
  if (HWND sheet = SheetDialog()) EnableWindow(sheet, flag);
}

// Records the sub-dialog in the main state, which lets callers refuse a second one while s.sub is
// set, and disables the sheet dialog. On failure the caller re-enables both dialogs.
HWND OpenSub(HWND main, int template_id, DLGPROC proc) {
  VekPenMainState& s = VekPenMain_State();
  HWND sub = VekFrame_SubDialogOpen(main, template_id, proc, 0);
  if (!sub) return 0;
  s.sub = sub;
  if (HWND sheet = SheetDialog()) EnableWindow(sheet, FALSE);
  return sub;
}

void Info(HWND owner, const char* text) { MessageBoxA(owner, text, "ﾍﾟﾝｸﾞﾙｰﾌﾟ設定", MB_OK | MB_ICONINFORMATION); }

struct CollectContext {
  VekPenEdit* edit;
  VekPenNotSet* list;
};

// Fills, images and covered figures are marked in the monitor; every other
// pair is listed.
void CollectPair(int32_t element, int16_t layer, int16_t pen, void* context) {
  auto* c = static_cast<CollectContext*>(context);
  const DlNode* node = MDB_FindPrm(element);
  const int kind = node ? std::abs(node->kind()) : 0;
  // A missing display node gives kind 0, so such an element is judged only by whether its pair is
  // covered; the kind's sign is dropped before the test.
  if (kind == 16 || kind == 20 || VekPen_Covers(g_work.layer_pens, g_work.layer_pen_count, layer, pen))
    MDB_HiliteElement(&c->edit->dbcb, element);
  else
    c->list->Add(layer, pen);
}

// The colour number of VEK pen n in the check drawing.
int CheckColour(int n) { return n <= 10 ? n : (n - 1) % 10 + 1; }

void RunCheck(HWND check) {
  VekPenMainState& s = VekPenMain_State();
  if (!s.edit || !s.edit->has_drawing) return;
  VekPenEdit& e = *s.edit;
  // Works on a copy so the current rows can be stored into it without changing the edited record.
  VekSheetRecord copy = *e.record;
  VekPenRows_Store(s.rows, &copy.print.block.body.pens);
  char drawing[96] = "";
  VekSheet_DrawingPath(&copy, drawing, sizeof drawing);
  // The sort writes an id list beside the drawing with the extension .IDL, which is deleted once
  // the colours are set.
  const std::string idl = Path_WithExt(drawing, ".IDL");
  if (!e.monitor_open) {
    std::printf("PenConfig_Display DB_OPEN_LONG Error![%s]\n", drawing);
    std::fflush(stdout);
    return;
  }
  if (Idl_PenSort(drawing, idl.c_str(), &copy.print.block) != 0) return;
  // Every element is reset to colour -1 first, so only elements listed under a pen get a colour.
  SETALLPRMCLR(-1);
  if (IdList* list = idlist_read_start(idl.c_str())) {
    // Lists 1..50 are read when the block has pen groups, otherwise 1..10; each non-empty list is
    // coloured and then redrawn in turn.
    const int last = copy.print.block.tail.pen_groups ? 50 : 10;
    for (int n = 1; n <= last; ++n) {
      if (idlist_read_count(list, n) <= 0) continue;
      int32_t element = 0;
      while (idlist_read(list, &element)) SETPRMCLR(element, CheckColour(n));
      WndMon_Redraw();
    }
    idlist_read_end(list);
  }
  WndMon_Redraw();
  DeleteFile(idl.c_str());
  (void)check;
}

void OpenCheck(HWND main) {
  VekPenMainState& s = VekPenMain_State();
  if (!s.edit || !s.edit->has_drawing || s.sub) return;
  EnableDialogs(main, false);
  HWND sub = OpenSub(main, kVekPenCheckTemplate, VekPenCheck_Proc);
  if (!sub) {
    EnableDialogs(main, true);
    return;
  }
  SetDlgItemTextA(sub, kPenIdCheckText, "VEKﾍﾟﾝNoが｢11｣以上の時は｢1｣からの色で表示します\n");
  // Bottom left of the screen, out of the monitor's way.
  RECT r;
  GetWindowRect(sub, &r);
  // The y value puts the dialog's bottom edge on the bottom of the screen, and an x of 0 keeps it
  // at the left.
  SetWindowPos(sub, 0, 0, GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace

VekPrnBlockPens& VekPenMain_Work() { return g_work; }

bool VekPenMain_WalkElements(VekPenEdit& e, void (*each)(int32_t, int16_t, int16_t, void*), void* context) {
  // Returns false without walking when the monitor is closed or the session cannot begin. Hilite
  // stays on for the whole walk so that callbacks can hilite elements.
  if (!e.monitor_open || DB_SESSION_BEGIN(&e.dbcb) != 0) return false;
  MDB_HiliteOn();
  VekPenElementReader reader;
  VekPen_StartElementWalk(&reader, &e.dbcb);
  int32_t element = 0;
  int16_t layer = 0, pen = 0;
  while (VekPen_NextElementLayerPen(&reader, &element, &layer, &pen)) each(element, layer, pen, context);
  MDB_HiliteOff();
  DB_SESSION_END(&e.dbcb);
  return true;
}

void VekPenMain_NothingNotSet(HWND main, bool opened) {
  VekPenMainState& s = VekPenMain_State();
  // When opened is false the walk never ran, so the empty list proves nothing; a stop box then
  // comes before the info box.
  if (!opened) MessageBoxA(main, "異常オープン", "ﾍﾟﾝｸﾞﾙｰﾌﾟ設定", MB_OK | MB_ICONSTOP);
  Info(main, "図形は、すべて定義されています。");
  EnableDialogs(main, true);
  if (s.edit) VekPen_ReloadMonitor(s.edit.get());
}

HWND VekPenMain_OpenNotSet(HWND main, const VekPenList& entries) {
  HWND sub = OpenSub(main, kVekPenNotSetTemplate, VekPenNotSet_Proc);
  if (!sub) {
    EnableDialogs(main, true);
    return 0;
  }
  for (const auto& e : entries) {
    const LRESULT at =
        SendDlgItemMessageA(sub, kPenIdNotSetList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.text.c_str()));
    SendDlgItemMessageA(sub, kPenIdNotSetList, LB_SETITEMDATA, static_cast<WPARAM>(at), e.data);
  }
  // OK stays off until a list line is selected, which VekPenNotSet_Proc sees as LBN_SELCHANGE.
  EnableWindow(GetDlgItem(sub, IDOK), FALSE);
  return sub;
}

void VekPenMain_LayerPenNotSet(HWND main) {
  VekPenMainState& s = VekPenMain_State();
  if (!s.edit || !s.edit->has_drawing || s.sub) return;
  EnableDialogs(main, false);
  // The work table is cleared and refilled from the rows as they stand in the dialog, so coverage
  // is judged on the current rows.
  g_work = VekPrnBlockPens{};
  VekPenRows_Store(s.rows, &g_work);
  ProgDlg_Open(main, 0, "只今、処理中");
  VekPenNotSet list;
  CollectContext context{s.edit.get(), &list};
  const bool opened = VekPenMain_WalkElements(*s.edit, CollectPair, &context);
  ProgDlg_Close();
  WndMon_Redraw();
  if (list.size() == 0) {
    VekPenMain_NothingNotSet(main, opened);
    return;
  }
  VekPenList entries;
  for (const auto& [layer, pen] : list.Pairs()) {
    char text[64];
    // Layers outside 1..999 get an empty name, so layer_name is never indexed out of range.
    const char* name = layer >= 1 && layer <= kVekPenMaxLayer ? s.edit->scan->layer_name[layer].data() : "";
    std::snprintf(text, sizeof text, " %3hd (%-16s) %3hd", layer, name, pen);
    // Layer and pen are packed as layer*65536+pen, and VekPenNotSet_Proc splits them with / and %:
    // layer 3 with pen 7 gives 196615.
    entries.push_back({text, layer * 65536L + pen});
  }
  VekPenMain_OpenNotSet(main, entries);
}

bool VekPenMain_TakeCandidate(int32_t first, int16_t* layer, int16_t* pen) {
  VekPenMainState& s = VekPenMain_State();
  VekPenEdit& e = *s.edit;
  // Walks the found elements from first until one has a layer and pen; the loop ends when the
  // search yields 0 or less.
  for (int32_t element = first; element > 0; element = VekDb_SearchNext(&e.dbcb)) {
    int kind = 0;
    if (!VekPen_ElementLayerPen(&e.dbcb, element, layer, pen, &kind)) continue;
    MDB_HiliteOff();
    if (e.picked > 0) MDB_HiliteElement(&e.dbcb, e.picked);
    MDB_HiliteOn();
    MDB_HiliteElement(&e.dbcb, element);
    MDB_HiliteOff();
    // picked must be above 0 before VekPenMain_LayerPenNext will continue the search from it.
    e.picked = element;
    WndMon_Redraw();
    return true;
  }
  // When no element has a layer and pen, the result is a short beep and no selection.
  Beep(500, 100);
  return false;
}

void VekPenMain_LayerPenPick(HWND main, LPARAM point) {
  VekPenMainState& s = VekPenMain_State();
  if (!s.edit || !s.edit->monitor_open || s.sub) return;
  double x = 0, y = 0, aperture = 0;
  // A nonzero return from the pick means no point was taken, and nothing happens.
  if (WndMon_PickPoint(point, &x, &y, &aperture) != 0) return;
  int16_t layer = 0, pen = 0;
  if (VekPenMain_TakeCandidate(DB_SEARCH_AREA(&s.edit->dbcb, x, y, aperture), &layer, &pen))
    VekPenMain_SelectPair(main, layer, pen);
}

void VekPenMain_LayerPenNext(HWND main) {
  VekPenMainState& s = VekPenMain_State();
  // Next needs an earlier pick, because it continues the search that pick started.
  if (!s.edit || !s.edit->monitor_open || s.edit->picked <= 0 || s.sub) return;
  int16_t layer = 0, pen = 0;
  if (VekPenMain_TakeCandidate(VekDb_SearchNext(&s.edit->dbcb), &layer, &pen)) VekPenMain_SelectPair(main, layer, pen);
}

void VekPenMain_SubCommand(HWND main, int command) {
  if (command == kVekPenCmdCheck) OpenCheck(main);
}

void VekPenMain_SubEnded(HWND main, HWND sub, LPARAM lp) {
  VekPenMainState& s = VekPenMain_State();
  // Ends from any window other than the open sub-dialog are ignored, including a second end for
  // one that is already closed.
  if (!sub || sub != s.sub) return;
  VekFrame_SubDialogClose(main, sub);
  DestroyWindow(sub);
  s.sub = 0;
  EnableDialogs(main, true);
  if (s.edit) {
    // -1 clears the pick, so Next does nothing until a new pick is made.
    s.edit->picked = -1;
    VekPen_ReloadMonitor(s.edit.get());
  }
  VekFrame_SetEnterTarget(main);
  // Only the not-set list's Choose end carries this lp; the pair it passes is the one
  // VekPenNotSet_Proc wrote into g_work.layer_pens[0].
  if (lp == kVekPenNotSetTemplate + kVekPenSubChosen && VekPenMain_Tool().chosen)
    VekPenMain_Tool().chosen(main, g_work.layer_pens[0]);
}

namespace {
void ChosenPair(HWND main, const VekLayerPenEntry& pair) { VekPenMain_SelectPair(main, pair.layer, pair.pen); }
}  // namespace

VekPenMainTool VekPenMain_LayerPenTool() {
  VekPenMainTool tool;
  tool.not_set = VekPenMain_LayerPenNotSet;
  tool.pick = VekPenMain_LayerPenPick;
  tool.next = VekPenMain_LayerPenNext;
  tool.chosen = ChosenPair;
  return tool;
}

INT_PTR VekPenNotSet_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  HWND main = VekPenMain_State().dialog;
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && LOWORD(wp) == kPenIdNotSetList && HIWORD(wp) == LBN_SELCHANGE) {
    EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    const LRESULT at = SendDlgItemMessageA(dialog, kPenIdNotSetList, LB_GETCURSEL, 0, 0);
    if (at < 0) return TRUE;
    const long data = static_cast<long>(SendDlgItemMessageA(dialog, kPenIdNotSetList, LB_GETITEMDATA,
                                                            static_cast<WPARAM>(at), 0));
    // Unpacks the item data, so 196615 gives layer 3 and pen 7, and hands the pair back through
    // entry 0 of the work table.
    g_work.layer_pens[0] = VekLayerPenEntry{int16_t(data / 65536), int16_t(data % 65536), 0};
    // Posted rather than sent, so the main dialog destroys this sub-dialog only after this handler
    // has returned.
    PostMessageA(main, WM_USER_PENSUBEND, static_cast<WPARAM>(dialog), kVekPenNotSetTemplate + kVekPenSubChosen);
    return TRUE;
  }
  if ((msg == WM_COMMAND && LOWORD(wp) == IDCANCEL) || msg == WM_CLOSE) {
    PostMessageA(main, WM_USER_PENSUBEND, static_cast<WPARAM>(dialog), 0);
    return TRUE;
  }
  return FALSE;
}

INT_PTR VekPenCheck_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  HWND main = VekPenMain_State().dialog;
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    // The check runs each time OK is pressed, and the dialog stays open until it is closed.
    RunCheck(dialog);
    return TRUE;
  }
  if ((msg == WM_COMMAND && LOWORD(wp) == IDCANCEL) || msg == WM_CLOSE) {
    PostMessageA(main, WM_USER_PENSUBEND, static_cast<WPARAM>(dialog), 0);
    return TRUE;
  }
  return FALSE;
}
