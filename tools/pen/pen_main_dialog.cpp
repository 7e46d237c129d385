// Dialog 12000 of vekpen: the layer, pen and VEK pen lists of the current
// sheet, the three number edits and the 50 pen-group rows. The rows table
// is the truth; every change goes into the sheet's pen groups at once, so
// a switch of sheets keeps it and OK only has to write it once more.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "toolframe/dlg_template_box.h"
#include "tools/frame/frame_host.h"
#include "tools/monitor/monitor.h"
#include "tools/pen/pen_dialog.h"
#include "tools/pen/pen_edit.h"
#include "tools/pen/pen_job.h"
#include "tools/pen/pen_lists.h"
#include "tools/pen/pen_main_state.h"
#include "tools/pen/pen_rows.h"
#include "tools/pen/pen_sub_data.h"

namespace {

// Shared with the sub-dialogs through VekPenMain_State, and reset to a fresh state on WM_DESTROY.
VekPenMainState g_main;
// Starts as vekpen's layer-and-pen parts until VekPenMain_SetTool replaces it; a null fill_lists
// falls back to FillLayerPenLists, and null not_set, next, pick and switched hooks are skipped.
VekPenMainTool g_tool = VekPenMain_LayerPenTool();

LRESULT Send(HWND dialog, int id, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
  return SendDlgItemMessageA(dialog, id, msg, wp, lp);
}

// The pixels a list needs to show these entries whole (the text's margins
// included), measured with the list's font.
int EntriesWidth(HWND list, const VekPenListEntry* first, size_t count) {
  HDC dc = GetDC(list);
  if (dc == 0) return 0;
  HGDIOBJ old = SelectObject(dc, static_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)));
  int widest = 0;
  for (size_t i = 0; i < count; ++i) {
    SIZE size{};
    const std::string& t = first[i].text;
    if (GetTextExtentPoint32A(dc, t.c_str(), static_cast<int>(t.size()), &size)) widest = std::max(widest, size.cx);
  }
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  // Four pixels are added for the margins, e.g. a widest text of 120 gives 124; when no text could
  // be measured the result stays 0.
  return widest == 0 ? 0 : widest + 4;
}

// A list with WS_HSCROLL scrolls sideways to its widest entry.
void FitExtent(HWND dialog, int id, const VekPenListEntry* first, size_t count, bool refill) {
  HWND list = GetDlgItem(dialog, id);
  // A refill starts from 0 so the extent can shrink to the new entries; an append keeps the
  // current extent and only widens it.
  const int kept = refill ? 0 : static_cast<int>(SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0));
  SendMessageA(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(std::max(kept, EntriesWidth(list, first, count))), 0);
}

void FillList(HWND dialog, int id, const VekPenList& list) {
  Send(dialog, id, LB_RESETCONTENT);
  for (const auto& e : list) {
    // The item data goes to the index LB_ADDSTRING returns, which is where the string was placed.
    const LRESULT at = Send(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.text.c_str()));
    Send(dialog, id, LB_SETITEMDATA, static_cast<WPARAM>(at), e.data);
  }
  FitExtent(dialog, id, list.data(), list.size(), true);
}

// Linear search by item data; -1 when no entry holds it, which SelectData passes to LB_SETCURSEL
// to clear the selection.
int FindData(HWND dialog, int id, long data) {
  const int count = static_cast<int>(Send(dialog, id, LB_GETCOUNT));
  for (int i = 0; i < count; ++i)
    if (Send(dialog, id, LB_GETITEMDATA, static_cast<WPARAM>(i)) == data) return i;
  return -1;
}

// The selected entry's data, -1 without a selection. Without a layer list
// every row is on layer 0.
long Selected(HWND dialog, int id) {
  if (id == kPenIdLayers && !g_tool.layers) return 0;
  const LRESULT at = Send(dialog, id, LB_GETCURSEL);
  return at < 0 ? -1 : static_cast<long>(Send(dialog, id, LB_GETITEMDATA, static_cast<WPARAM>(at)));
}

