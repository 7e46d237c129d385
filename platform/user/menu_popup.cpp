// Popup menus. Headless, the popup hook stands for the user: it sees the
// popup after the owner has prepared it, while its window shows it, and
// names the command to choose. Without a hook, on a presented window, the
// operator chooses in the menu loop (menu_loop.cpp).
#include <atomic>
#include <cstdio>

#include "platform/kernel/errors.h"
#include "platform/user/box_internal.h"
#include "platform/user/menu.h"
#include "platform/user/menu_internal.h"
#include "platform/user/message.h"
#include "platform/user/present.h"
#include "platform/user/window.h"

namespace {

std::atomic<PopupMenuHook> gHook{nullptr};

thread_local int tTracking = 0;

}  // namespace

user::menus::TrackingScope::TrackingScope() { ++tTracking; }
user::menus::TrackingScope::~TrackingScope() { --tTracking; }
bool user::menus::TrackingOnThisThread() { return tTracking > 0; }

void Ui_SetPopupMenuHook(PopupMenuHook hook) { gHook.store(hook); }

PopupMenuHook user::menus::CurrentPopupHook() { return gHook.load(); }

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS*) {
  if (!IsMenu(menu)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (user::menus::TrackingOnThisThread()) {
    SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
    return FALSE;
  }
  const bool notify = !(flags & TPM_NONOTIFY);
  if (notify) {
    SendMessageA(owner, WM_ENTERMENULOOP, TRUE, 0);
    SendMessageA(owner, WM_INITMENU, menu, 0);
    SendMessageA(owner, WM_INITMENUPOPUP, menu, MAKELPARAM(0, FALSE));
  }
  UINT choice = 0;
  {
    const user::menus::TrackedPopupWindow shown(menu, owner, flags, POINT{x, y});
    if (PopupMenuHook hook = gHook.load()) choice = hook(menu, owner, flags, POINT{x, y});
    else if (Ui_Presenting()) choice = user::menus::RunPopupLoop(menu, owner, shown.window(), false).command;
  }
  if (Ui_Presenting() && notify) SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  // Only what a user could click counts: a greyed item, a popup or a
  // command the menu does not hold chooses nothing.
  if (choice && !user::menus::Choosable(menu, choice)) choice = 0;
  char line[128];
  std::snprintf(line, sizeof line, "popup menu=%08X owner=%08X at=(%d,%d) choice=%u", menu, owner, x, y, choice);
  user::boxes::LogEvent(line);
  if (notify) SendMessageA(owner, WM_EXITMENULOOP, TRUE, 0);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(choice);
  if (choice) {
    user::menus::LogMenuCommand(choice, false);
    PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(choice), 0), 0);
  }
  return TRUE;
}

void user::menus::LogMenuCommand(UINT command, bool system) {
  if (!Ui_LogEnabled()) return;
  char line[64];
  std::snprintf(line, sizeof line, "%s id=%u code=menu", system ? "WM_SYSCOMMAND" : "WM_COMMAND", command);
  Ui_Log(line);
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}
