// The sub-dialogs of dialog 17000: page number (17040), date (17060) and
// titles (17080). Each works on a copy of the working block and writes it
// back only on its OK.
#include <cstdlib>
#include <cstring>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/printsheet/fixed_text.h"
#include "tools/controls/spin.h"
#include "tools/k3s/page_texts.h"
#include "tools/yoshi/yoshi_calc_ids.h"

namespace {

// Upper bound of the first page number, used both as the spin's range and as the limit for a typed
// value.
constexpr int kMaxPage = 9999;
// Edit limit for a title; the text buffers are one byte longer for the terminator.
constexpr int kTitleBytes = 80;

// The single state shared by all three sub-dialogs: target is the caller's block, copy the working
// copy. Only commit writes copy back to target, so Cancel leaves the caller's block unchanged.
struct SubState {
  VekPrnBlockPages* target = nullptr;
  VekPrnBlockPages copy{};
};
SubState g_sub;

void setCheck(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// The radio of a value 1..count from first_id on; another value is shown
// (and later stored) as fallback.
int16_t radioValue(int16_t value, int count, int16_t fallback) {
  // For example, radioValue(0, 3, 2) gives 2 and radioValue(3, 3, 2) gives 3. The caller stores
  // the result back, so a fallback is what OK later commits.
  return value >= 1 && value <= count ? value : fallback;
}
void showRadio(HWND dialog, int first_id, int count, int value) {
  // Checks radio first_id + value - 1 and clears the rest; a value of 2 over three radios checks
  // only the second.
  for (int i = 0; i < count; ++i) setCheck(dialog, first_id + i, value == i + 1);
}

void begin(LPARAM lp) {
  g_sub.target = reinterpret_cast<VekPrnBlockPages*>(lp);
  // The whole block is copied, so every edit goes to g_sub.copy until commit.
  std::memcpy(&g_sub.copy, g_sub.target, sizeof g_sub.copy);
}

void commit(HWND dialog) {
  // Writes the copy back before ending, so the caller sees the changes only after OK.
  std::memcpy(g_sub.target, &g_sub.copy, sizeof g_sub.copy);
  EndDialog(dialog, IDOK);
}

// A negative GetKeyState means Enter is down at this moment. Enter in a dialog also arrives as
// IDOK, so this tells Enter typed in the given control apart from a click on OK.
bool enterDown(HWND dialog, int id) { return GetKeyState(VK_RETURN) < 0 && GetFocus() == GetDlgItem(dialog, id); }

void fillFont(HWND dialog, int id) {
  HWND combo = GetDlgItem(dialog, id);
  // The font list has a single entry, and it is selected.
  SendMessageA(combo, CB_ADDSTRING, 0, LPARAM("明朝"));
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
}

// --- page number ------------------------------------------------------------

void takeStart(HWND dialog) {
  char text[32] = "";
  GetDlgItemTextA(dialog, kPageNoStart, text, sizeof text);
  char* end = nullptr;
  // Accepts only a text that is all digits and within 1..9999; otherwise the stored value stays.
  // For example, "12a" stops end at 'a', and "0" is below range.
  const long value = std::strtol(text, &end, 10);
  if (text[0] && !*end && value >= 1 && value <= kMaxPage) g_sub.copy.first_page_number = int16_t(value);
  // Rewrites the edit with the stored number, so a rejected entry shows the previous value again.
  SetDlgItemTextA(dialog, kPageNoStart, std::to_string(g_sub.copy.first_page_number).c_str());
}

void initPageNo(HWND dialog) {
  VekPrnBlockPages& b = g_sub.copy;
  // An out-of-range vertical position becomes 2 (Bottom); an out-of-range horizontal one becomes 2
  // (Centre).
  b.page_number_vertical = radioValue(b.page_number_vertical, 2, 2);
  b.page_number_horizontal = radioValue(b.page_number_horizontal, 3, 2);
  showRadio(dialog, kPageNoTop, 2, b.page_number_vertical);
  showRadio(dialog, kPageNoLeft, 3, b.page_number_horizontal);
  // The page number counts as dashed when either the prefix or the suffix has a first byte;
  // pageNoCommand writes both together.
  const bool dashed = b.page_prefix[0] || b.page_suffix[0];
  setCheck(dialog, kPageNoPlain, !dashed);
  setCheck(dialog, kPageNoDashed, dashed);
  HWND spin = Ctl_SpinCreate(0, GetDlgItem(dialog, kPageNoStart), kPageNoStartSpin);
  Ctl_SpinSetRange(spin, 1, kMaxPage);
  // An out-of-range start is reset to 1 before the spin and the edit show it.
  if (b.first_page_number < 1 || b.first_page_number > kMaxPage) b.first_page_number = 1;
  Ctl_SpinSetPos(spin, b.first_page_number);
  SetDlgItemTextA(dialog, kPageNoStart, std::to_string(b.first_page_number).c_str());
}

// --- date ---------------------------------------------------------------------

void showToday(HWND dialog) {
  HWND list = GetDlgItem(dialog, kDateToday);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  SYSTEMTIME today{};
  VekCalc_Today(&today);
  char text[64];
  VekCalc_DateText(text, sizeof text, g_sub.copy.date_form, today.wYear, today.wMonth, today.wDay);
  // The list holds a single line: today's date in the current form, with that form as its item
  // data.
  SendMessageA(list, LB_SETITEMDATA, WPARAM(SendMessageA(list, LB_ADDSTRING, 0, LPARAM(text))), g_sub.copy.date_form);
}

void initDate(HWND dialog) {
  VekPrnBlockPages& b = g_sub.copy;
  // Fallbacks: form 1 (Western), vertical 1 (Top) and horizontal 3 (Right).
  b.date_form = radioValue(b.date_form, 2, 1);
  b.date_vertical = radioValue(b.date_vertical, 2, 1);
  b.date_horizontal = radioValue(b.date_horizontal, 3, 3);
  showRadio(dialog, kDateWestern, 2, b.date_form);
  showRadio(dialog, kDateTop, 2, b.date_vertical);
  showRadio(dialog, kDateLeft, 3, b.date_horizontal);
  showToday(dialog);
  fillFont(dialog, kDateFont);
}

// --- titles -------------------------------------------------------------------

void takeTitle(HWND dialog, int id) {
  char text[kTitleBytes + 1] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  // The field is chosen by the edit's id. Both fields are written with the size of top_title.
  char* field = id == kTitleTopText ? g_sub.copy.top_title : g_sub.copy.bottom_title;
  FixedText_Put(field, sizeof g_sub.copy.top_title, text);
}

void initTitle(HWND dialog) {
  VekPrnBlockPages& b = g_sub.copy;
  // Fallbacks: the top title goes Left (1) and the bottom title Right (3).
  b.top_title_horizontal = radioValue(b.top_title_horizontal, 3, 1);
  b.bottom_title_horizontal = radioValue(b.bottom_title_horizontal, 3, 3);
  showRadio(dialog, kTitleTopLeft, 3, b.top_title_horizontal);
  showRadio(dialog, kTitleBottomLeft, 3, b.bottom_title_horizontal);
  for (int id : {kTitleTopText, kTitleBottomText}) {
    const char* field = id == kTitleTopText ? b.top_title : b.bottom_title;
    char text[kTitleBytes + 1] = "";
    FixedText_Get(field, sizeof b.top_title, text, sizeof text);
    // Caps typing at kTitleBytes, matching the buffer that takeTitle reads into.
    SendMessageA(GetDlgItem(dialog, id), EM_LIMITTEXT, kTitleBytes, 0);
    SetDlgItemTextA(dialog, id, text);
  }
  fillFont(dialog, kTitleTopFont);
  fillFont(dialog, kTitleBottomFont);
}

bool ends(HWND dialog, UINT msg, int id) {
  // The close box and Cancel both end with IDCANCEL and never call commit, so the caller's block
  // stays as it was.
  if (msg == WM_CLOSE || (msg == WM_COMMAND && id == IDCANCEL)) {
    EndDialog(dialog, IDCANCEL);
    return true;
  }
  return false;
}

bool pageNoCommand(HWND dialog, int id, int code, VekPrnBlockPages& b) {
  // The vertical value is id - kPageNoTop + 1, so kPageNoBottom gives 2.
  if (id >= kPageNoTop && id <= kPageNoBottom && code == BN_CLICKED) b.page_number_vertical = int16_t(id - kPageNoTop + 1);
  else if (id >= kPageNoLeft && id <= kPageNoRight && code == BN_CLICKED) b.page_number_horizontal = int16_t(id - kPageNoLeft + 1);
  else if ((id == kPageNoPlain || id == kPageNoDashed) && code == BN_CLICKED) {
    // Dashed writes "-" into both the prefix and the suffix; Plain clears both. That is the state
    // initPageNo reads back.
    const char* mark = id == kPageNoDashed ? "-" : "";
    FixedText_Put(b.page_prefix, sizeof b.page_prefix, mark);
    FixedText_Put(b.page_suffix, sizeof b.page_suffix, mark);
  } else if (id == kPageNoStart && code == EN_KILLFOCUS) {
    takeStart(dialog);
  } else if (id == IDOK) {
    // Enter in the number takes it and moves to OK.
    if (enterDown(dialog, kPageNoStart)) {
      takeStart(dialog);
      SetFocus(GetDlgItem(dialog, IDOK));
      return true;
    }
    // A click on OK takes the number even if the edit never lost focus, then commits.
    takeStart(dialog);
    commit(dialog);
  } else {
    return false;
  }
  return true;
}

bool dateCommand(HWND dialog, int id, int code, VekPrnBlockPages& b) {
  if (code == BN_CLICKED && (id == kDateWestern || id == kDateEra)) {
    // A change of form rebuilds today's line in the new form.
    b.date_form = int16_t(id - kDateWestern + 1);
    showToday(dialog);
  } else if (code == BN_CLICKED && (id == kDateTop || id == kDateBottom)) {
    b.date_vertical = int16_t(id - kDateTop + 1);
  } else if (code == BN_CLICKED && id >= kDateLeft && id <= kDateRight) {
    b.date_horizontal = int16_t(id - kDateLeft + 1);
  } else if (id == IDOK) {
    commit(dialog);
  } else {
    return false;
  }
  return true;
}

bool titleCommand(HWND dialog, int id, int code, VekPrnBlockPages& b) {
  if ((id == kTitleTopText || id == kTitleBottomText) && code == EN_KILLFOCUS) {
    takeTitle(dialog, id);
  } else if (code == BN_CLICKED && id >= kTitleTopLeft && id <= kTitleTopRight) {
    b.top_title_horizontal = int16_t(id - kTitleTopLeft + 1);
  } else if (code == BN_CLICKED && id >= kTitleBottomLeft && id <= kTitleBottomRight) {
    b.bottom_title_horizontal = int16_t(id - kTitleBottomLeft + 1);
  } else if (id == IDOK) {
    // Enter moves from the top title to the bottom one and then to OK.
    if (enterDown(dialog, kTitleTopText)) {
      takeTitle(dialog, kTitleTopText);
      SetFocus(GetDlgItem(dialog, kTitleBottomText));
      return true;
    }
    if (enterDown(dialog, kTitleBottomText)) {
      takeTitle(dialog, kTitleBottomText);
      SetFocus(GetDlgItem(dialog, IDOK));
      return true;
    }
    // Both titles are taken before the commit, so text still in a focused edit is not lost.
    takeTitle(dialog, kTitleTopText);
    takeTitle(dialog, kTitleBottomText);
    commit(dialog);
  } else {
    return false;
  }
  return true;
}

// The frame of the three sub-dialogs: the block copied at WM_INITDIALOG and
// shown by init; Cancel or closing ends without a change; command takes the
// WM_COMMANDs on the copy and says false for one it does not answer.
INT_PTR subDialog(HWND dialog, UINT msg, WPARAM wp, LPARAM lp, void (*init)(HWND),
                  bool (*command)(HWND dialog, int id, int code, VekPrnBlockPages& b)) {
  if (msg == WM_INITDIALOG) {
    // begin must run before init, because every init reads and normalises g_sub.copy.
    begin(lp);
    init(dialog);
    return TRUE;
  }
  // Checked before the WM_COMMAND filter, so WM_CLOSE also ends the dialog.
  if (ends(dialog, msg, LOWORD(wp))) return TRUE;
  if (msg != WM_COMMAND) return FALSE;
  // Each handler returns false for ids it does not use, and the dialog manager then handles them.
  return command(dialog, LOWORD(wp), HIWORD(wp), g_sub.copy) ? TRUE : FALSE;
}

}  // namespace

INT_PTR VekYoshiPageNo_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  return subDialog(dialog, msg, wp, lp, initPageNo, pageNoCommand);
}

INT_PTR VekYoshiDate_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  return subDialog(dialog, msg, wp, lp, initDate, dateCommand);
}

INT_PTR VekYoshiTitle_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  return subDialog(dialog, msg, wp, lp, initTitle, titleCommand);
}