// LB_GETCURSEL gives -1 without a selection, so the row number is 0 then; callers test r >= 1 or
// let the row functions reject 0.
int SelectedRow(HWND dialog) { return static_cast<int>(Send(dialog, kPenIdRows, LB_GETCURSEL)) + 1; }

void AppendEntry(HWND dialog, int id, const VekPenListEntry& e) {
  const LRESULT at = Send(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.text.c_str()));
  Send(dialog, id, LB_SETITEMDATA, static_cast<WPARAM>(at), e.data);
  FitExtent(dialog, id, &e, 1, false);
}

// Counts the VEK pen list with entry 0 included; the row lines are checked against this count.
int VekEntries(HWND dialog) { return static_cast<int>(Send(dialog, kPenIdVekPens, LB_GETCOUNT)); }

void ShowRow(HWND dialog, int r) {
  // The line is rebuilt from the table, so the list shows the table's current state.
  const VekPenListEntry e = g_tool.row_entry(r, g_main.rows.row[r], VekEntries(dialog));
  // Deleting the string can drop the selection, so the index is saved here and put back after the
  // insert at the same place.
  const LRESULT selected = Send(dialog, kPenIdRows, LB_GETCURSEL);
  Send(dialog, kPenIdRows, LB_DELETESTRING, static_cast<WPARAM>(r - 1));
  Send(dialog, kPenIdRows, LB_INSERTSTRING, static_cast<WPARAM>(r - 1), reinterpret_cast<LPARAM>(e.text.c_str()));
  Send(dialog, kPenIdRows, LB_SETITEMDATA, static_cast<WPARAM>(r - 1), e.data);
  Send(dialog, kPenIdRows, LB_SETCURSEL, static_cast<WPARAM>(selected));
}

void ShowRows(HWND dialog) {
  VekPenList rows;
  // VekEntries reads the VEK pen list as it is now, so that list must be filled before the rows,
  // as FillLists does.
  for (int r = 1; r <= kVekPenRows; ++r) rows.push_back(g_tool.row_entry(r, g_main.rows.row[r], VekEntries(dialog)));
  // FillList resets the list; the saved selection index is restored afterwards.
  const LRESULT selected = Send(dialog, kPenIdRows, LB_GETCURSEL);
  FillList(dialog, kPenIdRows, rows);
  Send(dialog, kPenIdRows, LB_SETCURSEL, static_cast<WPARAM>(selected));
}

// Every change of the rows goes into the sheet's pen groups at once.
void SyncRecord() {
  // Without an edit object or record only the table changes; Store packs the set rows, so the
  // record has no gaps even when the table does.
  if (g_main.edit && g_main.edit->record) VekPenRows_Store(g_main.rows, &g_main.edit->record->print.block.body.pens);
}

void EnableStoreButtons(HWND dialog) {
  // Each list needs a selection; without a layer list Selected returns 0 for layers, so only the
  // pen and VEK pen lists count then.
  const bool all = Selected(dialog, kPenIdLayers) >= 0 && Selected(dialog, kPenIdPens) >= 0 &&
                   Selected(dialog, kPenIdVekPens) >= 0;
  const int r = SelectedRow(dialog);
  // Append and Insert also need an empty row after the selected one; e.g. with rows 1..50 all set,
  // both stay disabled.
  const bool room = r >= 1 && VekPenRows_EmptyBelow(g_main.rows, r) != 0;
  EnableWindow(GetDlgItem(dialog, kPenIdChange), all && r >= 1);
  EnableWindow(GetDlgItem(dialog, kPenIdAppend), all && room);
  EnableWindow(GetDlgItem(dialog, kPenIdInsert), all && room);
}

void SelectData(HWND dialog, int id, long data) {
  Send(dialog, id, LB_SETCURSEL, static_cast<WPARAM>(FindData(dialog, id, data)));
}

void ShowNumber(HWND dialog, int list, int edit) {
  const long data = Selected(dialog, list);
  if (data < 0) SetDlgItemTextA(dialog, edit, "");
  else SetDlgItemInt(dialog, edit, static_cast<UINT>(data), FALSE);
}

