/*
 * Builds and drives the launcher's main form and its print settings dialog from templates made in
 * memory. VekEnv_CreateForm registers the class once, creates the form and then the dialog owned
 * by it, and keeps the dialog in a state map keyed by the form's handle; the same entry holds
 * which memo is highlighted. Each of the form's four buttons is subclassed so that a mouse move
 * over it records the memo beside it and repaints the old and new memos, and WM_CTLCOLORSTATIC
 * then paints that memo blue and the others black. Clicks run through guarded, which turns
 * exceptions into message boxes. WM_DESTROY destroys the dialog and erases the entry, so later
 * lookups find nothing.
 */
#include "envutil/env_forms.h"

#include <exception>
#include <map>
#include <string>

#include "envutil/env_actions.h"
#include "envutil/env_settings.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr DWORD kMemoStyle = ES_MULTILINE | ES_READONLY;

// Lines are joined with CRLF, the break a multiline edit shows, with none after the last: {"a",
// "", "b"} gives "a\r\n\r\nb".
std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += "\r\n";
    text += lines[i];
  }
  return text;
}

// What one form keeps: its dialog and the remembered memo.
struct FormState {
  HWND dialog = 0;
  // Control id of the highlighted memo, 0 when none is highlighted.
  int remembered = 0;
};
// The button class's own procedure under our subclass. Kept apart from the
// forms: a button still gets its last messages after its form is gone,
// and its own procedure must see them to free what it holds.
WNDPROC g_button_proc = nullptr;
std::map<HWND, FormState>& forms() {
  // The map is made on first use and never deleted, so a lookup made late at exit still has a map
  // to search.
  static auto* all = new std::map<HWND, FormState>();
  return *all;
}
FormState* stateOf(HWND form) {
  auto it = forms().find(form);
  // Null for a handle without an entry: before the form's WM_INITDIALOG or after its WM_DESTROY.
  return it == forms().end() ? nullptr : &it->second;
}

// The handlers' exceptions are shown and the program goes on, as the
// form library's application object does.
template <typename Handler>
void guarded(HWND form, Handler handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    MessageBoxA(form, e.what(), kVekEnvTitle, MB_OK | MB_ICONERROR);
  } catch (...) {
    MessageBoxA(form, "unknown exception", kVekEnvTitle, MB_OK | MB_ICONERROR);
  }
}

void remember(HWND form, int memo) {
  FormState* state = stateOf(form);
  // A form without an entry, or a move that keeps the same memo, needs no repaint.
  if (!state || state->remembered == memo) return;
  const int old = state->remembered;
  state->remembered = memo;
  // Both the old and the new memo are invalidated, so the old one loses its blue and the new one
  // gains it on the next WM_CTLCOLORSTATIC.
  if (old) InvalidateRect(GetDlgItem(form, old), nullptr, TRUE);
  if (memo) InvalidateRect(GetDlgItem(form, memo), nullptr, TRUE);
}

LRESULT buttonProc(HWND button, UINT msg, WPARAM wp, LPARAM lp) {
  // The memo beside a button has the same place in its row: id + 10.
  if (msg == WM_MOUSEMOVE) remember(GetParent(button), GetDlgCtrlID(button) + 10);
  // When no original procedure was captured, the message goes to DefWindowProc instead.
  return g_button_proc ? CallWindowProcA(g_button_proc, button, msg, wp, lp) : DefWindowProcA(button, msg, wp, lp);
}

// ---- Common print settings dialog ----

void fillPaletteMemo(HWND dialog) {
  // The memo text follows the check box as it is now, not the value kept in the file.
  const bool checked = IsDlgButtonChecked(dialog, kVekEnvChkUseZmnPPal) == BST_CHECKED;
  SetDlgItemTextA(dialog, kVekEnvMemUseZmnPPal, joinLines(VekEnv_UsePaletteMemo(checked)).c_str());
}
void fillPenGroupMemo(HWND dialog) {
  const bool checked = IsDlgButtonChecked(dialog, kVekEnvChkIgnPPenGrp) == BST_CHECKED;
  SetDlgItemTextA(dialog, kVekEnvMemIgnPPenGrp, joinLines(VekEnv_IgnorePenGroupMemo(checked)).c_str());
}

