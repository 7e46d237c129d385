// The system menu: a copy per window, made on first use, and its items
// greyed by the window's state as the user would find them.
#include <mutex>
#include <unordered_map>

#include "platform/user/menu.h"
#include "platform/user/menu_internal.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"


namespace {

struct Copies {
  std::mutex lock;
  std::unordered_map<HWND, HMENU> menus;
};

Copies& copies() {
  static Copies* c = new Copies;
  return *c;
}

HMENU buildSystemMenu() {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, SC_RESTORE, "元のサイズに戻す(&R)");
  AppendMenuA(menu, MF_STRING, SC_MOVE, "移動(&M)");
  AppendMenuA(menu, MF_STRING, SC_SIZE, "サイズ変更(&S)");
  AppendMenuA(menu, MF_STRING, SC_MINIMIZE, "最小化(&N)");
  AppendMenuA(menu, MF_STRING, SC_MAXIMIZE, "最大化(&X)");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, SC_CLOSE, "閉じる(&C)\tAlt+F4");
  return menu;
}

void enable(HMENU menu, UINT command, bool on) {
  EnableMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

}  // namespace

namespace user::menus {

void DropSystemMenu(HWND hwnd) {
  HMENU menu = 0;
  {
    std::lock_guard<std::mutex> guard(copies().lock);
    auto it = copies().menus.find(hwnd);
    if (it == copies().menus.end()) return;
    menu = it->second;
    copies().menus.erase(it);
  }
  DestroyMenu(menu);
}

void RefreshSystemMenu(HWND hwnd, HMENU menu) {
  const DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  const bool iconic = IsIconic(hwnd) != 0, zoomed = IsZoomed(hwnd) != 0;
  enable(menu, SC_RESTORE, iconic || zoomed);
  enable(menu, SC_MOVE, !zoomed);
  enable(menu, SC_SIZE, (style & WS_THICKFRAME) && !zoomed && !iconic);
  enable(menu, SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !iconic);
  enable(menu, SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) && !zoomed);
  // Close stays as the program left it, unless the class forbids it.
  if (GetClassLongPtrA(hwnd, GCL_STYLE) & CS_NOCLOSE) enable(menu, SC_CLOSE, false);
}

}  // namespace user::menus

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!IsWindow(hwnd)) return 0;
  // The copy must go when its window goes.
  user::RegisterMenuBarParts();
  if (revert) {
    user::menus::DropSystemMenu(hwnd);
    return 0;
  }
  {
    std::lock_guard<std::mutex> guard(copies().lock);
    auto it = copies().menus.find(hwnd);
    if (it != copies().menus.end() && IsMenu(it->second)) return it->second;
  }
  HMENU menu = buildSystemMenu();
  std::lock_guard<std::mutex> guard(copies().lock);
  auto [it, added] = copies().menus.emplace(hwnd, menu);
  if (!added) {
    // Another thread made one meanwhile (or the old one was destroyed).
    if (IsMenu(it->second)) {
      DestroyMenu(menu);
      return it->second;
    }
    it->second = menu;
  }
  return menu;
}