void ShowRowValues(HWND dialog, int r) {
  const VekPenRow& row = g_main.rows.row[r];
  // All three selections are cleared first, so an empty row, or a value no list holds, shows no
  // selection and an empty edit.
  for (int id : {kPenIdLayers, kPenIdPens, kPenIdVekPens}) Send(dialog, id, LB_SETCURSEL, static_cast<WPARAM>(-1));
  if (row.set) {
    SelectData(dialog, kPenIdLayers, row.layer);
    SelectData(dialog, kPenIdPens, row.pen);
    SelectData(dialog, kPenIdVekPens, row.vek_pen);
  }
  ShowNumber(dialog, kPenIdLayers, kPenIdLayerEdit);
  ShowNumber(dialog, kPenIdPens, kPenIdPenEdit);
  ShowNumber(dialog, kPenIdVekPens, kPenIdVekPenEdit);
  SetDlgItemInt(dialog, kPenIdRowEdit, static_cast<UINT>(r), FALSE);
  EnableStoreButtons(dialog);
}

// The three selections into row r.
bool StoreRow(HWND dialog, int r) {
  const long layer = Selected(dialog, kPenIdLayers), pen = Selected(dialog, kPenIdPens),
             vek = Selected(dialog, kPenIdVekPens);
  // Fails when any list has no selection; VekPenRows_Set also fails for r outside 1..50, e.g. 0
  // when no row is selected. The table is then unchanged.
  if (layer < 0 || pen < 0 || vek < 0) return false;
  if (!VekPenRows_Set(&g_main.rows, r, VekPenRow{true, int16_t(layer), int16_t(pen), int16_t(vek)})) return false;
  ShowRow(dialog, r);
  SyncRecord();
  return true;
}

void SelectRow(HWND dialog, int r) {
  Send(dialog, kPenIdRows, LB_SETCURSEL, static_cast<WPARAM>(r - 1));
  SetDlgItemInt(dialog, kPenIdRowEdit, static_cast<UINT>(r), FALSE);
  EnableStoreButtons(dialog);
}

void FillLayerPenLists(HWND dialog, VekPenEdit& e) {
  const VekPrnBlockPens& groups = e.record->print.block.body.pens;
  FillList(dialog, kPenIdLayers, VekPen_LayerEntries(*e.scan, groups));
  FillList(dialog, kPenIdPens, VekPen_PenEntries(*e.scan, e.record->print.block.drawing_kind_id, groups));
}

void FillLists(HWND dialog) {
  VekPenEdit& e = *g_main.edit;
  // The table is reloaded from the sheet's pen groups, dropping the rows of the sheet shown
  // before.
  VekPenRows_Load(e.record->print.block.body.pens, &g_main.rows);
  if (g_tool.fill_lists) g_tool.fill_lists(dialog, e);
  else FillLayerPenLists(dialog, e);
  // Filled before ShowRows, whose lines are checked against this list's count.
  FillList(dialog, kPenIdVekPens, VekPen_VekPenEntries(*e.record, e.mode));
  ShowRows(dialog);
  SelectRow(dialog, 1);
  ShowRowValues(dialog, 1);
  // Adding a layer or pen through the number dialog is enabled only in kVekPenModeNoDrawing.
  const bool typed = e.mode == kVekPenModeNoDrawing;
  EnableWindow(GetDlgItem(dialog, kPenIdAddLayer), typed);
  EnableWindow(GetDlgItem(dialog, kPenIdAddPen), typed);
}

// A layer or pen typed or asked for: selected, added first when missing.
void SelectTyped(HWND dialog, int list, long value) {
  if (FindData(dialog, list, value) < 0) {
    const VekPenScan& scan = *g_main.edit->scan;
    char text[64];
    if (list == kPenIdLayers) {
      // A missing layer gets a line with its number right-aligned in three places, a blank name
      // padded to 16 characters in the parentheses, then [未登録].
      std::snprintf(text, sizeof text, "%3ld (%-16s) [未登録]", value, "");
    } else {
      // A missing pen is marked [未使用] only when VekPen_PenUsed says no figure of the scan uses it.
      std::snprintf(text, sizeof text, "%4ld (%-16s) %s", value, "",
                    VekPen_PenUsed(scan, static_cast<int>(value)) ? "" : "[未使用]");
    }
    // AppendEntry only widens the horizontal extent to fit the new line.
    AppendEntry(dialog, list, VekPenListEntry{text, value});
  }
  SelectData(dialog, list, value);
}

