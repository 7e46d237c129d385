/*
 * Runs the batch placement dialog from one shared BatchState. Init builds one BatchEntry per
 * linked sheet record, fills the paper and sheet lists and the edits, and builds a temporary draft
 * that the monitor shows. Edits, buttons and monitor clicks change either the current entry or the
 * first record's paper in place. Most of these changes end in AfterChange, which recomposes the
 * entry's matrix and redraws the monitor. Command 1 commits a field still in progress, then
 * VekBatch_Apply writes every entry into its record. Close, reached from both WM_CLOSE and
 * WM_DESTROY, hides the monitor and deletes the draft.
 */
#include "tools/batch/batch_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "drawlib/system_calls.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "toolframe/dbcal.h"
#include "toolframe/dlg_edit.h"
#include "toolframe/dlg_show.h"
#include "toolframe/drafts/drafts.h"
#include "toolframe/msg_box.h"
#include "toolframe/placement/paper_sizes.h"
#include "toolframe/printsheet/sheet_links.h"
#include "tools/batch/batch_rules.h"
#include "tools/controls/ctl_lists.h"
#include "tools/frame/frame_host.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/printerfiles/printer_ppt.h"

namespace {

struct BatchState {
  // Head of the linked records. Its paper is edited directly and Apply copies it onto every
  // drawing record.
  VekSheetRecord* first = nullptr;
  // Number of records found by walking VekSheet_Next from first.
  int count = 0;
  // One entry per record, in record order, so an index here is also a record index.
  std::vector<BatchEntry> entries;
  // Index of the entry being edited. Current() treats any out-of-range value as no entry.
  int current = 0;
  // Id of the edit that last got focus, or 0 before any has.
  int focus = 0;
  // Set only when BuildMonitor made the temporary draft, so Close deletes only a draft that
  // exists.
  bool draft_made = false;
  // Keeps the clipboard warning to one box per dialog session; Init resets it.
  bool warned = false;
};

// A function-static instance, so every handler and the window procedure share this one state.
BatchState& S() {
  static BatchState state;
  return state;
}

BatchEntry* Current() {
  BatchState& s = S();
  return s.current >= 0 && s.current < static_cast<int>(s.entries.size()) ? &s.entries[s.current] : nullptr;
}

std::string FrameText(const VekSheetRecord* r) {
  // strnlen bounds the copy, so a name that fills the whole field without a terminator is still
  // read safely.
  return std::string(r->print.name, strnlen(r->print.name, sizeof r->print.name));
}

// Frame i into the monitor drawing "*", marked when current.
void DrawFrame(int i, bool current) {
  const BatchEntry& e = S().entries[i];
  // Non-drawing entries have no record, so they have no frame to draw.
  if (!e.drawing) return;
  MachineFrameDraft_SheetEdit_Multi(i, current ? 1 : 0, FrameText(e.record).c_str(), e.record->drawing_width,
                                    e.record->drawing_height, &e.matrix);
}

// The first record's paper outline, with the identity matrix.
void DrawPaper(DBCB* db) {
  double h = 0, w = 0;
  // The first record's paper is the one all sheets share. It is drawn with the identity matrix so
  // the frames are placed relative to it.
  VekPrn_PaperSize(&S().first->print.paper, &h, &w);
  Mtx identity;
  Mtx_Identity(&identity);
  VekDb_PaperFrame(db, w, h, &identity);
}

void DrawPaperOnMonitor() {
  DBCB mon{};
  // A nonzero result from DB_OPEN means the monitor drawing could not be opened, and nothing is
  // drawn.
  if (DB_OPEN(&mon, "*") != 0) return;
  DrawPaper(&mon);
  DB_CLOSE(&mon);
}

void ClearModify(HWND dialog) {
  // Clears the modify flag that these writes leave behind, so a later Edit does not read
  // programmatic text as something the user typed.
  for (int id : {kBatchIdOriginX, kBatchIdOriginY, kBatchIdAngle, kBatchIdScaleX, kBatchIdScaleY, kBatchIdPaperW,
                 kBatchIdPaperH})
    SendDlgItemMessageA(dialog, id, EM_SETMODIFY, 0, 0);
}

void ShowEntry(HWND dialog) {
  const BatchEntry* e = Current();
  if (!e) return;
  DlgShow_SheetInfo(dialog, e->record, kBatchIdKind, kBatchIdDrawing, kBatchIdMachine, kBatchIdPaperLine);
  // Origins are limited to -9999..9999 with 3 decimals, scales to 0.05..20 with 5, and the angle
  // to 0..360. These are the same limits Edit enforces.
  DlgEdit_WriteNumber(dialog, kBatchIdOriginX, -9999, 9999, 3, e->origin_x, nullptr);
  DlgEdit_WriteNumber(dialog, kBatchIdOriginY, -9999, 9999, 3, e->origin_y, nullptr);
  DlgEdit_WriteNumber(dialog, kBatchIdScaleX, 0.05, 20, 5, e->scale_x, nullptr);
  DlgEdit_WriteNumber(dialog, kBatchIdScaleY, 0.05, 20, 5, e->scale_y, nullptr);
  DlgEdit_WriteNumber(dialog, kBatchIdAngle, 0, 360, 5, e->angle, nullptr);
  ClearModify(dialog);
  SetFocus(GetDlgItem(dialog, kBatchIdOriginX));
}

void ShowPaper(HWND dialog) {
  const VekSheetRecord* first = S().first;
  const VekPaperDesc& paper = first->print.paper;
  const int kind = paper.paper_kind;
  Ctl_CbSelectData(dialog, kBatchIdPaper,
                   kind == kVekPaperKindCustom ? kBatchFreePaper : kind * 0x10000 + paper.size.series.number);
  double h = 0, w = 0;
  VekPrn_PaperSize(&paper, &h, &w);
  // Chooses the radio button from the proportions: a paper wider than it is high is shown as
  // landscape.
  CheckRadioButton(dialog, kBatchIdPortrait, kBatchIdLandscape, w > h ? kBatchIdLandscape : kBatchIdPortrait);
  DlgEdit_WriteNumber(dialog, kBatchIdPaperW, 0, 99999999, 1, w, nullptr);
  DlgEdit_WriteNumber(dialog, kBatchIdPaperH, 0, 99999999, 1, h, nullptr);
  SendDlgItemMessageA(dialog, kBatchIdPaperW, EM_SETMODIFY, 0, 0);
  SendDlgItemMessageA(dialog, kBatchIdPaperH, EM_SETMODIFY, 0, 0);
  const bool series = kind == kVekPaperKindA || kind == kVekPaperKindB;
  const bool free_size = kind == kVekPaperKindCustom && !VekPrn_IsPrinterDriverSheet(first);
  // Orientation applies only to A and B series paper. The size edits are enabled only for a custom
  // size that does not come from a printer driver.
  for (int id : {kBatchIdPortrait, kBatchIdLandscape}) EnableWindow(GetDlgItem(dialog, id), series ? TRUE : FALSE);
  for (int id : {kBatchIdPaperW, kBatchIdPaperH}) EnableWindow(GetDlgItem(dialog, id), free_size ? TRUE : FALSE);
}

// What follows every change that applies: the current entry's matrix, the
// paper shown again, the paper outline and the current frame redrawn.
void AfterChange(HWND dialog) {
  // Recomposes the matrix only when there is a current entry, but always redraws the paper and the
  // current frame. The other frames are left as they are.
  if (BatchEntry* e = Current()) VekBatch_ComposeEntry(e);
  ShowPaper(dialog);
  DrawPaperOnMonitor();
  DrawFrame(S().current, true);
  WndMon_Redraw();
}

void ClipboardWarning(HWND dialog) {
  BatchState& s = S();
  const BatchEntry* e = Current();
  // Shown at most once per session and never on NT. The path check opens the drawing's paste list,
  // so it runs only when all the cheaper tests pass.
  if (s.warned || !e || Os_IsNT()) return;
  // One byte larger than the record's field, leaving room for a terminator when the path fills the
  // field.
  char path[sizeof e->record->drawing_path + 1];
  VekSheet_DrawingPath(e->record, path, sizeof path);
  if (!VekBatch_PastesMetafile(path)) return;
  s.warned = true;
  Msg_BoxF(dialog, MB_OK | MB_ICONINFORMATION, "回転角度", "%s",
           "クリップボード経由で張り込みされた図形が含まれています。\n"
           "Windows95/98上ではこれらの図形が含まれている場合、回転をかけて図面を配置することはできません。\n"
           "回転角度を指定したまま出力した場合、クリップボード貼り付けされた図形は正しく出力されません。");
}

// A modified edit read, clamped and rounded, written back and applied.
void Edit(HWND dialog, int id) {
  // Returns early unless the user changed the field. Clearing the flag before reading makes a
  // second call for the same unchanged text do nothing; this happens when command 1 follows a
  // kill-focus.
  if (!SendDlgItemMessageA(dialog, id, EM_GETMODIFY, 0, 0)) return;
  SendDlgItemMessageA(dialog, id, EM_SETMODIFY, 0, 0);
  const double typed = DlgEdit_ReadNumber(dialog, id);
  double shown = 0;
  BatchEntry* e = Current();
  switch (id) {
    case kBatchIdOriginX:
    case kBatchIdOriginY:
      DlgEdit_WriteNumber(dialog, id, -9999, 9999, 3, typed, &shown);
      if (e) (id == kBatchIdOriginX ? e->origin_x : e->origin_y) = shown;
      break;
    case kBatchIdScaleX:
    case kBatchIdScaleY:
      DlgEdit_WriteNumber(dialog, id, 0.05, 20, 5, typed, &shown);
      if (e) (id == kBatchIdScaleX ? e->scale_x : e->scale_y) = shown;
      break;
    case kBatchIdAngle:
      // The typed angle is normalised before it is clamped, so 450 becomes 90 and 720.5 becomes
      // 0.5.
      DlgEdit_WriteNumber(dialog, id, 0, 360, 5, VekBatch_NormalizeAngle(typed), &shown);
      if (e) e->angle = shown;
      break;
    case kBatchIdPaperW:
    case kBatchIdPaperH: {
      VekPaperDesc& paper = S().first->print.paper;
      // The size edits matter only for custom paper. Any other paper keeps its series size and
      // skips AfterChange.
      if (paper.paper_kind != kVekPaperKindCustom) return;
      DlgEdit_WriteNumber(dialog, id, 0, 9999, 1, typed, &shown);
      // The fields are packed: each is stored by name, never through a reference.
      if (id == kBatchIdPaperW)
        paper.size.custom.width_mm = static_cast<float>(shown);
      else
        paper.size.custom.height_mm = static_cast<float>(shown);
      break;
    }
    default:
      return;
  }
  AfterChange(dialog);
}

void ChoosePaper(HWND dialog) {
  VekSheetRecord* first = S().first;
  VekPaperDesc& paper = first->print.paper;
  const int data = static_cast<int>(Ctl_CbGetSelData(dialog, kBatchIdPaper));
  // Item data 0 means there is no usable selection, and nothing changes.
  if (data == 0) return;
  // The upper half of the item data is the paper kind and the lower half is the size number. For
  // example, A*65536+3 gives kind A and number 3.
  paper.paper_kind = static_cast<int16_t>(data / 0x10000);
  if (paper.paper_kind == kVekPaperKindCustom) {
    // With a printer driver the size comes from the printer. Otherwise the size edits are
    // re-clamped and their values stored, and focus goes to the width field so the size can be
    // typed.
    if (VekPrn_IsPrinterDriverSheet(first)) {
      VekPrn_SheetPaperFromPrinter(first);
    } else {
      DlgEdit_WriteNumber(dialog, kBatchIdPaperW, 0, 9999, 1, DlgEdit_ReadNumber(dialog, kBatchIdPaperW), nullptr);
      DlgEdit_WriteNumber(dialog, kBatchIdPaperH, 0, 9999, 1, DlgEdit_ReadNumber(dialog, kBatchIdPaperH), nullptr);
      paper.size.custom.width_mm = static_cast<float>(DlgEdit_ReadNumber(dialog, kBatchIdPaperW));
      paper.size.custom.height_mm = static_cast<float>(DlgEdit_ReadNumber(dialog, kBatchIdPaperH));
      SetFocus(GetDlgItem(dialog, kBatchIdPaperW));
    }
  } else {
    paper.size.series.number = static_cast<uint16_t>(data % 0x10000);
    // Orientation is 2 for landscape and 1 for portrait, read from the radio button because the
    // list item carries no orientation.
    paper.size.series.orientation = IsDlgButtonChecked(dialog, kBatchIdLandscape) == BST_CHECKED ? 2 : 1;
  }
  AfterChange(dialog);
}

void ChooseSheet(HWND dialog) {
  BatchState& s = S();
  const int chosen = static_cast<int>(Ctl_LbGetSelData(dialog, kBatchIdSheets));
  // The list item data is the entry index Init gave it. Anything out of range or non-drawing is
  // ignored.
  if (chosen < 0 || chosen >= static_cast<int>(s.entries.size()) || !s.entries[chosen].drawing) return;
  // The old frame is redrawn unmarked before current moves, then the new frame is redrawn marked.
  // This leaves exactly one frame marked.
  DrawFrame(s.current, false);
  s.current = chosen;
  DrawFrame(s.current, true);
  ShowEntry(dialog);
  WndMon_Redraw();
  ClipboardWarning(dialog);
}

void MonitorClick(HWND dialog, LPARAM point) {
  BatchEntry* e = Current();
  double x = 0, y = 0;
  // A nonzero result from the conversion means the click did not map to draft coordinates, so the
  // entry stays unchanged.
  if (!e || WndMon_ClientToDraft(point, &x, &y) != 0) return;
  // The clicked point becomes the origin directly, in draft coordinates.
  e->origin_x = x;
  e->origin_y = y;
  VekBatch_ComposeEntry(e);
  DrawFrame(S().current, true);
  WndMon_Redraw();
  ShowEntry(dialog);
  // This must follow ShowEntry, which puts focus on origin X. Moving focus to the angle field lets
  // the rotation be typed next.
  SetFocus(GetDlgItem(dialog, kBatchIdAngle));
}

void Enter(HWND dialog) {
  // The Enter key moves focus through a fixed cycle: origin X, origin Y, angle, scale Y, scale X,
  // then back to origin X. Paper width and height alternate with each other. Any other focus
  // leaves Enter with no effect.
  static const int kCycle[][2] = {{kBatchIdOriginX, kBatchIdOriginY}, {kBatchIdOriginY, kBatchIdAngle},
                                  {kBatchIdAngle, kBatchIdScaleY},    {kBatchIdScaleY, kBatchIdScaleX},
                                  {kBatchIdScaleX, kBatchIdOriginX},  {kBatchIdPaperW, kBatchIdPaperH},
                                  {kBatchIdPaperH, kBatchIdPaperW}};
  for (const auto& step : kCycle) {
    if (S().focus != step[0]) continue;
    SetFocus(GetDlgItem(dialog, step[1]));
    return;
  }
}

void BuildMonitor() {
  BatchState& s = S();
  VekSheetRecord* first = s.first;
  char draft[MAX_PATH] = "";
  // If the draft cannot be made, there is no monitor and draft_made stays false, so Close deletes
  // nothing.
  if (!MachineFrameDraft_Make(first->drawing_path, &first->device, &first->print, draft)) return;
  s.draft_made = true;
  DBCB db{};
  if (DB_OPEN(&db, draft) == 0) {
    DrawPaper(&db);
    // Every frame, the current one last and marked.
    for (int i = 0; i < static_cast<int>(s.entries.size()); ++i) {
      const BatchEntry& e = s.entries[i];
      // Non-current frames are drawn unmarked (0) here. The current frame is drawn after the loop,
      // marked (1), so it lies on top.
      if (!e.drawing || i == s.current) continue;
      VekDb_SeikaFrame_Draw(&db, 0, i, 0, FrameText(e.record).c_str(), e.record->drawing_width,
                            e.record->drawing_height, &e.matrix);
    }
    if (const BatchEntry* e = Current())
      VekDb_SeikaFrame_Draw(&db, 0, s.current, 1, FrameText(e->record).c_str(), e->record->drawing_width,
                            e->record->drawing_height, &e->matrix);
    DB_CLOSE(&db);
  }
  // The draft is loaded even when DB_OPEN failed, in which case it shows no frames.
  WndMon_LoadDraft(draft, VekSheet_MachineId(first), 0);
  char name[36] = "";
  VekSheet_SheetName(first, name, sizeof name);
  WndMon_SetTitle(name);
  WndMon_Show(1);
  WndMon_Redraw();
}

void Init(HWND dialog, VekSheetRecord* first) {
  BatchState& s = S();
  // Resets every field, including warned and draft_made, so a reopened dialog starts fresh.
  s = BatchState{};
  s.first = first;
  for (const VekSheetRecord* r = first; r; r = VekSheet_Next(r)) ++s.count;
  s.entries = VekBatch_MakeEntries(first, s.count);
  s.current = 0;
  while (s.current < s.count && !s.entries[s.current].drawing) ++s.current;

  Ctl_CbReset(dialog, kBatchIdPaper);
  // The last choice is named after the printer when the first record is a printer-driver sheet.
  for (const BatchPaperChoice& c : VekBatch_PaperChoices(VekPrn_IsPrinterDriverSheet(first) != 0))
    Ctl_CbAddItem(dialog, kBatchIdPaper, c.data, c.text.c_str());
  // Each numeric edit is limited to 9 characters.
  for (int id : {kBatchIdOriginX, kBatchIdOriginY, kBatchIdAngle, kBatchIdScaleX, kBatchIdScaleY, kBatchIdPaperW,
                 kBatchIdPaperH})
    SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, 9, 0);
  Ctl_LbReset(dialog, kBatchIdSheets);
  for (int i = 0; i < s.count; ++i)
    if (s.entries[i].drawing) Ctl_LbAddItem(dialog, kBatchIdSheets, i, s.entries[i].name);
  Ctl_LbSelectData(dialog, kBatchIdSheets, s.current);
  ShowEntry(dialog);
  ShowPaper(dialog);
  BuildMonitor();
  VekFrame_SetEnterTarget(dialog);
  ClipboardWarning(dialog);
}

