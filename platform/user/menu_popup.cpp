// Popup menus. Headless, the popup hook stands for the user: it sees the
// popup after the owner has prepared it, while its window shows it, and
// names the command to choose.
#include <atomic>
#include <cstdio>

#include "platform/kernel/errors.h"
#include "platform/user/box_internal.h"
#include "platform/user/menu.h"
#include "platform/user/menu_internal.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

std::atomic<PopupMenuHook> gHook{nullptr};

}  // namespace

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
  }
  // Only what a user could click counts: a greyed item, a popup or a
  // command the menu does not hold chooses nothing.
  if (choice && !user::menus::Choosable(menu, choice)) choice = 0;
  char line[128];
  std::snprintf(line, sizeof line, "popup menu=%08X owner=%08X at=(%d,%d) choice=%u", menu, owner, x, y, choice);
  user::boxes::LogEvent(line);
  if (notify) SendMessageA(owner, WM_EXITMENULOOP, TRUE, 0);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(choice);
  if (choice) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(choice), 0), 0);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}