// Typed numbers are taken when their edit loses the focus. A number past
// what the tables hold (layer 999, pen 9999) is refused: the edit shows
// the selection it had.
void TakeTyped(HWND dialog, int edit) {
  char text[16] = "";
  GetDlgItemTextA(dialog, edit, text, sizeof text);
  // An empty edit is ignored: nothing is selected or changed.
  if (!text[0]) return;
  // atol gives 0 for text that is not a number, and negatives become 0, so e.g. "abc" selects
  // layer 0.
  long value = std::atol(text);
  if (value < 0) value = 0;
  switch (edit) {
    case kPenIdLayerEdit:
      // A refused value breaks to ShowNumber below, which puts back the number of the current
      // selection.
      if (value > kVekPenMaxLayer) break;
      SelectTyped(dialog, kPenIdLayers, value);
      break;
    case kPenIdPenEdit:
      if (value > kVekPenMaxPen) break;
      SelectTyped(dialog, kPenIdPens, value);
      break;
    case kPenIdVekPenEdit:
      // A VEK pen the list lacks falls back to entry 0, e.g. 60 when only 1..10 are listed.
      if (FindData(dialog, kPenIdVekPens, value) < 0) value = 0;
      SelectData(dialog, kPenIdVekPens, value);
      break;
    case kPenIdRowEdit:
      // Rows are 1..50; 0 would write before the first row.
      if (value < 1 || value > kVekPenRows) return;
      // The row edit stores the three selections into the typed row; nothing moves when a
      // selection is missing.
      if (!StoreRow(dialog, static_cast<int>(value))) return;
      // After row 50 there is no next row, so the box is shown and row 50 stays selected;
      // otherwise the next row is selected for the next entry.
      if (value == kVekPenRows) {
        MessageBoxA(dialog, "これ以上は設定出来ません。", "ﾍﾟﾝｸﾞﾙｰﾌﾟ設定", MB_OK | MB_ICONEXCLAMATION);
        SelectRow(dialog, kVekPenRows);
        return;
      }
      SelectRow(dialog, static_cast<int>(value) + 1);
      return;
  }
  // Reached by the three number edits only; the row edit returns above.
  ShowNumber(dialog, edit == kPenIdLayerEdit ? kPenIdLayers : edit == kPenIdPenEdit ? kPenIdPens : kPenIdVekPens,
             edit);
  EnableStoreButtons(dialog);
}

// Settings of the number dialog: title, range text, text limit in characters, screen position, the
// largest value accepted, and the result, -1 until OK takes a number.
struct NumberAsk {
  const char* title;
  const char* range;
  int digits;
  POINT at;
  int max;
  long value = -1;
};