// OK: both keys from the check boxes. A key that cannot be written is
// said, with the file, and the dialog stays open: the operator must not
// believe a setting saved that was not.
bool writeSettings(HWND dialog) {
  const std::string path = VekEnv_SettingsPath();
  const int palette = IsDlgButtonChecked(dialog, kVekEnvChkUseZmnPPal) == BST_CHECKED ? 1 : 0;
  const int pen_group = IsDlgButtonChecked(dialog, kVekEnvChkIgnPPenGrp) == BST_CHECKED ? 1 : 0;
  // The second key is written only after the first succeeds, so when the second fails the first is
  // already in the file.
  if (VekEnv_WriteKey(path, kVekEnvKeyUsePalette, palette) &&
      VekEnv_WriteKey(path, kVekEnvKeyIgnorePenGroup, pen_group))
    return true;
  const std::string text =
      "設定を書き込めませんでした。\n" + (path.empty() ? std::string("VEK のフォルダがありません (VEKSUB.ini)") : path);
  MessageBoxA(dialog, text.c_str(), kVekEnvDialogTitle, MB_OK | MB_ICONERROR);
  return false;
}

// WM_INITDIALOG arrives once, when VekEnv_CreateForm makes the dialog, so only then are the check
// boxes set from the file; later modal runs show them as they were left.
INT_PTR dialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      const std::string path = VekEnv_SettingsPath();
      CheckDlgButton(dialog, kVekEnvChkUseZmnPPal,
                     VekEnv_ReadKey(path, kVekEnvKeyUsePalette) != 0 ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, kVekEnvChkIgnPPenGrp,
                     VekEnv_ReadKey(path, kVekEnvKeyIgnorePenGroup) != 0 ? BST_CHECKED : BST_UNCHECKED);
      fillPaletteMemo(dialog);
      fillPenGroupMemo(dialog);
      return TRUE;
    }
    case WM_COMMAND: {
      // Only clicks are handled; every other notification gets default handling.
      if (HIWORD(wp) != BN_CLICKED) return FALSE;
      // Error boxes from guarded are owned by the form, which is the dialog's owner.
      HWND form = GetWindow(dialog, GW_OWNER);
      switch (LOWORD(wp)) {
        case kVekEnvChkUseZmnPPal: guarded(form, [&] { fillPaletteMemo(dialog); }); return TRUE;
        case kVekEnvChkIgnPPenGrp: guarded(form, [&] { fillPenGroupMemo(dialog); }); return TRUE;
        case IDOK:
          guarded(form, [&] {
            // The dialog ends only when both keys were written; on failure writeSettings has
            // already shown the error and the dialog stays open.
            if (writeSettings(dialog)) EndDialog(dialog, IDOK);
          });
          return TRUE;
        // Cancel writes nothing and leaves the check boxes as they are.
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

std::vector<BYTE> dialogTemplate() {
  return user::DialogTemplateBuilder()
      .Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER)
      .Pixels()
      .Rect(0, 0, 452, 331)
      .Font(9, "ＭＳ Ｐゴシック")
      .Title(kVekEnvDialogTitle)
      .ResourceId(kVekEnvDialogTemplateId)
      .AddItem(kDlgAtomButton, "ペイント印刷設定", kVekEnvGrpPaint, BS_GROUPBOX, 10, 10, 435, 285)
      .AddItem(kDlgAtomStatic, "ペングループを設定した印刷時の、ペイント図形の印刷方法を設定します。", kVekEnvLblPaint,
               SS_LEFT, 24, 32, 410, 16)
      .AddItem(kDlgAtomButton, "図面が保持するペイントパレットを使用する", kVekEnvChkUseZmnPPal,
               DWORD{BS_AUTOCHECKBOX} | WS_TABSTOP | WS_GROUP, 24, 54, 400, 18)
      .AddItem(kDlgAtomStatic, "", kVekEnvPnlUseZmnPPal, SS_ETCHEDFRAME, 34, 76, 400, 62)
      .AddItem(kDlgAtomEdit, "", kVekEnvMemUseZmnPPal, kMemoStyle, 40, 80, 388, 54)
      .AddItem(kDlgAtomButton, "ペングループ設定に関わらず印刷する", kVekEnvChkIgnPPenGrp,
               DWORD{BS_AUTOCHECKBOX} | WS_TABSTOP | WS_GROUP, 24, 146, 400, 18)
      .AddItem(kDlgAtomStatic, "", kVekEnvPnlIgnPPenGrp, SS_ETCHEDFRAME, 34, 168, 400, 118)
      .AddItem(kDlgAtomEdit, "", kVekEnvMemIgnPPenGrp, kMemoStyle, 40, 172, 388, 110)
      .AddItem(kDlgAtomButton, "OK", IDOK, DWORD{BS_DEFPUSHBUTTON} | WS_TABSTOP | WS_GROUP, 270, 299, 80, 25)
      .AddItem(kDlgAtomButton, "キャンセル", IDCANCEL, DWORD{BS_PUSHBUTTON} | WS_TABSTOP, 360, 299, 80, 25)
      .Build();
}

// ---- Main form ----

INT_PTR formProc(HWND form, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      // operator[] makes the empty entry here, so remember and WM_CTLCOLORSTATIC find it even
      // before VekEnv_CreateForm records the dialog.
      forms()[form];
      for (int id = kVekEnvBtnCommonJkn; id <= kVekEnvBtnReUp; ++id) {
        // SetWindowLongPtr returns the previous procedure, which is kept only when it is not
        // buttonProc, so subclassing again can never make buttonProc call itself; one saved
        // procedure serves all four buttons.
        const auto own = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(GetDlgItem(form, id), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&buttonProc)));
        if (own && own != &buttonProc) g_button_proc = own;
      }
      return TRUE;
    }
    case WM_MOUSEMOVE:
      // Moving over the form itself, away from any button, clears the highlight.
      remember(form, 0);
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      const int id = GetDlgCtrlID(static_cast<HWND>(lp));
      // The read-only memos ask for their colors with WM_CTLCOLORSTATIC; any id outside 111 to 114
      // gets FALSE and so the default colors.
      if (id < kVekEnvMemoCommonJkn || id > kVekEnvMemoReUp) return FALSE;
      FormState* state = stateOf(form);
      HDC dc = static_cast<HDC>(wp);
      SetTextColor(dc, state && state->remembered == id ? kBlue : kBlack);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      // The system color brush is returned as is and must not be deleted; it matches the form's
      // background.
      return static_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_COMMAND: {
      if (HIWORD(wp) != BN_CLICKED) return FALSE;
      FormState* state = stateOf(form);
      switch (LOWORD(wp)) {
        case kVekEnvBtnCommonJkn:
          guarded(form, [&] {
            // Runs the dialog made together with the form; with no dialog recorded, the click does
            // nothing.
            if (state && state->dialog) Ui_RunModal(state->dialog);
          });
          return TRUE;
        case kVekEnvBtnColorChg: guarded(form, [&] { VekEnv_ColorSettings(form); }); return TRUE;
        case kVekEnvBtnCleanUp:
          guarded(form, [&] {
            // The work shows while it runs, and what it did after.
            HCURSOR before = SetCursor(LoadCursorA(0, MAKEINTRESOURCEA(IDC_WAIT)));
            const std::string done = VekEnv_CleanUp();
            SetCursor(before);
            MessageBoxA(form, done.c_str(), "Clean Up", MB_OK | MB_ICONINFORMATION);
          });
          return TRUE;
        case kVekEnvBtnReUp: guarded(form, [&] { VekEnv_ForceRestart(form); }); return TRUE;
        // The form is modeless, so IDCANCEL (the close box or Esc) destroys it instead of calling
        // EndDialog.
        case IDCANCEL: DestroyWindow(form); return TRUE;  // the close box
        default: return FALSE;
      }
    }
    case WM_CLOSE:
      DestroyWindow(form);
      return TRUE;
    case WM_DESTROY: {
      // The dialog is destroyed here only if it is still a window, and then the entry is erased,
      // so stateOf answers null from now on.
      if (FormState* state = stateOf(form); state && state->dialog && IsWindow(state->dialog))
        DestroyWindow(state->dialog);
      forms().erase(form);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Each memo sits on the same row as its button and has the button's id plus 10, which buttonProc
// relies on.
std::vector<BYTE> formTemplate() {
  const DWORD button = DWORD{BS_PUSHBUTTON} | WS_TABSTOP;
  return user::DialogTemplateBuilder()
      .Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_CENTER)
      .Pixels()
      .Rect(0, 0, 428, 241)
      .Font(9, "ＭＳ Ｐゴシック")
      .ClassName(kVekEnvClassName)
      .Title(kVekEnvTitle)
      .ResourceId(kVekEnvFormTemplateId)
      .AddItem(kDlgAtomButton, "VEK共通印刷設定", kVekEnvBtnCommonJkn, button, 25, 24, 136, 25)
      .AddItem(kDlgAtomButton, "SXF仕様カラー設定", kVekEnvBtnColorChg, button, 24, 72, 137, 25)
      .AddItem(kDlgAtomButton, "Clean Up", kVekEnvBtnCleanUp, button, 24, 144, 137, 25)
      .AddItem(kDlgAtomButton, "強制終了・再起動", kVekEnvBtnReUp, button, 24, 192, 137, 25)
      .AddItem(kDlgAtomEdit, "ドキュメントや出力装置によらない、VEKの\r\n全体的な印刷条件を設定します。",
               kVekEnvMemoCommonJkn, kMemoStyle, 184, 24, 225, 33)
      .AddItem(kDlgAtomEdit, "SXFやCAD製図基準（案）に則って作成した\r\nデータの印刷カラーを変更します。",
               kVekEnvMemoColorChg, kMemoStyle, 184, 72, 225, 33)
      .AddItem(kDlgAtomEdit, "印刷時の一時作成ファイルのごみ掃除を行\r\nないます。", kVekEnvMemoCleanUp, kMemoStyle, 184,
               144, 225, 33)
      .AddItem(kDlgAtomEdit, "印刷時にエラーが発生した時に実行します。", kVekEnvMemoReUp, kMemoStyle, 184, 192, 225, 33)
      .AddItem(kDlgAtomStatic, "", kVekEnvPanel1, SS_BLACKRECT, 16, 120, 401, 2)
      .Build();
}

