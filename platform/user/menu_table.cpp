// Menus built from the flat tables a module registers.
#include "platform/kernel/errors.h"
#include "platform/user/menu.h"
#include "platform/user/resources.h"

namespace {

// A table may nest, but never deeper than this.
constexpr int kMaxDepth = 16;

// Builds one level into menu from table[at] on; at ends past the level.
// False for a table that ends without MF_END or nests too deep.
bool buildLevel(HMENU menu, const user::MenuTableItem* table, size_t& at, int depth) {
  if (depth > kMaxDepth) return false;
  for (;;) {
    const user::MenuTableItem& entry = table[at++];
    const UINT flags = entry.flags & ~static_cast<UINT>(MF_END);
    if (flags & MF_POPUP) {
      HMENU sub = CreatePopupMenu();
      if (!buildLevel(sub, table, at, depth + 1)) {
        DestroyMenu(sub);
        return false;
      }
      AppendMenuA(menu, flags, sub, entry.text);
    } else if (flags & MF_SEPARATOR) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuA(menu, flags, entry.id, entry.text ? entry.text : "");
    }
    if (entry.flags & MF_END) return true;
  }
}

}  // namespace

HMENU LoadMenuIndirectA(const void* table) {
  if (!table) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto* items = static_cast<const user::MenuTableItem*>(table);
  HMENU menu = CreateMenu();
  size_t at = 0;
  if (!buildLevel(menu, items, at, 0)) {
    DestroyMenu(menu);
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return menu;
}

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
  HRSRC found = FindResourceA(instance, name, MAKEINTRESOURCEA(RT_MENU));
  if (!found) return 0;
  const void* table = LockResource(LoadResource(instance, found));
  if (!table) return 0;
  return LoadMenuIndirectA(table);
}