INT_PTR NumberProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  // Before WM_INITDIALOG this slot holds no pointer; WM_INITDIALOG stores the lp AskAndAdd passes,
  // and later messages read it here.
  auto* ask = reinterpret_cast<NumberAsk*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lp);
    ask = reinterpret_cast<NumberAsk*>(lp);
    SetWindowTextA(dialog, ask->title);
    SetDlgItemTextA(dialog, kPenIdNumberRange, ask->range);
    SendDlgItemMessageA(dialog, kPenIdNumber, EM_LIMITTEXT, static_cast<WPARAM>(ask->digits), 0);
    SetWindowPos(dialog, 0, ask->at.x, ask->at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    char text[16] = "";
    GetDlgItemTextA(dialog, kPenIdNumber, text, sizeof text);
    long v = -1;
    // Only the stated range is accepted.
    if (std::sscanf(text, "%ld", &v) != 1 || v < 1 || v > ask->max) {
      // E.g. 0 or 1000 for a layer, or text without digits, beeps and keeps the dialog open.
      MessageBeep(MB_ICONEXCLAMATION);
      return TRUE;
    }
    ask->value = v;
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

// The number asked for a new layer and for a new pen, each held while its
// dialog runs.
VekPenSubData<NumberAsk> g_new_layer("メモリを解放していません!(VekDlg_InpNewLay)");
VekPenSubData<NumberAsk> g_new_pen("メモリを解放していません!(VekDlg_InpNewPen)");

void AskAndAdd(HWND dialog, bool layer) {
  VekPenSubData<NumberAsk>& data = layer ? g_new_layer : g_new_pen;
  bool made = false;
  // made tells whether the holder created the NumberAsk now; only then are its settings filled in.
  NumberAsk* ask = data.Open(dialog, &made);
  if (!ask) return;
  if (made)
    *ask = layer ? NumberAsk{"層番号 追加ｳｨﾝﾄﾞ", "番号の入力範囲(1～999)", 3, {200, 600}, kVekPenMaxLayer}
                 : NumberAsk{"ペン番号 追加ｳｨﾝﾄﾞ", "番号の入力範囲(1～9999)", 4, {500, 600}, kVekPenMaxPen};
  // Reset on each run so a cancelled run leaves -1.
  ask->value = -1;
  const INT_PTR answer =
      Dlg_BoxFromTemplate(0, kVekPenNumberTemplate, dialog, NumberProc, reinterpret_cast<LPARAM>(ask));
  // The value is copied out before Close, after which ask is not used.
  const long value = ask->value;
  data.Close(made);
  // Cancel or no accepted number changes nothing; otherwise the number is selected, added first
  // when missing, and shown in its edit.
  if (answer != IDOK || value < 0) return;
  SelectTyped(dialog, layer ? kPenIdLayers : kPenIdPens, value);
  ShowNumber(dialog, layer ? kPenIdLayers : kPenIdPens, layer ? kPenIdLayerEdit : kPenIdPenEdit);
  EnableStoreButtons(dialog);
}

void SwitchTo(HWND dialog, VekSheetRecord* record) {
  // The old edit object is closed and released before the new sheet's is made.
  if (g_main.edit) VekPen_CloseEdit(g_main.edit.get());
  g_main.edit.reset();
  g_main.edit = VekPen_SwitchSheet(dialog, record, VekPen_Job().mode);
  // The tool hook sees the new edit object before the lists are filled; when none could be made,
  // the lists keep their old contents.
  if (g_main.edit && g_tool.switched) g_tool.switched(*g_main.edit);
  if (g_main.edit) FillLists(dialog);
}

void CopyCondition(HWND, void* buffer) {
  if (!buffer || !g_main.edit) return;
  // The rows go into a copy of the print condition, leaving the record as it is;
  // kVekPenConditionSize bytes of the copy land in the caller's buffer.
  VekPrintCondition copy = g_main.edit->record->print;
  VekPenRows_Store(g_main.rows, &copy.block.body.pens);
  std::memcpy(buffer, &copy, kVekPenConditionSize);
}

void InsertEmptyRow(HWND dialog) {
  const int r = SelectedRow(dialog);
  // Fails with no selected row (r 0) or no empty row at or below r.
  if (!VekPenRows_InsertEmpty(&g_main.rows, r)) return;
  ShowRows(dialog);
  SyncRecord();
  // Row r is now empty, so the three lists show no selection.
  ShowRowValues(dialog, r);
}

void Command(HWND dialog, int id, int code) {
  switch (id) {
    case kPenIdLayers:
    case kPenIdPens:
    case kPenIdVekPens:
      if (code == LBN_SELCHANGE) {
        ShowNumber(dialog, id, id == kPenIdLayers ? kPenIdLayerEdit : id == kPenIdPens ? kPenIdPenEdit : kPenIdVekPenEdit);
        EnableStoreButtons(dialog);
      }
      return;
    case kPenIdRows:
      if (code == LBN_SELCHANGE) ShowRowValues(dialog, SelectedRow(dialog));
      return;
    case kPenIdLayerEdit:
    case kPenIdPenEdit:
    case kPenIdVekPenEdit:
    case kPenIdRowEdit:
      if (code == EN_KILLFOCUS) TakeTyped(dialog, id);
      return;
    case kPenIdChange:
      StoreRow(dialog, SelectedRow(dialog));
      return;
    case kPenIdAppend: {
      // The first empty row after the selection receives the triple and is then selected; 0 means
      // there is none.
      const int r = VekPenRows_EmptyBelow(g_main.rows, SelectedRow(dialog));
      if (r && StoreRow(dialog, r)) SelectRow(dialog, r);
      return;
    }
    case kPenIdInsert: {
      const int r = SelectedRow(dialog);
      const long layer = Selected(dialog, kPenIdLayers), pen = Selected(dialog, kPenIdPens),
                 vek = Selected(dialog, kPenIdVekPens);
      // Nothing changes unless all three selections exist and the shift opens an empty slot at r.
      if (layer < 0 || pen < 0 || vek < 0 || !VekPenRows_InsertEmpty(&g_main.rows, r)) return;
      // Row r was just emptied, so the triple lands there and the old rows sit one lower, e.g.
      // with rows 1..3 set and r 2, old rows 2 and 3 become 3 and 4.
      VekPenRows_Set(&g_main.rows, r, VekPenRow{true, int16_t(layer), int16_t(pen), int16_t(vek)});
      ShowRows(dialog);
      SyncRecord();
      SelectRow(dialog, r);
      return;
    }
    case kPenIdDelete: {
      const int r = SelectedRow(dialog);
      // An empty or unselected row has nothing to delete.
      if (r < 1 || !g_main.rows.row[r].set) return;
      // One set row must remain, so deleting the last one is refused with a box.
      if (VekPenRows_SetCount(g_main.rows) <= 1) {
        MessageBoxA(dialog, "最後の設定項目は削除出来ません。", "ﾍﾟﾝｸﾞﾙｰﾌﾟ設定", MB_OK | MB_ICONEXCLAMATION);
        return;
      }
      // The row becomes a gap in the table; Store packs the rest when writing to the sheet.
      VekPenRows_Clear(&g_main.rows, r);
      ShowRow(dialog, r);
      SyncRecord();
      ShowRowValues(dialog, r);
      return;
    }
    case kPenIdAddLayer:
    case kPenIdAddPen:
      AskAndAdd(dialog, id == kPenIdAddLayer);
      return;
    case IDOK:
      // The host's OK: the rows into the sheet, in order, without gaps.
      SyncRecord();
      return;
  }
}

// Enter moves through the three number edits and the row edit.
void NextEdit(HWND dialog) {
  // Enter cycles layer, pen, VEK pen, row edit and back to layer; when the focus is elsewhere, the
  // layer edit comes next.
  static const int kChain[] = {kPenIdLayerEdit, kPenIdPenEdit, kPenIdVekPenEdit, kPenIdRowEdit};
  const int focused = GetDlgCtrlID(GetFocus());
  int next = kChain[0];
  for (int i = 0; i < 4; ++i)
    if (kChain[i] == focused) next = kChain[(i + 1) % 4];
  SetFocus(GetDlgItem(dialog, next));
  // Selects the whole text so typing replaces it.
  SendDlgItemMessageA(dialog, next, EM_SETSEL, 0, -1);
}

}  // namespace

