/*
 * Grows accelerator tables by rebuilding them with one more entry. Sets and reads menu check marks
 * by command ID, where the all-ones state of a missing item becomes an error code or reads as
 * unchecked.
 */
#include "drawlib/win_menus.h"

#include <vector>

#include "platform/user/window.h"

HACCEL Accel_AddKey(HACCEL table, int flags, int key, int command) {
  std::vector<ACCEL> entries;
  if (table) {
    // A null buffer asks only for the entry count.
    int count = CopyAcceleratorTableA(table, nullptr, 0);
    if (count > 0) {
      entries.resize(count);
      // Shrinks to the count actually copied.
      entries.resize(CopyAcceleratorTableA(table, entries.data(), count));
    }
  }
  ACCEL added{};
  added.fVirt = static_cast<BYTE>(flags);
  added.key = static_cast<WORD>(key);
  added.cmd = static_cast<WORD>(command);
  entries.push_back(added);
  HACCEL grown = CreateAcceleratorTableA(entries.data(), static_cast<int>(entries.size()));
  // The old table is destroyed only when the new one exists, so a failure leaves the caller's
  // table usable.
  if (grown && table) DestroyAcceleratorTable(table);
  return grown;
}

int Accel_Destroy(HACCEL table) { return DestroyAcceleratorTable(table) ? 0 : -9382; }

int Menu_CheckItem(HMENU menu, UINT command, int flag) {
  DWORD previous = CheckMenuItem(menu, command, MF_BYCOMMAND | (flag ? MF_CHECKED : MF_UNCHECKED));
  return previous == 0xFFFFFFFFu ? -9366 : 0;
}

int Menu_IsChecked(HMENU menu, UINT command) {
  // A missing item's state is all ones: it must not read as checked.
  UINT state = GetMenuState(menu, command, MF_BYCOMMAND);
  return state == 0xFFFFFFFFu ? 0 : static_cast<int>(state & MF_CHECKED);
}

int Menu_ToggleCheck(HMENU menu, UINT command) {
  UINT state = GetMenuState(menu, command, MF_BYCOMMAND);
  if (state == 0xFFFFFFFFu) return -9366;
  return Menu_CheckItem(menu, command, !(state & MF_CHECKED));
}

int Menu_PopupAtCursor(HMENU menu, UINT flags, HWND owner) {
  if (!IsMenu(menu) || !IsWindow(owner)) return -9373;
  POINT at{};
  GetCursorPos(&at);
  // Nothing chosen is no failure: the popup was shown.
  TrackPopupMenu(menu, flags, at.x, at.y, 0, owner, nullptr);
  return 0;
}