void Close() {
  BatchState& s = S();
  WndMon_Show(0);
  // The monitor drops the draft before MachineFrameDraft_Del removes it.
  WndMon_UnloadDraft();
  if (s.draft_made) MachineFrameDraft_Del();
  s.draft_made = false;
  // Resetting draft_made and clearing the entries make a second call, from WM_DESTROY after
  // WM_CLOSE, harmless.
  s.entries.clear();
}

void Command(HWND dialog, int id, int code) {
  BatchState& s = S();
  switch (id) {
    case kBatchIdOriginX:
    case kBatchIdOriginY:
    case kBatchIdAngle:
    case kBatchIdScaleX:
    case kBatchIdScaleY:
    case kBatchIdPaperW:
    case kBatchIdPaperH:
      // Gaining focus selects the text and records the field. Losing focus commits it through
      // Edit.
      if (code == EN_SETFOCUS) {
        DlgEdit_SelectAll(dialog, id);
        s.focus = id;
      } else if (code == EN_KILLFOCUS) {
        Edit(dialog, id);
      }
      return;
    case kBatchIdAngle0:
    case kBatchIdAngle90:
      if (code != BN_CLICKED || !Current()) return;
      // The two buttons set the angle to exactly 0 or 90 degrees and show it in the angle edit.
      Current()->angle = id == kBatchIdAngle90 ? 90 : 0;
      DlgEdit_WriteNumber(dialog, kBatchIdAngle, 0, 360, 5, Current()->angle, nullptr);
      AfterChange(dialog);
      return;
    case kBatchIdPortrait:
    case kBatchIdLandscape: {
      if (code != BN_CLICKED) return;
      VekPaperDesc& paper = s.first->print.paper;
      // Orientation can change only for A or B series paper. Other kinds keep their stored size.
      if (paper.paper_kind != kVekPaperKindA && paper.paper_kind != kVekPaperKindB) return;
      paper.size.series.orientation = id == kBatchIdLandscape ? 2 : 1;
      AfterChange(dialog);
      return;
    }
    case kBatchIdPaper:
      if (code == CBN_SELCHANGE) ChoosePaper(dialog);
      return;
    case kBatchIdSheets:
      if (code == LBN_SELCHANGE) ChooseSheet(dialog);
      return;
    case 1:
      // A field still being typed in counts as left.
      if (s.focus) Edit(dialog, s.focus);
      // Apply only writes into the records in memory; nothing here closes the dialog.
      VekBatch_Apply(s.first, s.count, s.entries);
      return;
    default:
      return;
  }
}

}  // namespace