VekPenMainState& VekPenMain_State() { return g_main; }

void VekPenMain_SetTool(const VekPenMainTool& tool) { g_tool = tool; }
const VekPenMainTool& VekPenMain_Tool() { return g_tool; }
void VekPenMain_FillList(HWND dialog, int id, const VekPenList& list) { FillList(dialog, id, list); }
void VekPenMain_AppendEntry(HWND dialog, int id, const VekPenListEntry& e) { AppendEntry(dialog, id, e); }
bool VekPenMain_SelectData(HWND dialog, int id, long data) {
  SelectData(dialog, id, data);
  // SelectData has already selected or cleared; the second search only reports whether an entry
  // holds the data.
  return FindData(dialog, id, data) >= 0;
}
void VekPenMain_EnableStoreButtons(HWND dialog) { EnableStoreButtons(dialog); }

INT_PTR VekPenMain_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      g_main.dialog = dialog;
      return TRUE;
    case WM_COMMAND:
      Command(dialog, LOWORD(wp), HIWORD(wp));
      return TRUE;
    case WM_CHAR:
      // Enter (13) steps through the edits only with an edit object and a tool that has the layer
      // list.
      if (wp == 13 && g_main.edit && g_tool.layers) NextEdit(dialog);
      return TRUE;
    case WM_VKEYTOITEM:
      // "-" in the row list: an empty row at the selection.
      if (static_cast<HWND>(lp) == GetDlgItem(dialog, kPenIdRows) &&
          (LOWORD(wp) == VK_OEM_MINUS || LOWORD(wp) == VK_SUBTRACT)) {
        InsertEmptyRow(dialog);
        // -2 tells the list box the key is handled; -1 below lets it do its default action.
        return -2;
      }
      return -1;
    case WM_USER_PENCMD:
      switch (wp) {
        case kVekPenCmdSwitch:
          SwitchTo(dialog, reinterpret_cast<VekSheetRecord*>(lp));
          return TRUE;
        case kVekPenCmdCondition:
          CopyCondition(dialog, reinterpret_cast<void*>(lp));
          return TRUE;
        case kVekPenCmdNotSet:
          if (g_tool.not_set) g_tool.not_set(dialog);
          return TRUE;
        case kVekPenCmdNext:
          if (g_tool.next) g_tool.next(dialog);
          return TRUE;
        case kVekPenCmdCheck:
          // wp here is kVekPenCmdCheck, passed on as the command number.
          VekPenMain_SubCommand(dialog, static_cast<int>(wp));
          return TRUE;
      }
      // Unknown pen commands are taken as handled without action.
      return TRUE;
    case WM_USER_PENSUBEND:
      VekPenMain_SubEnded(dialog, static_cast<HWND>(wp), lp);
      return TRUE;
    case WM_MON_CLICK:
      if (g_tool.pick) g_tool.pick(dialog, lp);
      return TRUE;
    case WM_DESTROY:
      // The edit object and the not-set work table are closed before the state is reset, so a
      // later WM_INITDIALOG starts from nothing.
      if (g_main.edit) VekPen_CloseEdit(g_main.edit.get());
      VekPenMain_CloseWork();
      g_main = VekPenMainState{};
      return FALSE;
  }
  // Messages not handled above may be the monitor's error notices.
  if (VekPen_MonitorMessage(dialog, msg, wp, lp)) return TRUE;
  return FALSE;
}

