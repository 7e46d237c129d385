/*
 * Runs the pen dialog shared by the cut and pick dialogs. Its kind chooses the state slot, the box
 * ids, the box style and which result names it reads. Init fills ten pen boxes from the print
 * sheet and a scan of the result drawing. Start writes a print sheet with the checked pens and
 * sends the print job to the device; status messages then close the progress box and bring the
 * controls back. State lives in g_states from WM_INITDIALOG to End, and CutPen_Drawing reports
 * whether either kind has a job running.
 */
#include "exprn/cutdraw/cut_pen_dialog.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/prog_dlg.h"
#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "toolframe/msg_box.h"
#include "toolframe/printsheet/print_condition.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/controls/dlg_helpers.h"
#include "tools/dbops/pen_scan.h"
#include "tools/dbops/result_names.h"
#include "tools/devlink/devlink.h"
#include "tools/devlink/status_ring.h"

namespace {

constexpr int kPens = 10;

struct CutPenState {
  VekSheetRecord* record = nullptr;
  DBCB scan{};
  int drawing = 0;  // 1 while a print job runs
  VekPrintCondition sheet{};
  // One per pen 1..10: kPenNotSet disables its box, and kPenUsed checks it.
  uint8_t pens[kPens] = {};
};

// One per kind of dialog (cut, pick), from its start to its end.
CutPenState* g_states[2] = {nullptr, nullptr};

// A reference, so End and WM_INITDIALOG change g_states itself.
CutPenState*& Slot(const CutPenKind& kind) { return g_states[kind.pick ? 1 : 0]; }

// Bit n stands for pen n, and bit 0 is unused. Pens 1 and 9 give 0x202, stored as bytes 0x02 and
// 0x02.
uint16_t Mask(const VekPrintCondition& sheet) {
  return static_cast<uint16_t>(sheet.pen_use_bits[0] | (sheet.pen_use_bits[1] << 8));
}
void SetMask(VekPrintCondition* sheet, uint16_t mask) {
  sheet->pen_use_bits[0] = static_cast<uint8_t>(mask & 0xFF);
  sheet->pen_use_bits[1] = static_cast<uint8_t>(mask >> 8);
}

void Box(const CutPenKind& kind, HWND dialog, const char* text) {
  // The pick kind reports as an error, the cut kind as information.
  if (kind.pick) Msg_PrintError(dialog, text);
  else Msg_PrintInfo(dialog, text);
}

void SetBoxes(const CutPenKind& kind, HWND dialog, const CutPenState& state) {
  for (int n = 0; n < kPens; ++n) {
    const int id = kind.first_box + n;
    EnableWindow(GetDlgItem(dialog, id), state.pens[n] != kPenNotSet);
    CheckDlgButton(dialog, id, state.pens[n] == kPenUsed ? BST_CHECKED : BST_UNCHECKED);
  }
}

void EnableControls(const CutPenKind& kind, HWND dialog, BOOL enable) {
  EnableWindow(GetDlgItem(dialog, IDOK), enable);
  EnableWindow(GetDlgItem(dialog, IDCANCEL), enable);
  // Enabling turns on every pen box, so SetBoxes must follow to disable unset pens again.
  for (int n = 0; n < kPens; ++n) EnableWindow(GetDlgItem(dialog, kind.first_box + n), enable);
}

void End(const CutPenKind& kind, HWND dialog) {
  CutPenState*& state = Slot(kind);
  // A running job's progress box is closed; every path ends the dialog with 1.
  if (state && state->drawing) ProgDlg_Close();
  delete state;
  state = nullptr;
  EndDialog(dialog, 1);
}

// Pen states from the print sheet's rows, then the pens the result uses.
bool Init(const CutPenKind& kind, HWND dialog, CutPenState* state) {
  state->sheet = state->record->print;
  uint16_t mask = Mask(state->sheet);
  for (int n = 1; n <= kPens; ++n) {
    const VekPenAttrRow* row = VekPrn_PenRow(&state->sheet, n);
    // A negative holder kind makes the pen unset and clears its bit; a missing row counts as
    // available.
    if (row && row->holder_kind < 0) {
      state->pens[n - 1] = kPenNotSet;
      mask = static_cast<uint16_t>(mask & ~(1u << n));
    } else {
      state->pens[n - 1] = kPenAvailable;
    }
  }
  SetMask(&state->sheet, mask);
  char drawing[MAX_PATH] = "";
  CutResultNames* names = kind.names ? kind.names() : nullptr;
  const int named = names ? (kind.pick ? names->PickDrawing(drawing) : names->CutDrawing(drawing)) : 0;
  if (!named || VekDb_MarkUsedPens(&state->scan, drawing, &state->sheet, state->pens) == 0) {
    DbgPrt_Printf("CutPen: the pen scan cannot open [%s]\n", drawing);
    return false;
  }
  SetBoxes(kind, dialog, *state);
  // The device watch is attached only after a successful start.
  Dev_to_MainWatchAttach(dialog);
  return true;
}

void Start(const CutPenKind& kind, HWND dialog, CutPenState* state) {
  uint16_t mask = 0;
  for (int n = 1; n <= kPens; ++n)
    if (IsDlgButtonChecked(dialog, kind.first_box + n - 1) == BST_CHECKED) mask = static_cast<uint16_t>(mask | (1u << n));
  if (mask == 0) {
    Box(kind, dialog, "VEKﾍﾟﾝが指示されていません。");
    return;
  }
  CutResultNames* names = kind.names ? kind.names() : nullptr;
  char drawing[MAX_PATH] = "", sheet_path[MAX_PATH] = "";
  state->sheet.pen_select_mode = 1;
  SetMask(&state->sheet, mask);
  // The drawing name comes first, then the print sheet is written; if the failure comes earlier,
  // sheet_path stays empty and the message names the drawing.
  const bool named = names && (kind.pick ? names->PickDrawing(drawing) : names->CutDrawing(drawing)) &&
                     (kind.pick ? names->PickPrintSheet(&state->sheet, sheet_path)
                                : names->CutPrintSheet(&state->sheet, sheet_path));
  if (!named) {
    // Nothing goes to the device without its print sheet.
    char text[MAX_PATH + 64];
    std::snprintf(text, sizeof text, "印刷シートを書けません: %s", sheet_path[0] ? sheet_path : drawing);
    Msg_PrintError(dialog, text);
    return;
  }
  // The job is marked running before the order goes out, so a status reply finds the state already
  // running.
  ProgDlg_Open(dialog, PROGDLG_SHOW_MESSAGE, "描画中");
  state->drawing = 1;
  EnableControls(kind, dialog, FALSE);
  // A refused or undelivered order posts the made-up end of the job, which
  // brings the controls back.
  DevOrder_PrintJob(dialog, sheet_path, drawing, 0, 0);
}

void OnStatus(const CutPenKind& kind, HWND dialog, CutPenState* state, LPARAM lp) {
  const DevStatusMsg* status = DevStatus_FromLParam(lp);
  if (!status) return;
  const int16_t code = status->state;
  // On 3 or 255 the progress box closes, and the controls and pen boxes return.
  if (code == 3 || code == 255) {
    if (state->drawing) ProgDlg_Close();
    state->drawing = 0;
    EnableControls(kind, dialog, TRUE);
    SetBoxes(kind, dialog, *state);
  } else if (code == 5) {
    Dev_to_MainWatchRetarget(dialog);
  } else {
    char text[64];
    std::snprintf(text, sizeof text, "VekDlg_PenConform NotFound state=%d", code);
    Msg_PrintError(dialog, text);
  }
  // Focus moves to Close after every status message.
  SetFocus(GetDlgItem(dialog, IDCANCEL));
}

}  // namespace