bool registerFormClass() {
  // The lambda runs once and its result is kept, so a failed registration is never tried again.
  static const bool registered = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // DefDlgProc as the class procedure, with DLGWINDOWEXTRA bytes, is what lets a dialog template
    // name this class; formProc comes in as the dialog procedure.
    wc.lpfnWndProc = DefDlgProcA;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    // The system color index plus one, cast to a brush, is the class convention for a system color
    // background.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kVekEnvClassName;
    return RegisterClassExA(&wc) != 0;
  }();
  return registered;
}

}  // namespace

std::vector<std::string> VekEnv_UsePaletteMemo(bool checked) {
  if (checked) return {"ペイントは、図面に設定されたペイントカラーで印刷します。"};
  return {"ペイントは、VEK標準ペイントカラーで印刷します。", "", "※このモードは従来の動作と同じです。"};
}

std::vector<std::string> VekEnv_IgnorePenGroupMemo(bool checked) {
  if (checked)
    return {"ペイント印刷の有無は、用紙設定のペイント印刷チェックに従います。",
            "ただし、ペングループ設定に以下の設定を追加することで、",
            "特定層のペイントを印刷しないようにすることができます。", "", "「特定層-全ペン(0)-描画しない」"};
  return {"ペイント印刷の有無は、用紙設定のペイント印刷チェックとペングループ",
          "設定に従います。",
          "ペイントを印刷するには、ペングループ設定でペイント登録層を含む設定",
          "（ペン番号無関係）の追加が必要です。",
          "設定内容が描画しない設定の場合は、ペイントも印刷されません。",
          "",
          "※このモードは従来の動作と同じです。"};
}

HWND VekEnv_CreateForm() {
  if (!registerFormClass()) return 0;
  // Both templates are built once and kept for the rest of the process, so every form reuses the
  // same bytes.
  static const std::vector<BYTE> form_template = formTemplate();
  static const std::vector<BYTE> dialog_template = dialogTemplate();
  HWND form = CreateDialogIndirectParamA(0, form_template.data(), 0, formProc, 0);
  if (!form) return 0;
  // The form is the dialog's owner, which dialogProc reaches through GW_OWNER for its error boxes.
  HWND dialog = CreateDialogIndirectParamA(0, dialog_template.data(), form, dialogProc, 0);
  if (!dialog) {
    // Destroying the form sends its WM_DESTROY, which also erases its entry.
    DestroyWindow(form);
    return 0;
  }
  // The entry already exists from WM_INITDIALOG; only its dialog is filled in here.
  forms()[form].dialog = dialog;
  return form;
}

HWND VekEnv_FormDialog(HWND form) {
  FormState* state = stateOf(form);
  return state ? state->dialog : 0;
}

int VekEnv_RememberedMemo(HWND form) {
  FormState* state = stateOf(form);
  return state ? state->remembered : 0;
}
