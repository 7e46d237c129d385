// Keyboard navigation in dialogs: tab and group order, IsDialogMessage.
#include <vector>

#include "platform/kernel/text.h"
#include "platform/user/controls.h"
#include "platform/user/dlg_state.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

using namespace user::dlg;

namespace {

// The style is read as an unsigned mask so it can be tested against WS_* and BS_* bits.
DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }

// The control's own styles: a dialog still hidden has usable controls.
bool Usable(HWND hwnd) {
  DWORD style = StyleOf(hwnd);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The dialog's controls in z-order; a child that is itself a control
// parent (WS_EX_CONTROLPARENT, a DS_CONTROL page) lends its controls.
void Collect(HWND parent, std::vector<HWND>& out) {
  // Children are walked in z-order (GW_CHILD, then GW_HWNDNEXT), so the collected order is the tab
  // order. A control-parent child with no children is kept as an ordinary control. A hidden or
  // disabled control parent contributes nothing, not even itself.
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    DWORD ex = static_cast<DWORD>(GetWindowLongA(c, GWL_EXSTYLE));
    if ((ex & WS_EX_CONTROLPARENT) && GetWindow(c, GW_CHILD)) {
      if (Usable(c)) Collect(c, out);
    } else {
      out.push_back(c);
    }
  }
}

int IndexOf(const std::vector<HWND>& v, HWND h) {
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == h) return static_cast<int>(i);
  return -1;
}

}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all;
  Collect(dialog, all);
  int n = static_cast<int>(all.size());
  if (n == 0) return 0;
  int at = control ? IndexOf(all, control) : -1;
  int step = previous ? -1 : 1;
  // When the control is null or not collected, start is set so the first step lands on the first
  // item going forward (start n-1, +1 gives 0) or on the last going back (start 0, -1 gives n-1).
  int start = at >= 0 ? at : (previous ? 0 : n - 1);
  // Each of the n positions is tried once, and k = n lands back on the control itself, so a lone
  // usable tab stop returns itself.
  for (int k = 1; k <= n; ++k) {
    // The double modulo keeps the index in 0..n-1 when start + step*k is negative, because C++ %
    // keeps the dividend's sign. Example: n=4, start 0, going back with k=1 gives ((-1 % 4) + 4) %
    // 4 = 3.
    HWND c = all[static_cast<size_t>(((start + step * k) % n + n) % n)];
    if ((StyleOf(c) & WS_TABSTOP) && Usable(c)) return c;
  }
  // With no usable tab stop, the input control comes back unchanged, and it may be null.
  return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all;
  Collect(dialog, all);
  int n = static_cast<int>(all.size());
  if (n == 0) return 0;
  int at = control ? IndexOf(all, control) : -1;
  // A null or uncollected control is treated as if it were the first collected control.
  if (at < 0) at = 0;
  // The group: from the nearest WS_GROUP at or before the control up to
  // the next WS_GROUP.
  int first = at;
  while (first > 0 && !(StyleOf(all[static_cast<size_t>(first)]) & WS_GROUP)) --first;
  int last = at;
  while (last + 1 < n && !(StyleOf(all[static_cast<size_t>(last + 1)]) & WS_GROUP)) ++last;
  // Example: WS_GROUP on items 2 and 5 with the control at 3 gives first=2, last=4, size=3. Going
  // forward then visits 4, then 2, then 3.
  int size = last - first + 1;
  int step = previous ? -1 : 1;
  for (int k = 1; k <= size; ++k) {
    int i = first + (((at - first) + step * k) % size + size) % size;
    HWND c = all[static_cast<size_t>(i)];
    // Inside a group WS_TABSTOP is not required; only visibility and enabled state count.
    if (Usable(c)) return c;
  }
  return control;
}

namespace {

// The mnemonic of a text: the character after a single "&", folded.
unsigned MnemonicOf(const char* text) {
  // "&&" stands for a literal ampersand and is skipped. An "&" at the very end yields no mnemonic.
  for (const char* p = text; *p;) {
    if (p[0] == '&') {
      if (p[1] == '&') {
        p += 2;
        continue;
      }
      if (!p[1]) return 0;
      size_t len = Kernel_CharLen(p + 1);
      // For a two-byte character, both bytes are combined high byte first before folding, so
      // double-byte mnemonics compare as whole characters.
      if (len == 2) return Kernel_CharUpper((static_cast<unsigned char>(p[1]) << 8) | static_cast<unsigned char>(p[2]));
      return Kernel_CharUpper(static_cast<unsigned char>(p[1]));
    }
    size_t len = Kernel_CharLen(p);
    // A zero length from Kernel_CharLen stops the scan, which means no mnemonic.
    if (!len) break;
    p += len;
  }
  return 0;
}

// A mnemonic key: clicks the button that carries it, or moves to the
// control after the static text that carries it.
bool HandleMnemonic(HWND dialog, unsigned ch) {
  // NUL and space never act as mnemonics.
  if (ch == 0 || ch == ' ') return false;
  unsigned want = Kernel_CharUpper(ch);
  std::vector<HWND> all;
  Collect(dialog, all);
  for (size_t i = 0; i < all.size(); ++i) {
    HWND c = all[i];
    if (!Usable(c)) continue;
    UINT code = DlgCode(c);
    // Controls that take characters themselves are skipped, so an "&" in their text never claims a
    // key.
    if (code & DLGC_WANTCHARS) continue;
    char text[256];
    // Only the first 255 bytes of a control's text are searched for the mnemonic.
    GetWindowTextA(c, text, sizeof text);
    if (MnemonicOf(text) != want) continue;
    // A static label moves focus to the first usable non-static control collected after it and
    // does not click that control. The key is consumed even when no such control follows.
    if (code & DLGC_STATIC) {
      for (size_t j = i + 1; j < all.size(); ++j) {
        if (!Usable(all[j]) || (DlgCode(all[j]) & DLGC_STATIC)) continue;
        SendMessageA(dialog, WM_NEXTDLGCTL, static_cast<WPARAM>(all[j]), 1);
        return true;
      }
      return true;
    }
    if (code & DLGC_BUTTON || code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON)) {
      // The button takes focus first and is then clicked.
      SendMessageA(dialog, WM_NEXTDLGCTL, static_cast<WPARAM>(c), 1);
      SendMessageA(c, BM_CLICK, 0, 0);
      return true;
    }
  }
  return false;
}