INT_PTR CutPen_Dialog(const CutPenKind& kind, HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  CutPenState*& state = Slot(kind);
  switch (msg) {
    case WM_INITDIALOG:
      // The held state is reused, with its job flag cleared.
      if (state) {
        Msg_PrintError(dialog, kind.still_held);
        state->drawing = 0;
      } else {
        state = new (std::nothrow) CutPenState();
        if (!state) {
          Msg_PrintError(dialog, "メモリが確保できません。終了します。");
          EndDialog(dialog, 1);
          return TRUE;
        }
      }
      state->record = reinterpret_cast<VekSheetRecord*>(lp);
      // A null record or a failed Init reports the error and ends the dialog.
      if (!state->record || !Init(kind, dialog, state)) {
        Msg_PrintError(dialog, "変数の初期化に失敗しました。");
        End(kind, dialog);
      }
      return TRUE;
    case WM_COMMAND:
      if (!state) return FALSE;
      if (LOWORD(wp) == IDOK) Start(kind, dialog, state);
      else if (LOWORD(wp) == IDCANCEL) End(kind, dialog);
      return TRUE;
    case WM_CLOSE:
      End(kind, dialog);
      return TRUE;
    default:
      // Status messages are handled only while a state exists.
      if (msg == kDevStatusWindowMessage && state) {
        OnStatus(kind, dialog, state, lp);
        return TRUE;
      }
      return FALSE;
  }
}

void CutPen_RegisterTemplate(int template_id, const char* title, int first_box) {
  user::DialogTemplateBuilder b;
  b.Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME)
      .Rect(0, 0, 170, 78)
      .Font(12, "ＭＳ ゴシック")
      .Title(title)
      .AddItem(kDlgAtomButton, "VEKﾍﾟﾝ", -1, BS_GROUPBOX, 4, 2, 120, 72);
  // The builder keeps the texts' addresses until Build(): they must outlive
  // the loop.
  static char texts[kPens][16];
  for (int n = 1; n <= kPens; ++n) {
    char* text = texts[n - 1];
    std::snprintf(text, sizeof texts[0], "(%2d)", n);
    // Pens 1-5 fill the left column (x=10) and 6-10 the right (x=66); pen 7 lands at y=14+12*1=26.
    const short x = static_cast<short>(n <= 5 ? 10 : 66), y = static_cast<short>(14 + 12 * ((n - 1) % 5));
    b.AddItem(kDlgAtomButton, text, first_box + n - 1, BS_AUTOCHECKBOX | WS_TABSTOP, x, y, 50, 10);
  }
  b.AddItem(kDlgAtomButton, "開始", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 128, 8, 38, 14)
      .AddItem(kDlgAtomButton, "閉じる", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 128, 28, 38, 14);
  Ui_RegisterDialogTemplate(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(template_id), b.Build());
}

void CutPen_RegisterDialogs(int template_id, const char* title, short height,
                            void (*add_items)(user::DialogTemplateBuilder& builder), int pen_template_id,
                            int pen_first_box) {
  user::DialogTemplateBuilder b;
  b.Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME)
      .Rect(0, 0, 150, height)
      .Font(12, "ＭＳ ゴシック")
      .Title(title);
  // The caller's items fill the main dialog; the pen template then gets the same title.
  add_items(b);
  Ui_RegisterDialogTemplate(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(template_id), b.Build());
  CutPen_RegisterTemplate(pen_template_id, title, pen_first_box);
}

int CutPen_Drawing() {
  // 1 when either slot has a job running.
  for (CutPenState* s : g_states)
    if (s && s->drawing) return 1;
  return 0;
}
