// DefDlgProc: the dialog procedure's caller and what a dialog does by
// default (focus, default button, Close as Cancel, background).
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dlg_state.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace user::dlg {

// Asks a control for its WM_GETDLGCODE answer, passing the message's wParam and the MSG pointer
// when a message is given (0 otherwise); a null control answers 0.
UINT DlgCode(HWND control, const MSG* msg) {
  if (!control) return 0;
  return static_cast<UINT>(SendMessageA(control, WM_GETDLGCODE, msg ? msg->wParam : 0,
                                        reinterpret_cast<LPARAM>(msg)));
}

namespace {

bool IsPushButton(UINT code) { return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

// Acts only on push buttons, and only when the wanted look differs from the current one, so
// BM_SETSTYLE (with redraw) is sent only on a real change.
void SetButtonDefault(HWND button, bool isDefault) {
  if (!button) return;
  UINT code = DlgCode(button);
  if (!IsPushButton(code)) return;
  if (isDefault == ((code & DLGC_DEFPUSHBUTTON) != 0)) return;
  SendMessageA(button, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// The push button that looks like the default one now.
HWND CurrentDefaultLook(HWND dialog) {
  // Walks the dialog's direct children in z-order and gives the first that reports
  // DLGC_DEFPUSHBUTTON.
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (DlgCode(c) & DLGC_DEFPUSHBUTTON) return c;
  return 0;
}

// A push button that takes the focus shows as default; when the focus goes
// elsewhere the dialog's default button gets the look back.
void MoveDefaultLook(HWND dialog, HWND newFocus) {
  // Example: defId is IDOK and the focus moves to a Cancel push button, so OK loses the look and
  // Cancel gains it; when the focus later moves to an edit, wanted falls back to the IDOK button
  // and the look returns there.
  auto s = Find(dialog);
  HWND defButton = s && s->defId ? GetDlgItem(dialog, s->defId) : 0;
  HWND looks = CurrentDefaultLook(dialog);
  bool focusIsButton = newFocus && IsPushButton(DlgCode(newFocus));
  HWND wanted = focusIsButton ? newFocus : defButton;
  if (looks && looks != wanted) SetButtonDefault(looks, false);
  if (wanted && wanted != looks) SetButtonDefault(wanted, true);
}

}  // namespace

// Edits (DLGC_HASSETSEL) get all their text selected; the default look moves before the focus
// does, and savedFocus is recorded for WM_ACTIVATE and WM_SETFOCUS to restore.
void SetDialogFocus(HWND dialog, HWND control) {
  if (!control || !IsWindow(control)) return;
  if (DlgCode(control) & DLGC_HASSETSEL) SendMessageA(control, EM_SETSEL, 0, -1);
  MoveDefaultLook(dialog, control);
  SetFocus(control);
  if (auto s = Find(dialog)) s->savedFocus = control;
}

}  // namespace user::dlg

using namespace user::dlg;

namespace {

// Messages whose answer is the dialog procedure's return value itself.
bool AnswersDirectly(UINT msg) {
  // For these messages the procedure's return value is the answer; for every other handled message
  // DefDlgProcA answers with DWLP_MSGRESULT.
  switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      return true;
    default:
      return false;
  }
}

// The DWLP_DLGPROC slot wins, so a procedure set later with SetWindowLongPtr replaces the one
// given at creation; the state's copy is used only while the slot is 0.
DLGPROC ProcOf(HWND dialog, const std::shared_ptr<DialogState>& s) {
  LONG_PTR p = GetWindowLongPtrA(dialog, DWLP_DLGPROC);
  if (p) return reinterpret_cast<DLGPROC>(p);
  return s ? s->proc : nullptr;
}

LRESULT DefaultHandling(HWND dialog, UINT msg, WPARAM wp, LPARAM lp, const std::shared_ptr<DialogState>& s) {
  switch (msg) {
    // Fills the whole client area with the button-face colour; returning 1 reports the background
    // as erased.
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(dialog, &r);
      FillRect(static_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_GETFONT:
      return s ? static_cast<LRESULT>(s->font) : 0;
    case WM_CLOSE: {
      // Close is Cancel, unless Cancel is greyed.
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (!cancel || IsWindowEnabled(cancel))
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), static_cast<LPARAM>(cancel));
      return 0;
    }
    // A nonzero low word of lp means wp is the target window itself; otherwise wp nonzero steps
    // backwards from the focus and 0 steps forwards.
    case WM_NEXTDLGCTL: {
      HWND target;
      if (LOWORD(static_cast<uintptr_t>(lp)))
        target = static_cast<HWND>(wp);
      else
        target = GetNextDlgTabItem(dialog, GetFocus(), wp != 0);
      SetDialogFocus(dialog, target);
      return 0;
    }
    case DM_GETDEFID: {
      // The dialog's own default, whatever button shows the look now.
      int id = s ? s->defId : 0;
      // Example: defId IDOK (1) answers MAKELRESULT(1, DC_HASDEFID); a dialog with no default
      // answers 0.
      return id ? MAKELRESULT(static_cast<WORD>(id), DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: {
      if (!s) return FALSE;
      // wp 0 clears the default; the old button is restyled only when it is not also the new one.
      HWND old = s->defId ? GetDlgItem(dialog, s->defId) : 0;
      s->defId = static_cast<int>(wp);
      HWND now = s->defId ? GetDlgItem(dialog, s->defId) : 0;
      if (old && old != now) SendMessageA(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      if (now) SendMessageA(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      return TRUE;
    }
    case WM_ACTIVATE:
      if (!s) break;
      // On activation the saved focus comes back if it is still a child; on deactivation the
      // current focus is remembered.
      if (LOWORD(wp) != WA_INACTIVE) {
        if (s->savedFocus && IsWindow(s->savedFocus) && IsChild(dialog, s->savedFocus))
          SetFocus(s->savedFocus);
      } else {
        HWND f = GetFocus();
        if (f && IsChild(dialog, f)) s->savedFocus = f;
      }
      return 0;
    case WM_SETFOCUS: {
      if (!s) break;
      // The saved focus if its window still exists, else the first tab item.
      HWND to = s->savedFocus && IsWindow(s->savedFocus) ? s->savedFocus : GetNextDlgTabItem(dialog, 0, FALSE);
      if (to) SetDialogFocus(dialog, to);
      return 0;
    }
    case WM_SHOWWINDOW:
      // Hiding (wp 0) remembers the focus, then DefWindowProc still runs.
      if (s && !wp) {
        HWND f = GetFocus();
        if (f && IsChild(dialog, f)) s->savedFocus = f;
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(dialog, msg, wp, lp);
}

}  // namespace

LRESULT DefDlgProcA(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto s = Find(dialog);
  DLGPROC proc = ProcOf(dialog, s);
  if (proc) {
    // Cleared first so a procedure that returns TRUE without setting a result answers 0.
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
    INT_PTR handled = proc(dialog, msg, wp, lp);
    // The procedure may have destroyed the dialog; its value is returned without touching the
    // window again.
    if (!IsWindow(dialog)) return handled;
    if (handled) {
      if (AnswersDirectly(msg)) return handled;
      return GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
    }
    // 0 tells CreateFromTemplate not to move the focus.
    if (msg == WM_INITDIALOG) return 0;  // the procedure set the focus itself
  }
  // 1 makes CreateFromTemplate focus the first tab item.
  if (msg == WM_INITDIALOG) return 1;  // no procedure: focus the first item
  return DefaultHandling(dialog, msg, wp, lp, s);
}
