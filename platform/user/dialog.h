// Dialogs: modeless and modal dialogs from our flat templates
// (dialog_template.h), the dialog manager (DefDlgProc, IsDialogMessage,
// default button, tab and group navigation) and the dialog item helpers.
//
// A dialog's font is the template's (DS_SETFONT: face and point size at
// 96 dpi) or the system font; dialog units come from its average character
// width and height as on Windows (x * baseX / 4, y * baseY / 8). Every item
// gets WM_SETFONT with it. Headless tests drive a modal dialog from the
// process's dialog hook, called once when the modal loop first goes idle.
#pragma once

#include "platform/user/dialog_template.h"
#include "platform/user/user_types.h"

// Dialog manager messages and answers.
enum : UINT {
  DM_GETDEFID = WM_USER + 0,
  DM_SETDEFID = WM_USER + 1,
  DM_REPOSITION = WM_USER + 2,
};
constexpr WORD DC_HASDEFID = 0x534B;
// The window class of dialogs.
inline constexpr const char* kDialogClassName = "#32770";

// Creation. A template name is an id (MAKEINTRESOURCE) or a text; instance 0
// means the program. The dialog procedure may be null (DefDlgProc only).
// Modeless dialogs are shown when the template has WS_VISIBLE.
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM param);
HWND CreateDialogIndirectParamA(HINSTANCE instance, const void* tpl, HWND parent, DLGPROC proc,
                                LPARAM param);
inline HWND CreateDialogA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc) {
  return CreateDialogParamA(instance, templateName, parent, proc, 0);
}
inline HWND CreateDialogIndirectA(HINSTANCE instance, const void* tpl, HWND parent, DLGPROC proc) {
  return CreateDialogIndirectParamA(instance, tpl, parent, proc, 0);
}
// Modal: disables the owner (the top-level window of parent) until
// EndDialog and gives EndDialog's value; -1 when the template is missing or
// malformed or the dialog cannot be made.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM param);
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const void* tpl, HWND parent, DLGPROC proc,
                                LPARAM param);
inline INT_PTR DialogBoxA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc) {
  return DialogBoxParamA(instance, templateName, parent, proc, 0);
}
inline INT_PTR DialogBoxIndirectA(HINSTANCE instance, const void* tpl, HWND parent, DLGPROC proc) {
  return DialogBoxIndirectParamA(instance, tpl, parent, proc, 0);
}
// Modal dialogs: ends the loop with the result once the current message is
// handled. Modeless: hides the dialog (the caller destroys it).
BOOL EndDialog(HWND dialog, INT_PTR result);

LRESULT DefDlgProcA(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
// Tab / Shift+Tab, arrows within a group, Enter (default button, else IDOK),
// Esc (IDCANCEL), mnemonics; true when the message was for the dialog
// (handled or dispatched).
BOOL IsDialogMessageA(HWND dialog, MSG* msg);
inline BOOL IsDialogMessage(HWND dialog, MSG* msg) { return IsDialogMessageA(dialog, msg); }

// Items.
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR out, int size);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
// translated may be null; leading and trailing blanks are allowed.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Dialog units to pixels with the dialog's own base units.
BOOL MapDialogRect(HWND dialog, RECT* rect);

// ---- Layer extras ----
// The process's dialog hook: called on the dialog's thread when a modal
// loop first goes idle, with the template's resource id (0 for a template
// that was never registered) and the context given here. Tests drive the
// dialog from it (input entries, EndDialog). Null removes it.
using DialogHook = void (*)(HWND dialog, int templateId, void* context);
void Ui_SetDialogHook(DialogHook hook, void* context);
// The template resource id a dialog was made from (0: none or no dialog).
int Ui_DialogTemplateId(HWND dialog);
// The dialog's base units (LOWORD x, HIWORD y); 0 for no dialog.
LONG Ui_DialogBaseUnits(HWND dialog);
// For pumps other than the modal loop's own (Ui_Pump in a dialog hook):
// hands a message for the innermost modal dialog of this thread, or one of
// its controls, to IsDialogMessage, so keys typed by tests (Enter, Esc, Tab)
// act as in the modal loop. True when the message was taken (dispatched).
bool Ui_DialogPreTranslate(MSG* msg);
// The modal run of a dialog that already exists and lives on after it (a
// form's dialog made once at start): disables the owner, shows the dialog,
// calls the dialog hook when first idle and runs until EndDialog; then hides
// it, enables the owner again and gives EndDialog's value (-1 when the
// window went or WM_QUIT came first, or for a window that is no dialog of
// this process). DialogBoxParamA's loop, callable again and again.
INT_PTR Ui_RunModal(HWND dialog);
// Whether a modal loop runs for the dialog.
bool Ui_IsModalDialog(HWND dialog);