bool VekPen_MonitorMessage(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER_PENMONMSG) {
    char text[64];
    // The box shows wp and lp as plain numbers.
    std::snprintf(text, sizeof text, "ﾍﾟﾝｸﾞﾙｰﾌﾟ MonMsg %d %d", static_cast<int>(wp), static_cast<int>(lp));
    MessageBoxA(dialog, text, "ﾍﾟﾝｸﾞﾙｰﾌﾟ設定", MB_OK | MB_ICONSTOP);
    return true;
  }
  if (msg == WM_USER_PENMONFAIL) {
    MessageBoxA(dialog, "ﾍﾟﾝｸﾞﾙｰﾌﾟ Mon Fail", "ﾍﾟﾝｸﾞﾙｰﾌﾟ設定", MB_OK | MB_ICONSTOP);
    return true;
  }
  return false;
}

void VekPenMain_SelectPair(HWND dialog, int layer, int pen) {
  // Without an edit object SelectTyped would have no scan to read, so nothing is done.
  if (!g_main.edit) return;
  SelectTyped(dialog, kPenIdLayers, layer);
  SelectTyped(dialog, kPenIdPens, pen);
  ShowNumber(dialog, kPenIdLayers, kPenIdLayerEdit);
  ShowNumber(dialog, kPenIdPens, kPenIdPenEdit);
  EnableStoreButtons(dialog);
}