void Dispatch(MSG* msg) {
  TranslateMessage(msg);
  DispatchMessageA(msg);
}

}  // namespace

BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
  if (!dialog || !msg) return FALSE;
  // Only messages for the dialog or its descendants are examined; any other message returns FALSE
  // untouched. Every examined message that is not consumed is translated and dispatched here, so
  // it still returns TRUE.
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;

  switch (msg->message) {
    case WM_KEYDOWN: {
      // The message is passed along so the control can claim this particular key.
      UINT code = DlgCode(msg->hwnd, msg);
      if (code & DLGC_WANTMESSAGE) break;
      HWND focus = GetFocus();
      switch (msg->wParam) {
        case VK_TAB: {
          if (code & DLGC_WANTTAB) break;
          bool back = GetKeyState(VK_SHIFT) < 0;
          // A wParam of 1 means the previous control and 0 the next, and lParam 0 makes the move
          // relative.
          SendMessageA(dialog, WM_NEXTDLGCTL, back ? 1 : 0, 0);
          return TRUE;
        }
        case VK_RIGHT:
        case VK_DOWN:
        case VK_LEFT:
        case VK_UP: {
          if (code & DLGC_WANTARROWS) break;
          bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
          HWND next = GetNextDlgGroupItem(dialog, focus, back);
          if (next && next != focus) {
            // An lParam of 1 makes wParam a window handle. Only auto radio buttons are clicked, so
            // their selection follows focus. Arrow keys are consumed even when focus does not
            // move.
            SendMessageA(dialog, WM_NEXTDLGCTL, static_cast<WPARAM>(next), 1);
            UINT nextCode = DlgCode(next);
            if ((nextCode & DLGC_RADIOBUTTON) && ((StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON))
              SendMessageA(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        case VK_RETURN: {
          if (code & DLGC_WANTALLKEYS) break;
          int id = IDOK;
          UINT focusCode = DlgCode(focus);
          // A focused push button answers Enter with its own id. Otherwise the DM_GETDEFID answer
          // is used when its high word is DC_HASDEFID, and IDOK when it is not.
          if (focus && IsChild(dialog, focus) && (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
            id = GetDlgCtrlID(focus);
          } else {
            LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
            if (HIWORD(static_cast<uintptr_t>(def)) == DC_HASDEFID) id = LOWORD(static_cast<uintptr_t>(def));
          }
          HWND button = GetDlgItem(dialog, id);
          // A disabled target beeps and swallows the key. A missing button still gets WM_COMMAND
          // sent, with a null lParam.
          if (button && !IsWindowEnabled(button)) {
            MessageBeep(0);
            return TRUE;
          }
          SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                       static_cast<LPARAM>(button));
          return TRUE;
        }
        case VK_ESCAPE: {
          if (code & DLGC_WANTALLKEYS) break;
          HWND cancel = GetDlgItem(dialog, IDCANCEL);
          // A disabled cancel button swallows Escape silently.
          if (cancel && !IsWindowEnabled(cancel)) return TRUE;
          SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), static_cast<LPARAM>(cancel));
          return TRUE;
        }
        default:
          break;
      }
      break;
    }
    case WM_CHAR: {
      UINT code = DlgCode(msg->hwnd, msg);
      if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) break;
      if (msg->wParam == '\t' && (code & DLGC_WANTTAB)) break;
      // Tab, return and escape were handled as keys; their characters end
      // here.
      if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B) return TRUE;
      // Plain-character mnemonics apply only when the control does not want characters.
      if (HandleMnemonic(dialog, static_cast<unsigned>(msg->wParam))) return TRUE;
      break;
    }
    case WM_SYSCHAR:
      // Alt-key mnemonics are tried whatever the focused control's dialog code is.
      if (HandleMnemonic(dialog, static_cast<unsigned>(msg->wParam))) return TRUE;
      break;
    default:
      break;
  }
  Dispatch(msg);
  return TRUE;
}
