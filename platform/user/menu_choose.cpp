// Choosing from a window's menus as a user would: the bar (or system menu)
// opens, the owner prepares it, the item is selected, the command posted.
#include <cstdio>
#include <vector>

#include "platform/user/box_internal.h"
#include "platform/user/menu.h"
#include "platform/user/menu_internal.h"
#include "platform/user/message.h"
#include "platform/user/present.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"

namespace {

// Menu handles belong to a process: only this process's windows are driven.
bool reachable(HWND hwnd) {
  return user::OwnerOf(hwnd).local && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd);
}

// The popups from the bar down to the menu that holds the item, each with
// its position in the level above.
std::vector<std::pair<HMENU, int>> pathTo(HMENU bar, HMENU holder) {
  std::vector<std::pair<HMENU, int>> path;
  HMENU level = bar;
  while (level != holder && path.size() < 32) {
    const int position = user::menus::PositionLeadingTo(level, holder);
    if (position < 0) break;
    level = GetSubMenu(level, position);
    path.emplace_back(level, position);
  }
  return path;
}

// The menu that holds the command (greyed or not), 0 when none.
HMENU holderOf(HMENU menu, UINT command) {
  std::lock_guard<std::mutex> guard(user::menus::Lock());
  user::menus::Place place;
  if (!user::menus::Locate(menu, command, false, &place)) return 0;
  return place.menu->items[place.index].sub ? 0 : place.owner;
}

class BarItemLit {
 public:
  BarItemLit(HWND hwnd, HMENU bar, int position) : hwnd_(hwnd), bar_(bar), position_(static_cast<UINT>(position)) {
    HiliteMenuItem(hwnd_, bar_, position_, MF_BYPOSITION | MF_HILITE);
  }
  ~BarItemLit() {
    if (IsMenu(bar_) && IsWindow(hwnd_)) HiliteMenuItem(hwnd_, bar_, position_, MF_BYPOSITION | MF_UNHILITE);
  }
  BarItemLit(const BarItemLit&) = delete;
  BarItemLit& operator=(const BarItemLit&) = delete;

 private:
  HWND hwnd_;
  HMENU bar_;
  UINT position_;
};

void select(HWND hwnd, HMENU holder, UINT command, UINT extra) {
  const UINT state = GetMenuState(holder, command, MF_BYCOMMAND);
  const WORD flags = static_cast<WORD>(((state == 0xFFFFFFFFu) ? 0 : state) | extra | MF_MOUSESELECT);
  SendMessageA(hwnd, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(command), flags), holder);
}

}  // namespace

void user::menus::OpenBarPopup(HWND hwnd, HMENU bar, int position, POINT screenPt, POINT openAt) {
  HMENU popup = GetSubMenu(bar, position);
  if (!popup) return;
  const TrackingScope tracking;
  SendMessageA(hwnd, WM_ENTERMENULOOP, FALSE, 0);
  SendMessageA(hwnd, WM_INITMENU, bar, 0);
  UINT choice = 0;
  PopupMenuHook hook = CurrentPopupHook();
  for (int moves = 0; moves < 64; ++moves) {
    popup = GetSubMenu(bar, position);
    if (!popup) break;
    SendMessageA(hwnd, WM_INITMENUPOPUP, popup, MAKELPARAM(static_cast<WORD>(position), FALSE));
    // The open item shows lit on the bar for as long as its menu is open.
    const BarItemLit lit(hwnd, bar, position);
    const TrackedPopupWindow shown(popup, hwnd, 0, openAt);
    if (hook) {
      choice = hook(popup, hwnd, 0, screenPt);
      break;
    }
    if (!Ui_Presenting()) break;
    // The operator's loop; Left and Right go to the neighbouring popups.
    const LoopResult result = RunPopupLoop(popup, hwnd, shown.window(), true);
    choice = result.command;
    if (result.barItem < 0 && result.move != -1 && result.move != 1) break;
    const int count = GetMenuItemCount(bar);
    int next = position;
    if (result.barItem >= 0) next = result.barItem;
    for (int i = 0; i < count && result.barItem < 0; ++i) {
      next = (next + result.move + count) % count;
      if (GetSubMenu(bar, next)) break;
    }
    RECT item{};
    if (next == position || !BarItemRect(hwnd, bar, next, &item)) break;
    position = next;
    openAt = POINT{item.left, item.bottom};
  }
  if (Ui_Presenting() && !hook) SendMessageA(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  if (choice && !IsMenu(popup)) choice = 0;
  if (choice && !Choosable(popup, choice)) choice = 0;
  char line[128];
  std::snprintf(line, sizeof line, "menu bar window=%08X popup=%d choice=%u", hwnd, position, choice);
  user::boxes::LogEvent(line);
  if (choice) {
    if (HMENU holder = holderOf(popup, choice)) select(hwnd, holder, choice, 0);
  }
  SendMessageA(hwnd, WM_EXITMENULOOP, FALSE, 0);
  if (choice) {
    LogMenuCommand(choice, false);
    PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(choice), 0), 0);
  }
}

bool Ui_ChooseMenuItem(HWND hwnd, UINT command) {
  if (!reachable(hwnd)) return false;
  if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) return false;
  HMENU bar = GetMenu(hwnd);
  if (!bar) return false;
  HMENU holder = holderOf(bar, command);
  if (!holder) return false;
  const user::menus::TrackingScope tracking;
  SendMessageA(hwnd, WM_ENTERMENULOOP, FALSE, 0);
  SendMessageA(hwnd, WM_INITMENU, bar, 0);
  for (const auto& [popup, position] : pathTo(bar, holder))
    SendMessageA(hwnd, WM_INITMENUPOPUP, popup, MAKELPARAM(static_cast<WORD>(position), FALSE));
  // The owner may have greyed or removed the item while preparing the menu.
  HMENU now = 0;
  const bool choosable = IsMenu(bar) && user::menus::Choosable(bar, command, &now);
  if (choosable) select(hwnd, now, command, 0);
  SendMessageA(hwnd, WM_EXITMENULOOP, FALSE, 0);
  if (!choosable) return false;
  return PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0) != 0;
}

bool Ui_ChooseSystemMenuItem(HWND hwnd, UINT sc) {
  if (!reachable(hwnd)) return false;
  if (!(GetWindowLongA(hwnd, GWL_STYLE) & WS_SYSMENU)) return false;
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  if (!menu || GetMenuState(menu, sc, MF_BYCOMMAND) == 0xFFFFFFFFu) return false;
  user::menus::RefreshSystemMenu(hwnd, menu);
  const user::menus::TrackingScope tracking;
  SendMessageA(hwnd, WM_ENTERMENULOOP, FALSE, 0);
  SendMessageA(hwnd, WM_INITMENU, menu, 0);
  SendMessageA(hwnd, WM_INITMENUPOPUP, menu, MAKELPARAM(0, TRUE));
  const bool choosable = IsMenu(menu) && user::menus::Choosable(menu, sc);
  if (choosable) select(hwnd, menu, sc, MF_SYSMENU);
  SendMessageA(hwnd, WM_EXITMENULOOP, FALSE, 0);
  if (!choosable) return false;
  return PostMessageA(hwnd, WM_SYSCOMMAND, sc, 0) != 0;
}
