// The message box as a window, for a program whose windows are presented:
// a modal dialog built by the layer with the type's icon, the text wrapped
// within three quarters of the screen, and the type's buttons in Windows
// order. The owner is disabled while it runs, as any modal dialog's is.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/user/box_internal.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

namespace {

// The icon and text ids are fixed. Buttons use their answer values (IDOK, IDNO and so on) as
// control ids, which is how Layout, BoxProc and EndDialog find them and what the dialog returns.
constexpr int kIconId = 0x0014;
constexpr int kTextId = 0xFFFF;
constexpr int kMargin = 12;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 8;

// Lives on ShowBox's stack for the whole modal run; BoxProc reaches it through DWLP_USER.
struct BoxSetup {
  std::string text;
  UINT type = 0;
  std::vector<int> answers;
  int defaultAnswer = IDOK;
};

const char* Label(int answer) {
  switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "キャンセル";
    case IDYES: return "はい";
    case IDNO: return "いいえ";
    case IDABORT: return "中止";
    case IDRETRY: return "再試行";
    case IDIGNORE: return "無視";
    case IDTRYAGAIN: return "再実行";
    case IDCONTINUE: return "続行";
    default: return "?";
  }
}

// 0 means no icon; Layout then hides the icon control and the text starts at the margin.
int StockIcon(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return 0;
  }
}

bool Has(const BoxSetup& b, int answer) { return std::find(b.answers.begin(), b.answers.end(), answer) != b.answers.end(); }

// Lays the box out in pixels: icon and text above, buttons centred below.
void Layout(HWND dlg, const BoxSetup& b) {
  HWND textWindow = GetDlgItem(dlg, kTextId);
  HDC dc = GetDC(textWindow);
  HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessageA(textWindow, WM_GETFONT, 0, 0)));
  // Measured with the text control's own font, wrapping at three quarters of the screen width.
  // DT_CALCRECT only measures: it writes the wrapped width and height into measure.
  RECT measure{0, 0, GetSystemMetrics(SM_CXSCREEN) * 3 / 4, 0};
  DrawTextA(dc, b.text.c_str(), -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(textWindow, dc);
  // The height is at least 16, so an empty text still gets one line's room.
  int textW = measure.right - measure.left, textH = std::max<int>(measure.bottom - measure.top, 16);
  bool icon = StockIcon(b.type) != 0;
  int iconSize = icon ? 32 : 0;
  int textX = kMargin + (icon ? iconSize + kMargin : 0);
  int upper = std::max(iconSize, textH);
  // n buttons with n-1 gaps between them. Example: 3 buttons give 3*88-8 = 256.
  int buttonsW = static_cast<int>(b.answers.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
  // The wider of the icon-and-text row and the button row, each with its margins. Example: with an
  // icon and 200-wide text, 12+44+200+12 = 268 against 256+24 = 280, so the width is 280.
  int clientW = std::max(textX + textW + kMargin, buttonsW + 2 * kMargin);
  int buttonsY = kMargin + upper + kMargin;
  int clientH = buttonsY + kButtonHeight + kMargin;
  if (HWND i = GetDlgItem(dlg, kIconId)) {
    if (icon) SetWindowPos(i, 0, kMargin, kMargin, iconSize, iconSize, SWP_NOZORDER | SWP_NOACTIVATE);
    else ShowWindow(i, SW_HIDE);
  }
  // The text is centred vertically against the icon when it is shorter than 32 pixels.
  SetWindowPos(textWindow, 0, textX, kMargin + (upper - textH) / 2, textW, textH, SWP_NOZORDER | SWP_NOACTIVATE);
  int x = (clientW - buttonsW) / 2;
  for (int answer : b.answers) {
    SetWindowPos(GetDlgItem(dlg, answer), 0, x, buttonsY, kButtonWidth, kButtonHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    x += kButtonWidth + kButtonGap;
  }
  RECT frame{0, 0, clientW, clientH};
  // Turns the client size into a frame size using the dialog's own styles, then centres that frame
  // in the work area.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(dlg, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(dlg, GWL_EXSTYLE)));
  int w = frame.right - frame.left, h = frame.bottom - frame.top;
  RECT work = Ui_GetWorkArea();
  SetWindowPos(dlg, 0, work.left + (work.right - work.left - w) / 2, work.top + (work.bottom - work.top - h) / 2, w, h,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR BoxProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Read before the switch. WM_INITDIALOG stores the pointer, and WM_COMMAND checks it for null
  // before using it.
  auto* b = reinterpret_cast<BoxSetup*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      b = reinterpret_cast<BoxSetup*>(lp);
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      if (int icon = StockIcon(b->type))
        SendDlgItemMessageA(dlg, kIconId, STM_SETICON, static_cast<WPARAM>(LoadIconA(0, MAKEINTRESOURCEA(icon))), 0);
      Layout(dlg, *b);
      UINT mode = b->type & MB_MODEMASK;
      // System-modal boxes and those asking for the foreground or topmost are raised to topmost
      // and made the foreground window.
      if (mode == MB_SYSTEMMODAL || (b->type & (MB_SETFOREGROUND | MB_TOPMOST))) {
        SetWindowPos(dlg, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(dlg);
      }
      SetFocus(GetDlgItem(dlg, b->defaultAnswer));
      // FALSE keeps the dialog manager from moving the focus off the default button set just
      // above.
      return FALSE;  // the focus is set
    }
    case WM_COMMAND: {
      if (b == nullptr || HIWORD(wp) != BN_CLICKED) return FALSE;
      int id = LOWORD(wp);
      if (id == IDCANCEL && !Has(*b, IDCANCEL)) {
        // Esc and the close box: Cancel, else No; a box with neither (OK
        // alone) answers OK, others stay.
        if (Has(*b, IDNO)) id = IDNO;
        else if (b->answers.size() == 1) id = b->answers[0];
        else return TRUE;
      }
      // Only ids of this box's own buttons end it, so any other command leaves the box open.
      if (Has(*b, id)) EndDialog(dlg, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

namespace user::boxes {

int ShowBox(HWND owner, const std::string& text, const std::string& caption, UINT type, const std::vector<int>& answers,
            int defaultAnswer) {
  BoxSetup setup{text, type, answers, defaultAnswer};
  user::DialogTemplateBuilder builder;
  // Layout overwrites the template's rectangles at WM_INITDIALOG, sizing everything in pixels from
  // the measured text.
  builder.Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)
      .Rect(0, 0, 100, 50)
      .Font(9, "ＭＳ Ｐゴシック")
      .Title(caption.c_str())
      .AddItem(kDlgAtomStatic, "", kIconId, SS_ICON, 0, 0, 10, 10)
      .AddItem(kDlgAtomStatic, text.c_str(), kTextId, SS_LEFT | SS_NOPREFIX, 0, 0, 10, 10);
  // Buttons are added in the answers' order, and the one equal to defaultAnswer gets the default
  // push-button style.
  for (int answer : answers)
    builder.AddItem(kDlgAtomButton, Label(answer), answer,
                    WS_TABSTOP | (answer == defaultAnswer ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, 0, 10, 10);
  std::vector<BYTE> block = builder.Build();
  INT_PTR answer = DialogBoxIndirectParamA(0, block.data(), owner, BoxProc, reinterpret_cast<LPARAM>(&setup));
  // A zero or negative dialog result becomes 0. MessageBoxA then passes 0 to pick, which returns
  // the default button.
  return answer > 0 ? static_cast<int>(answer) : 0;
}

}  // namespace user::boxes