INT_PTR VekBatchMain_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      Init(dialog, reinterpret_cast<VekSheetRecord*>(lp));
      // Returns FALSE because ShowEntry has already set the focus, and TRUE would let the dialog
      // manager move it.
      return FALSE;
    case WM_COMMAND:
      Command(dialog, LOWORD(wp), HIWORD(wp));
      return TRUE;
    case WM_CHAR:
      // 13 is the carriage return that the Enter key sends.
      if (wp == 13) Enter(dialog);
      return TRUE;
    case WM_MON_CLICK:
      MonitorClick(dialog, lp);
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      const int id = GetDlgCtrlID(static_cast<HWND>(lp));
      // Only the four information fields, kBatchIdMachine through kBatchIdPaperLine, get a white
      // background. The other static texts keep the default colours.
      if (id < kBatchIdMachine || id > kBatchIdPaperLine) return FALSE;
      SetBkColor(static_cast<HDC>(wp), RGB(255, 255, 255));
      return static_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    }
    case WM_CLOSE:
      Close();
      return TRUE;
    case WM_DESTROY:
      Close();
      return FALSE;
    default:
      return FALSE;
  }
}

void VekBatch_RegisterTemplate() {
  HMODULE program = GetModuleHandleA(nullptr);
  // A dialog resource with this number in the program takes precedence; the template is built in
  // memory only when none exists.
  if (FindResourceA(program, MAKEINTRESOURCEA(kBatchTemplate), MAKEINTRESOURCEA(RT_DIALOG))) return;
  // A bordered static style, used for the information fields that WM_CTLCOLORSTATIC paints white.
  const DWORD white = SS_LEFT | WS_BORDER;
  const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  auto block = user::DialogTemplateBuilder()
                   .Style(WS_CHILD | WS_VISIBLE)
                   // 176 units wide: at the display's font it fits the room
                   // the host leaves right of its monitor, which it must not
                   // cover (a wider dialog is moved in over the monitor).
                   .Rect(0, 0, 176, 190)
                   .Font(12, "ＭＳ ゴシック")
                   .Title("一括配置")
                   .AddItem(kDlgAtomStatic, "装置名", -1, SS_LEFT, 4, 3, 30, 10)
                   .AddItem(kDlgAtomStatic, "", kBatchIdMachine, white, 36, 2, 136, 11)
                   .AddItem(kDlgAtomStatic, "図面", -1, SS_LEFT, 4, 14, 30, 10)
                   .AddItem(kDlgAtomStatic, "", kBatchIdDrawing, white, 36, 13, 136, 11)
                   .AddItem(kDlgAtomStatic, "種別", -1, SS_LEFT, 4, 25, 30, 10)
                   .AddItem(kDlgAtomStatic, "", kBatchIdKind, white, 36, 24, 136, 11)
                   .AddItem(kDlgAtomStatic, "用紙", -1, SS_LEFT, 4, 36, 30, 10)
                   .AddItem(kDlgAtomStatic, "", kBatchIdPaperLine, white, 36, 35, 136, 11)
                   .AddItem(kDlgAtomStatic, "用紙サイズ", -1, SS_LEFT, 4, 50, 44, 10)
                   .AddItem(kDlgAtomComboBox, "", kBatchIdPaper, CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP, 50, 48,
                            56, 120)
                   .AddItem(kDlgAtomButton, "縦", kBatchIdPortrait, BS_AUTORADIOBUTTON | WS_GROUP, 110, 49, 28, 10)
                   .AddItem(kDlgAtomButton, "横", kBatchIdLandscape, BS_AUTORADIOBUTTON, 142, 49, 28, 10)
                   .AddItem(kDlgAtomEdit, "", kBatchIdPaperW, edit | WS_GROUP, 50, 62, 54, 12)
                   .AddItem(kDlgAtomStatic, "×", -1, SS_LEFT, 106, 63, 10, 10)
                   .AddItem(kDlgAtomEdit, "", kBatchIdPaperH, edit, 118, 62, 54, 12)
                   .AddItem(kDlgAtomListBox, "", kBatchIdSheets, WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_GROUP |
                                                                    LBS_NOTIFY, 4, 78, 168, 44)
                   .AddItem(kDlgAtomStatic, "原点 X", -1, SS_LEFT, 4, 128, 30, 10)
                   .AddItem(kDlgAtomEdit, "", kBatchIdOriginX, edit | WS_GROUP, 36, 126, 56, 12)
                   .AddItem(kDlgAtomStatic, "Y", -1, SS_LEFT, 98, 128, 10, 10)
                   .AddItem(kDlgAtomEdit, "", kBatchIdOriginY, edit, 112, 126, 56, 12)
                   .AddItem(kDlgAtomStatic, "回転角", -1, SS_LEFT, 4, 143, 30, 10)
                   .AddItem(kDlgAtomButton, "0゜", kBatchIdAngle0, BS_AUTORADIOBUTTON | WS_GROUP, 36, 142, 28, 10)
                   .AddItem(kDlgAtomButton, "90゜", kBatchIdAngle90, BS_AUTORADIOBUTTON, 66, 142, 30, 10)
                   .AddItem(kDlgAtomEdit, "", kBatchIdAngle, edit | WS_GROUP, 112, 140, 56, 12)
                   .AddItem(kDlgAtomStatic, "倍率 縦", -1, SS_LEFT, 4, 158, 30, 10)
                   .AddItem(kDlgAtomEdit, "", kBatchIdScaleY, edit | WS_GROUP, 36, 156, 56, 12)
                   .AddItem(kDlgAtomStatic, "横", -1, SS_LEFT, 98, 158, 10, 10)
                   .AddItem(kDlgAtomEdit, "", kBatchIdScaleX, edit, 112, 156, 56, 12)
                   .Build();
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(kBatchTemplate), std::move(block));
}
