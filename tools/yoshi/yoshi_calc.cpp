// Dialog 17000: the page-oriented sheet's print settings on working copies
// of its settings block and page settings, stored into the record on OK.
#include "tools/yoshi/yoshi_calc.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/dlg_template_box.h"
#include "toolframe/printsheet/fixed_text.h"
#include "tools/controls/res_dll.h"
#include "tools/controls/spin.h"
#include "tools/frame/frame_messages.h"
#include "tools/frame/r3util_launcher.h"
#include "tools/k3s/k3s_files.h"
#include "tools/k3s/page_texts.h"
#include "tools/machines/machine_ids.h"
#include "tools/yoshi/yoshi.h"
#include "tools/yoshi/yoshi_calc_ids.h"
#include "tools/yoshi/yoshi_sheet_texts.h"

namespace {

// The 13 page-settings bytes are edited on a copy. Byte 1 is the page mode (1 all, 2 range). Byte
// kConfirmedByte is cleared in the record when the dialog opens and is stored as 1 only by OK.
constexpr int kPageSettingsOffset = 1361;  // record offset of the 13 page-settings bytes
constexpr int kPageSettingsSize = 13;
constexpr int kPageModeAll = 1, kPageModeRange = 2;
constexpr int kConfirmedByte = 8;
// A 21-byte fixed text field in the record, shown only when the sheet file is not missing.
constexpr int kSheetToPrint = 1673, kSheetToPrintSize = 21;
constexpr int kMaxPage = 9999;

// The single dialog's state, shared by every function below. The result defaults to 2, so any
// close without OK reports 2. current_edit is the page edit that last took the focus.
struct CalcState {
  VekSheetRecord* record = nullptr;
  VekPrnPenBlock block{};                     // the working settings block
  uint8_t pages[kPageSettingsSize] = {};      // the working page settings
  bool k3s = false;
  std::vector<uint8_t> head;                  // the calculation sheet's long record
  int result = 2;
  int sheet_file_state = 0;
  int current_edit = 0;
};
// VekYoshiCalc_Open resets this before the dialog opens and again after it closes.
CalcState g;

VekPrnBlockPages& working() { return g.block.body.pages; }
// Byte view of the record, for the fields reached by offset rather than by member.
uint8_t* recordBytes() { return reinterpret_cast<uint8_t*>(g.record); }

std::string drawingOf(const VekSheetRecord* record) {
  char path[MAX_PATH] = "";
  VekSheet_DrawingPath(record, path, sizeof path);
  return path;
}

void setCheck(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// A whole number of the edit when it lies in 1..9999, else 0.
int pageNumber(HWND dialog, int id) {
  char text[32] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // "12" gives 12. "12a" leaves end on 'a', and "", "0" and "10000" fall outside the rules, so
  // each of these gives 0. Callers treat 0 as "keep the stored value".
  return text[0] && !*end && value >= 1 && value <= kMaxPage ? int(value) : 0;
}

void setNumber(HWND dialog, int id, int value) { SetDlgItemTextA(dialog, id, std::to_string(value).c_str()); }

// Redraws the four summary texts from the working block. It is called after each change that could
// alter them.
void showSummaries(HWND dialog) {
  char text[256];
  VekYoshiCalc_PageNoText(text, sizeof text, &working());
  SetDlgItemTextA(dialog, kCalcPageNoSummary, text);
  VekYoshiCalc_DateText(text, sizeof text, &working());
  SetDlgItemTextA(dialog, kCalcDateSummary, text);
  VekYoshiCalc_TitleText(text, sizeof text, &working(), true);
  SetDlgItemTextA(dialog, kCalcTopTitleSummary, text);
  VekYoshiCalc_TitleText(text, sizeof text, &working(), false);
  SetDlgItemTextA(dialog, kCalcBottomTitleSummary, text);
}

// Page lines can only be switched on for calculation, text and document sheets. Otherwise their
// checks and change buttons stay disabled.
bool linesAllowed() {
  const int kind = VekSheet_Kind(g.record);
  return kind == kVekSheetCalc || kind == kVekSheetText || kind == kVekSheetDocument;
}

// Page mode and block 268 agree; a mode of neither kind follows the block.
void syncPageMode() {
  // A mode of 1 forces all_pages to 1, and 2 forces it to 0. Any other mode byte, such as 0, is
  // rewritten from the block: all_pages 0 gives mode 2.
  if (g.pages[1] == kPageModeAll) working().all_pages = 1;
  else if (g.pages[1] == kPageModeRange) working().all_pages = 0;
  else g.pages[1] = working().all_pages ? kPageModeAll : kPageModeRange;
}

// The page numbers and spins are filled even in all-pages mode. They are only disabled there, so
// switching to range mode shows the stored range.
void showRange(HWND dialog) {
  syncPageMode();
  const bool range = g.pages[1] == kPageModeRange;
  setCheck(dialog, kCalcAllPages, !range);
  setCheck(dialog, kCalcRange, range);
  setNumber(dialog, kCalcFirstPage, working().range_first);
  setNumber(dialog, kCalcLastPage, working().range_last);
  Ctl_SpinSetPos(GetDlgItem(dialog, kCalcFirstSpin), working().range_first);
  Ctl_SpinSetPos(GetDlgItem(dialog, kCalcLastSpin), working().range_last);
  for (int id : {kCalcFirstPage, kCalcLastPage, kCalcFirstSpin, kCalcLastSpin})
    EnableWindow(GetDlgItem(dialog, id), range);
}

void showLines(HWND dialog) {
  const bool allowed = linesAllowed();
  const bool page_no = working().page_number_on, date = working().date_on;
  // One check stands for both titles. It shows as checked only when both are on, and a click sets
  // both together.
  const bool titles = working().top_title_on && working().bottom_title_on;
  setCheck(dialog, kCalcPageNoOn, page_no);
  setCheck(dialog, kCalcDateOn, date);
  setCheck(dialog, kCalcTitlesOn, titles);
  EnableWindow(GetDlgItem(dialog, kCalcPageNoOn), allowed);
  EnableWindow(GetDlgItem(dialog, kCalcDateOn), allowed);
  EnableWindow(GetDlgItem(dialog, kCalcTitlesOn), allowed);
  // A change button needs its line to be both allowed and switched on.
  EnableWindow(GetDlgItem(dialog, kCalcPageNoChange), allowed && page_no);
  EnableWindow(GetDlgItem(dialog, kCalcDateChange), allowed && date);
  EnableWindow(GetDlgItem(dialog, kCalcTitlesChange), allowed && titles);
  showSummaries(dialog);
}

// On a double-sided machine, the combo's two items carry item data 1 and 2, the binding-side
// values. The margin is shown but not editable. On other machines the margin reads "0" and the
// controls are disabled, so readBinding later gets side 0 and margin 0.
void showBinding(HWND dialog) {
  HWND combo = GetDlgItem(dialog, kCalcBindingSide);
  const VekPrintCondition& p = g.record->print;
  if (VekDev_IsDuplexMachine(p.machine_id)) {
    const char* sides[] = {"左側", "上側"};
    for (int i = 0; i < 2; ++i)
      SendMessageA(combo, CB_SETITEMDATA, WPARAM(SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(sides[i]))), i + 1);
    // Side 2 selects index 1. Any side other than 1 or 2 passes -1, which leaves nothing selected.
    SendMessageA(combo, CB_SETCURSEL, WPARAM(p.binding_side == 1 || p.binding_side == 2 ? p.binding_side - 1 : -1), 0);
    setNumber(dialog, kCalcBindingMargin, p.binding_margin_mm);
    EnableWindow(GetDlgItem(dialog, kCalcBindingMargin), FALSE);
    setCheck(dialog, kCalcDuplex, p.double_sided != 0);
    return;
  }
  SetDlgItemTextA(dialog, kCalcBindingMargin, "0");
  for (int id : {kCalcBindingSide, kCalcBindingMargin, kCalcDuplex}) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

// The binding the controls hold: (side, margin, double-sided).
void readBinding(HWND dialog, uint8_t* side, uint16_t* margin, uint8_t* duplex) {
  HWND combo = GetDlgItem(dialog, kCalcBindingSide);
  const LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  *side = index < 0 ? 0 : uint8_t(SendMessageA(combo, CB_GETITEMDATA, WPARAM(index), 0));
  char text[16] = "";
  GetDlgItemTextA(dialog, kCalcBindingMargin, text, sizeof text);
  // atol turns text that is not a number into 0. "-5" clamps to 0 and "12345" to 9999, so the
  // value fits the 16-bit field.
  const long value = std::atol(text);
  *margin = uint16_t(value < 0 ? 0 : value > 9999 ? 9999 : value);
  *duplex = checked(dialog, kCalcDuplex) ? 1 : 0;
}

// The calculation sheet's title record joins the working block when its
// file can be read.
void loadK3s() {
  // The title is loaded only for calculation sheets whose file is not reported missing.
  g.k3s = VekSheet_Kind(g.record) == kVekSheetCalc && g.sheet_file_state != kYoshiSheetFileMissing;
  if (!g.k3s) return;
  g.head.assign(kK3sLongSize, 0);
  const std::string path = drawingOf(g.record);
  if (GetK3sHeadRec(path.c_str(), g.head.data()) != 1) {
    // Nothing was read: nothing is ever written back to its title file.
    g.k3s = false;
    return;
  }
  auto* bytes = reinterpret_cast<uint8_t*>(&g.block);
  // init calls this after copying the record's block, so whatever the title record supplies
  // replaces those values in the working block.
  GetK3sTitleRec(g.head.data(), bytes, bytes);
}

void init(HWND dialog, VekSheetRecord* record) {
  const int state = g.sheet_file_state;
  // The reset would lose the file state that VekYoshiCalc_Open stored before the dialog was
  // created, so it is saved and restored around the reset.
  g = CalcState{};
  g.sheet_file_state = state;
  g.record = record;
  ResDll_SetToolIcon(dialog);
  HWND first_spin = Ctl_SpinCreate(0, GetDlgItem(dialog, kCalcFirstPage), kCalcFirstSpin);
  HWND last_spin = Ctl_SpinCreate(0, GetDlgItem(dialog, kCalcLastPage), kCalcLastSpin);
  Ctl_SpinSetRange(first_spin, 1, kMaxPage);
  Ctl_SpinSetRange(last_spin, 1, kMaxPage);
  VekYoshi_ShowSheetTexts(dialog, record);
  if (g.sheet_file_state != kYoshiSheetFileMissing) {
    char text[32] = "";
    FixedText_Get(reinterpret_cast<const char*>(record) + kSheetToPrint, kSheetToPrintSize, text, sizeof text);
    SetDlgItemTextA(dialog, kCalcSheetToPrint, text);
  }
  std::memcpy(&g.block, &record->print.block, sizeof g.block);
  std::memcpy(g.pages, recordBytes() + kPageSettingsOffset, kPageSettingsSize);
  // Only the record's copy of the byte is cleared. After Cancel it stays 0, and OK stores the
  // working copy with 1.
  recordBytes()[kPageSettingsOffset + kConfirmedByte] = 0;
  loadK3s();
  showRange(dialog);
  // In range mode the last-page spin cannot go below the first page, with 1 as the floor when the
  // first page is unset.
  if (working().all_pages == 0)
    Ctl_SpinSetRange(last_spin, working().range_first >= 1 ? working().range_first : 1, kMaxPage);
  showLines(dialog);
  showBinding(dialog);
  // This focus holds because WM_INITDIALOG returns FALSE.
  SetFocus(GetDlgItem(dialog, IDOK));
}

// A valid first page drags a smaller last page up with it, so first 5 with last 3 becomes 5 to 5.
// The last spin's minimum also rises to the first page. Both edits are rewritten from the stored
// values, so rejected text disappears.
void takeFirstPage(HWND dialog) {
  const int first = pageNumber(dialog, kCalcFirstPage);
  if (first) {
    working().range_first = int16_t(first);
    if (working().range_last < first) working().range_last = int16_t(first);
    Ctl_SpinSetRange(GetDlgItem(dialog, kCalcLastSpin), first, kMaxPage);
  }
  setNumber(dialog, kCalcFirstPage, working().range_first);
  setNumber(dialog, kCalcLastPage, working().range_last);
  showSummaries(dialog);
}

// A rejected entry is replaced by the stored last page. This function does not compare the value
// with the first page or change any spin range.
void takeLastPage(HWND dialog) {
  const int last = pageNumber(dialog, kCalcLastPage);
  if (last) working().range_last = int16_t(last);
  setNumber(dialog, kCalcLastPage, working().range_last);
  showSummaries(dialog);
}

// Enter moves the focus along the page fields: first page, then last page, then the page-number
// check.
void onEnter(HWND dialog) {
  if (g.current_edit == kCalcFirstPage) {
    takeFirstPage(dialog);
    SetFocus(GetDlgItem(dialog, kCalcLastPage));
  } else if (g.current_edit == kCalcLastPage) {
    takeLastPage(dialog);
    SetFocus(GetDlgItem(dialog, kCalcPageNoOn));
  }
}

// The sub-dialog receives a pointer to the working page block. The summaries are redrawn
// afterwards because they read that block.
void runSubDialog(HWND dialog, int template_id, DLGPROC proc) {
  Dlg_BoxFromTemplate(0, template_id, dialog, proc, reinterpret_cast<LPARAM>(&working()));
  showSummaries(dialog);
  SetFocus(GetDlgItem(dialog, IDOK));
}

// OK, Cancel and the close item are disabled while the utility runs. calcProc enables them again
// when the work-end message arrives.
void enableForCabinet(HWND dialog, int flag) {
  EnableWindow(GetDlgItem(dialog, IDOK), flag);
  EnableWindow(GetDlgItem(dialog, IDCANCEL), flag);
  if (HMENU system = GetSystemMenu(dialog, FALSE))
    EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | (flag ? MF_ENABLED : MF_GRAYED));
}

void startCabinet(HWND dialog) {
  // The utility registers the sheet as the dialog holds it now.
  VekSheetRecord copy;
  // The copy carries the unsaved working block, page settings and binding. The utility sees the
  // current edits while the record itself stays unchanged until OK.
  std::memcpy(static_cast<void*>(&copy), g.record, sizeof copy);
  std::memcpy(&copy.print.block, &g.block, sizeof g.block);
  std::memcpy(reinterpret_cast<uint8_t*>(&copy) + kPageSettingsOffset, g.pages, kPageSettingsSize);
  // The record is packed: the values go in by value.
  uint8_t side = 0, duplex = 0;
  uint16_t margin = 0;
  readBinding(dialog, &side, &margin, &duplex);
  copy.print.binding_side = side;
  copy.print.binding_margin_mm = margin;
  copy.print.double_sided = duplex;
  enableForCabinet(dialog, 0);
  R3Util_Start(dialog, dialog, 0, 33, 2, 2, 0, &copy.print);
}

// The head record is read from the file again before the working title goes into it. If the read
// fails, nothing is put. The record then takes the block, the page settings (now confirmed) and
// the binding from the controls.
void onOk(HWND dialog) {
  g.result = 1;
  g.pages[kConfirmedByte] = 1;
  if (g.k3s) {
    const std::string path = drawingOf(g.record);
    if (GetK3sHeadRec(path.c_str(), g.head.data()) == 1)
      PutK3sTitleRec(g.head.data(), reinterpret_cast<const uint8_t*>(&g.block));
  }
  std::memcpy(&g.record->print.block, &g.block, sizeof g.block);
  std::memcpy(recordBytes() + kPageSettingsOffset, g.pages, kPageSettingsSize);
  VekPrintCondition& p = g.record->print;
  uint8_t side = 0, duplex = 0;
  uint16_t margin = 0;
  readBinding(dialog, &side, &margin, &duplex);
  p.binding_side = side;
  p.binding_margin_mm = margin;
  p.double_sided = duplex;
  EndDialog(dialog, 1);
}

bool onCommand(HWND dialog, int id, int code) {
  switch (id) {
    case kCalcAllPages:
    case kCalcRange:
      if (code != BN_CLICKED) return false;
      g.pages[1] = id == kCalcAllPages ? kPageModeAll : kPageModeRange;
      working().all_pages = id == kCalcAllPages ? 1 : 0;
      showRange(dialog);
      showSummaries(dialog);
      return true;
    case kCalcFirstPage:
    case kCalcLastPage:
      // The edit that gains the focus is remembered for Enter, and leaving it stores its number.
      if (code == EN_SETFOCUS) g.current_edit = id;
      if (code == EN_KILLFOCUS) id == kCalcFirstPage ? takeFirstPage(dialog) : takeLastPage(dialog);
      return true;
    case kCalcPageNoOn:
    case kCalcDateOn:
    case kCalcTitlesOn: {
      if (code != BN_CLICKED) return false;
      const uint8_t on = checked(dialog, id) ? 1 : 0;
      if (id == kCalcPageNoOn) working().page_number_on = on;
      if (id == kCalcDateOn) working().date_on = on;
      if (id == kCalcTitlesOn) working().top_title_on = working().bottom_title_on = on;
      showLines(dialog);
      if (on) SetFocus(GetDlgItem(dialog, id + 3));  // its change button
      return true;
    }
    case kCalcPageNoChange: runSubDialog(dialog, kYoshiPageNoTemplate, VekYoshiPageNo_Proc); return true;
    case kCalcDateChange: runSubDialog(dialog, kYoshiDateTemplate, VekYoshiDate_Proc); return true;
    case kCalcTitlesChange: runSubDialog(dialog, kYoshiTitleTemplate, VekYoshiTitle_Proc); return true;
    case kCalcCabinet: startCabinet(dialog); return true;
    case IDOK:
      // Enter in a page edit reaches the dialog as its default button.
      if (g.current_edit && GetKeyState(VK_RETURN) < 0 && GetFocus() == GetDlgItem(dialog, g.current_edit)) {
        onEnter(dialog);
        return true;
      }
      onOk(dialog);
      return true;
    case IDCANCEL:
      // Nothing goes back: the title file stays as it was read.
      g.result = 2;
      EndDialog(dialog, 2);
      return true;
    default:
      return false;
  }
}

// Commands that arrive before init has set the record are left unhandled.
INT_PTR calcProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      init(dialog, reinterpret_cast<VekSheetRecord*>(lp));
      return FALSE;  // the focus is on OK
    case WM_COMMAND:
      return g.record && onCommand(dialog, LOWORD(wp), HIWORD(wp)) ? TRUE : FALSE;
    case WM_USER_WORKEND:
      if (lp == kR3UtilWorkEnd) enableForCabinet(dialog, 1);
      return TRUE;
    case WM_CLOSE:
      // The close item is greyed while the utility runs.
      g.result = 2;
      EndDialog(dialog, 2);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// A null record returns 2 without opening a dialog. Otherwise the result is 1 after OK and 2 after
// Cancel or close. The state is cleared afterwards, so no pointer to the caller's record stays
// behind.
int VekYoshiCalc_Open(VekSheetRecord* record, int sheet_file_state) {
  if (!record) return 2;
  g = CalcState{};
  g.sheet_file_state = sheet_file_state;
  Dlg_BoxFromTemplate(0, kYoshiCalcTemplate, 0, calcProc, reinterpret_cast<LPARAM>(record));
  const int result = g.result;
  g = CalcState{};
  return result;
}
