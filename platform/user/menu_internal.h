// The menu store shared by the menu files: menus are kept in one
// process-wide table under one lock. Nothing here sends a message while the
// lock is held, so window procedures may call the menu functions freely.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/user/menu.h"

namespace user::menus {

struct Item {
  UINT type = MFT_STRING;  // MFT_ bits
  UINT state = 0;          // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_HILITE, MF_DEFAULT
  UINT id = 0;
  HMENU sub = 0;
  std::string text;        // CP932
  ULONG_PTR data = 0;
  HBITMAP bitmap = 0;
  HBITMAP checkedBitmap = 0;
  HBITMAP uncheckedBitmap = 0;
};

struct Menu {
  bool popup = false;
  std::vector<Item> items;
};

std::mutex& Lock();
// The menu of a handle, null when there is none (lock held).
Menu* Find(HMENU menu);

// An item found by command (searching popups too) or by position.
struct Place {
  HMENU owner = 0;  // the menu that holds the item
  Menu* menu = nullptr;
  size_t index = 0;
};
bool Locate(HMENU menu, UINT item, bool byPosition, Place* out);  // lock held

inline bool Unavailable(const Item& item) { return (item.state & (MF_GRAYED | MF_DISABLED)) != 0; }

// A command the user may choose in the menu: it exists (in the menu or one
// of its popups), is no popup or separator, and neither it nor a popup on
// the way to it is greyed. holder receives the menu that holds it.
bool Choosable(HMENU menu, UINT command, HMENU* holder = nullptr);  // takes the lock
// The item of the menu (not its popups) that leads to holder: the position
// of holder itself or of the popup through which it is reached; -1 when
// none.
int PositionLeadingTo(HMENU menu, HMENU holder);  // takes the lock

// The process's popup hook (null when none).
PopupMenuHook CurrentPopupHook();

// The window's system menu copy (menu_system.cpp).
void DropSystemMenu(HWND hwnd);
void RefreshSystemMenu(HWND hwnd, HMENU menu);
// Opens a popup of a window's menu bar as a click would, and posts the
// command the popup hook chooses (menu_choose.cpp).
// The popup opens at openAt, below its bar item.
void OpenBarPopup(HWND hwnd, HMENU bar, int position, POINT screenPt, POINT openAt);

// The operator's menu loop on a presented window (menu_loop.cpp): runs on
// the calling thread until an item is chosen (its command), the menu is
// left (0), or Left/Right asks for the neighbouring bar popup (move -1/+1,
// only when fromBar), or the pointer moved onto another popup item of the
// owner's bar (barItem, its position; from any level of the open menus).
struct LoopResult {
  UINT command = 0;
  int move = 0;
  int barItem = -1;
};
LoopResult RunPopupLoop(HMENU menu, HWND owner, HWND window, bool fromBar);
// DefWindowProc's keys of the menu bar on a presented window: Alt, F10 and
// Alt+mnemonic open it.
bool BarKeys(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
// The UI log's line for a command a menu posts.
void LogMenuCommand(UINT command, bool system);

// The screen rectangle of the bar item at the position; false when the
// window has no such bar or item (menu_bar.cpp).
bool BarItemRect(HWND hwnd, HMENU bar, int position, RECT* out);
// The position of the window's bar item under a screen point, -1 for none.
int BarItemAt(HWND hwnd, POINT screenPt);

// The popup menu window (menu_window.cpp): shown for a menu while it is
// tracked, at the screen point as the TPM_ alignment flags ask; 0 when it
// cannot be made (tracking goes on without it).
HWND ShowPopupWindow(HMENU menu, HWND owner, UINT flags, POINT at);
void ClosePopupWindow(HWND window);
// The row drawn lit while a menu loop runs (-1: none), and the row under a
// screen point (-1: none).
void SetPopupHot(HWND window, int row);
int PopupRowAt(HWND window, POINT screen);
// Shows the window for as long as the menu is tracked.
// While a menu is tracked on a thread (a popup or a bar's menu open, or a
// choice made through the bar), TrackPopupMenu on that thread refuses
// another, as on Windows: an owner that pops a menu up on WM_MENUSELECT
// would otherwise open it over the menu the operator is in.
class TrackingScope {
 public:
  TrackingScope();
  ~TrackingScope();
  TrackingScope(const TrackingScope&) = delete;
  TrackingScope& operator=(const TrackingScope&) = delete;
};
bool TrackingOnThisThread();

class TrackedPopupWindow {
 public:
  TrackedPopupWindow(HMENU menu, HWND owner, UINT flags, POINT at) : window_(ShowPopupWindow(menu, owner, flags, at)) {}
  ~TrackedPopupWindow() { ClosePopupWindow(window_); }
  HWND window() const { return window_; }
  TrackedPopupWindow(const TrackedPopupWindow&) = delete;
  TrackedPopupWindow& operator=(const TrackedPopupWindow&) = delete;

 private:
  TrackingScope tracking_;  // made before the window, gone after it
  HWND window_;
};

}  // namespace user::menus
