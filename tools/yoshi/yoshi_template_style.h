// The item styles and font vekyoshi's templates share.
#pragma once

#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog_template.h"
#include "platform/user/resources.h"

namespace yoshi_style {

// An edit that scrolls sideways instead of stopping at its width.
constexpr DWORD kEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kLabel = SS_LEFT;
constexpr DWORD kText = SS_LEFTNOWORDWRAP | WS_BORDER;  // a value shown, not typed
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
// WS_GROUP starts a new group of radio buttons, so arrow keys move only within it.
constexpr DWORD kFirstRadio = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
// A radio that joins the group of the last item marked WS_GROUP.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
// A list the user can only choose from, not type into.
constexpr DWORD kCombo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME;
constexpr const char* kFont = "ＭＳ ゴシック";

// For the program's module.
inline void Register(int id, user::DialogTemplateBuilder& builder) {
  // Built and registered under the program's module, with the id as the resource name.
  Ui_RegisterDialogTemplate(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), builder.Build());
}

}  // namespace yoshi_style
