// Menus and their items: creation, destruction, and the item calls.
#include <algorithm>
#include <unordered_map>

#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "platform/user/box_internal.h"
#include "platform/user/menu.h"
#include "platform/user/menu_internal.h"
#include "platform/user/window.h"

namespace user::menus {
namespace {

// The process-wide menu table: lock guards both menus and next, and every function below that
// calls Find, Locate or destroyLocked must already hold it. Pointers to Menu values stay valid
// while other entries are added, since unordered_map never moves its elements; only erasing a
// handle invalidates its Menu.
struct Store {
  std::mutex lock;
  std::unordered_map<HMENU, Menu> menus;
  // Handles are never reused within a process, so a stale one names nothing.
  HMENU next = 0x4D450001u;
};

Store& store() {
  static Store* s = new Store;  // outlives every static destructor that might use it
  return *s;
}

// Searches in three passes, in this order: this menu's own command items (separators never match),
// then each popup's subtree in item order, then popup items whose id equals the command. So a
// command item in the top menu wins over one with the same id inside a popup, and a popup's own id
// is used only when no command anywhere below matches. depth stops the descent after 32 levels, so
// a menu reached through its own popups cannot recurse forever.
bool findByCommand(HMENU handle, UINT command, int depth, Place* out) {
  Menu* menu = Find(handle);
  if (!menu || depth > 32) return false;
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const Item& item = menu->items[i];
    if (!item.sub && item.id == command && !(item.type & MFT_SEPARATOR)) {
      *out = Place{handle, menu, i};
      return true;
    }
  }
  for (size_t i = 0; i < menu->items.size(); ++i) {
    if (menu->items[i].sub && findByCommand(menu->items[i].sub, command, depth + 1, out)) return true;
  }
  // A popup item may be named by its own id too (Windows gives popups the
  // submenu handle as id); match that last.
  for (size_t i = 0; i < menu->items.size(); ++i) {
    if (menu->items[i].sub && menu->items[i].id == command) {
      *out = Place{handle, menu, i};
      return true;
    }
  }
  return false;
}

// The popup handles are copied out before erase, because erasing invalidates it and the Menu it
// points to. Each popup is then destroyed in turn; a handle already gone is skipped by the find
// check.
void destroyLocked(HMENU handle, int depth) {
  auto it = store().menus.find(handle);
  if (it == store().menus.end() || depth > 32) return;
  std::vector<HMENU> subs;
  for (const Item& item : it->second.items)
    if (item.sub) subs.push_back(item.sub);
  store().menus.erase(it);
  for (HMENU sub : subs) destroyLocked(sub, depth + 1);
}

HMENU create(bool popup) {
  std::lock_guard<std::mutex> guard(store().lock);
  HMENU handle = store().next++;
  // Wrapping skips 0, so a null HMENU is never handed out as a menu.
  if (store().next == 0) store().next = 1;
  // operator[] default-constructs the Menu: no items, popup false until set here.
  store().menus[handle].popup = popup;
  return handle;
}

// An item from the MF_ flags of AppendMenu and its kin.
Item itemFromFlags(UINT flags, UINT_PTR id, LPCSTR text) {
  Item item;
  item.type = flags & (MFT_BITMAP | MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_OWNERDRAW | MFT_SEPARATOR |
                       MFT_RIGHTJUSTIFY);
  item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE);
  if (flags & MF_POPUP) {
    item.sub = static_cast<HMENU>(id);
    item.id = static_cast<UINT>(id);
  } else {
    item.id = static_cast<UINT>(id);
  }
  if (flags & MF_SEPARATOR) {
    item.id = 0;
  } else if (flags & MF_BITMAP) {
    item.bitmap = static_cast<HBITMAP>(reinterpret_cast<uintptr_t>(text));
  } else if (flags & MF_OWNERDRAW) {
    item.data = reinterpret_cast<ULONG_PTR>(text);
  } else if (text) {
    item.text.assign(text);
  }
  return item;
}

// A popup must already be in the table and must not be the menu it is being put into; any call
// without MF_POPUP passes.
bool validPopup(UINT flags, UINT_PTR id, HMENU into) {
  if (!(flags & MF_POPUP)) return true;
  HMENU sub = static_cast<HMENU>(id);
  return sub != into && Find(sub) != nullptr;
}

}  // namespace

std::mutex& Lock() { return store().lock; }

// Returns null for a 0 handle or one that is not in the table (for example, after DestroyMenu);
// the lock must be held.
Menu* Find(HMENU menu) {
  if (!menu) return nullptr;
  auto it = store().menus.find(menu);
  return it == store().menus.end() ? nullptr : &it->second;
}

// By position, the index counts only this menu's items and owner is handle itself. By command,
// findByCommand may return an item inside a popup, so owner and menu then name that popup.
bool Locate(HMENU handle, UINT item, bool byPosition, Place* out) {
  Menu* menu = Find(handle);
  if (!menu) return false;
  if (byPosition) {
    if (item >= menu->items.size()) return false;
    *out = Place{handle, menu, item};
    return true;
  }
  return findByCommand(handle, item, 0, out);
}

namespace {

// Locate for the calls that report no such item as a bad parameter.
bool LocateOrRefuse(HMENU handle, UINT item, bool byPosition, Place* out) {
  if (Locate(handle, item, byPosition, out)) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// The first item with the command decides: if it is greyed the search ends with false, without
// looking further. A greyed popup hides everything under it. Unlike findByCommand, a popup's own
// id never matches here. holder receives the menu that directly holds the item.
bool choosableIn(HMENU handle, UINT command, int depth, HMENU* holder) {
  Menu* menu = Find(handle);
  if (!menu || depth > 32) return false;
  for (const Item& item : menu->items) {
    if (item.type & MFT_SEPARATOR) continue;
    if (item.sub) {
      if (!Unavailable(item) && choosableIn(item.sub, command, depth + 1, holder)) return true;
    } else if (item.id == command) {
      if (Unavailable(item)) return false;
      if (holder) *holder = handle;
      return true;
    }
  }
  return false;
}

// True when handle is holder itself or reaches it through popups, up to 32 levels deep.
bool leadsTo(HMENU handle, HMENU holder, int depth) {
  if (handle == holder) return true;
  Menu* menu = Find(handle);
  if (!menu || depth > 32) return false;
  for (const Item& item : menu->items)
    if (item.sub && leadsTo(item.sub, holder, depth + 1)) return true;
  return false;
}

}  // namespace

bool Choosable(HMENU menu, UINT command, HMENU* holder) {
  std::lock_guard<std::mutex> guard(Lock());
  return choosableIn(menu, command, 0, holder);
}

// Only popup items are tested, and the first one whose subtree holds holder (or which is holder)
// gives the position. A holder that is the top menu itself therefore gives -1.
int PositionLeadingTo(HMENU handle, HMENU holder) {
  std::lock_guard<std::mutex> guard(Lock());
  Menu* menu = Find(handle);
  if (!menu) return -1;
  for (size_t i = 0; i < menu->items.size(); ++i)
    if (menu->items[i].sub && leadsTo(menu->items[i].sub, holder, 0)) return static_cast<int>(i);
  return -1;
}

}  // namespace user::menus

using namespace user::menus;

HMENU CreateMenu() { return create(false); }
HMENU CreatePopupMenu() { return create(true); }

// Also destroys every popup reachable from the menu.
BOOL DestroyMenu(HMENU menu) {
  std::lock_guard<std::mutex> guard(Lock());
  if (!Find(menu)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  destroyLocked(menu, 0);
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  std::lock_guard<std::mutex> guard(Lock());
  return Find(menu) ? TRUE : FALSE;
}

// By position, a position past the end appends, so 0xFFFFFFFF always lands last. By command, the
// new item goes just before the found item, inside whichever menu holds it, which may be a popup.
// An unknown menu and an invalid popup both report ERROR_INVALID_HANDLE.
BOOL InsertMenuA(HMENU handle, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  std::lock_guard<std::mutex> guard(Lock());
  Menu* menu = Find(handle);
  if (!menu || !validPopup(flags, id, handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Item item = itemFromFlags(flags, id, text);
  if (flags & MF_BYPOSITION) {
    size_t at = position >= menu->items.size() ? menu->items.size() : position;
    menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return TRUE;
  }
  Place place;
  if (!LocateOrRefuse(handle, position, false, &place)) return FALSE;
  place.menu->items.insert(place.menu->items.begin() + static_cast<std::ptrdiff_t>(place.index),
                           std::move(item));
  return TRUE;
}

// The MF_BYCOMMAND bit is replaced by MF_BYPOSITION with an out-of-range position, which
// InsertMenuA turns into an append.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
  return InsertMenuA(menu, 0xFFFFFFFFu, (flags & ~MF_BYCOMMAND) | MF_BYPOSITION, id, text);
}

// The whole item is rebuilt from flags, so fields that flags cannot carry fall back to their
// defaults: MF_DEFAULT, the checkmark bitmaps and any owner-draw data are lost. The popup check
// runs against handle, even when the item found by command lives in a popup.
BOOL ModifyMenuA(HMENU handle, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  std::lock_guard<std::mutex> guard(Lock());
  Place place;
  if (!Locate(handle, position, (flags & MF_BYPOSITION) != 0, &place) || !validPopup(flags, id, handle)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Item replacement = itemFromFlags(flags, id, text);
  const HMENU old = place.menu->items[place.index].sub;
  place.menu->items[place.index] = std::move(replacement);
  // The popup an item held goes with it, unless the new item keeps it.
  if (old && old != place.menu->items[place.index].sub) destroyLocked(old, 0);
  return TRUE;
}

namespace {

// The popup handle is saved before erase removes the item. DeleteMenu then destroys the popup
// tree; RemoveMenu leaves it in the table, so it can still be inserted elsewhere.
BOOL removeItem(HMENU handle, UINT position, UINT flags, bool destroyPopup) {
  std::lock_guard<std::mutex> guard(Lock());
  Place place;
  if (!LocateOrRefuse(handle, position, (flags & MF_BYPOSITION) != 0, &place)) return FALSE;
  const HMENU sub = place.menu->items[place.index].sub;
  place.menu->items.erase(place.menu->items.begin() + static_cast<std::ptrdiff_t>(place.index));
  if (destroyPopup && sub) destroyLocked(sub, 0);
  return TRUE;
}

}  // namespace

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return removeItem(menu, position, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return removeItem(menu, position, flags, false); }

// Returns 0 both for an item that is not a popup and for a position out of range.
HMENU GetSubMenu(HMENU handle, int position) {
  std::lock_guard<std::mutex> guard(Lock());
  Menu* menu = Find(handle);
  if (!menu || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return 0;
  return menu->items[static_cast<size_t>(position)].sub;
}

int GetMenuItemCount(HMENU handle) {
  std::lock_guard<std::mutex> guard(Lock());
  Menu* menu = Find(handle);
  if (!menu) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  return static_cast<int>(menu->items.size());
}

// Returns 0xFFFFFFFF for a popup item as well as for a missing one.
UINT GetMenuItemID(HMENU handle, int position) {
  std::lock_guard<std::mutex> guard(Lock());
  Menu* menu = Find(handle);
  if (!menu || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return 0xFFFFFFFFu;
  const Item& item = menu->items[static_cast<size_t>(position)];
  return item.sub ? 0xFFFFFFFFu : item.id;
}

// With out null, the result is the text length in bytes and nothing is written; when the item is
// missing, a usable buffer is emptied and 0 is returned.
int GetMenuStringA(HMENU handle, UINT position, LPSTR out, int size, UINT flags) {
  std::lock_guard<std::mutex> guard(Lock());
  Place place;
  if (!Locate(handle, position, (flags & MF_BYPOSITION) != 0, &place)) {
    if (out && size > 0) out[0] = 0;
    return 0;
  }
  const std::string& text = place.menu->items[place.index].text;
  if (!out) return static_cast<int>(text.size());
  if (size <= 0) return 0;
  return static_cast<int>(user::boxes::CopyOnCharacter(text, out, static_cast<size_t>(size)));
}

// For a popup, the low byte holds the flags with MF_POPUP added, and the high byte holds the
// submenu's item count. For example, a greyed popup of 3 items gives (3<<8)|0x10|0x01 = 0x311.
// Bits above 0xFF are dropped, and the count wraps at 256. A command item returns type and state
// bits unmasked.
UINT GetMenuState(HMENU handle, UINT position, UINT flags) {
  std::lock_guard<std::mutex> guard(Lock());
  Place place;
  if (!Locate(handle, position, (flags & MF_BYPOSITION) != 0, &place)) return 0xFFFFFFFFu;
  const Item& item = place.menu->items[place.index];
  UINT state = item.type | item.state;
  if (item.sub) {
    Menu* sub = Find(item.sub);
    const UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
    return ((count & 0xFF) << 8) | ((state | MF_POPUP) & 0xFF);
  }
  return state;
}

// Returns the previous MF_CHECKED bit (0 or MF_CHECKED), or 0xFFFFFFFF when the item is missing.
// Only the MF_CHECKED bit of flags is read.
DWORD CheckMenuItem(HMENU handle, UINT position, UINT flags) {
  std::lock_guard<std::mutex> guard(Lock());
  Place place;
  if (!Locate(handle, position, (flags & MF_BYPOSITION) != 0, &place)) return 0xFFFFFFFFu;
  Item& item = place.menu->items[place.index];
  const DWORD previous = item.state & MF_CHECKED;
  if (flags & MF_CHECKED)
    item.state |= MF_CHECKED;
  else
    item.state &= ~static_cast<UINT>(MF_CHECKED);
  return previous;
}

// Both MF_GRAYED and MF_DISABLED are replaced by those of flags, so passing MF_ENABLED (0) clears
// both. The result is the previous bits, or -1 when the item is missing.
BOOL EnableMenuItem(HMENU handle, UINT position, UINT flags) {
  std::lock_guard<std::mutex> guard(Lock());
  Place place;
  if (!Locate(handle, position, (flags & MF_BYPOSITION) != 0, &place)) return -1;
  Item& item = place.menu->items[place.index];
  const BOOL previous = static_cast<BOOL>(item.state & (MF_GRAYED | MF_DISABLED));
  item.state = (item.state & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return previous;
}

BOOL HiliteMenuItem(HWND hwnd, HMENU handle, UINT position, UINT flags) {
  {
    std::lock_guard<std::mutex> guard(Lock());
    Place place;
    if (!Locate(handle, position, (flags & MF_BYPOSITION) != 0, &place)) return FALSE;
    Item& item = place.menu->items[place.index];
    item.state = (item.state & ~static_cast<UINT>(MF_HILITE)) | (flags & MF_HILITE);
  }
  // Drawn outside the lock: painting the bar reads the menu.
  if (hwnd) DrawMenuBar(hwnd);
  return TRUE;
}

// Both ends must lie in the same menu. The range is inclusive whichever end is lower. By position,
// check is compared with indexes of that menu, even when the ends were first found by command.
// Popups and separators are skipped. Items other than check lose MF_CHECKED but keep any
// MFT_RADIOCHECK set earlier. When check is outside the range, the range is still unchecked and
// the result is FALSE.
BOOL CheckMenuRadioItem(HMENU handle, UINT first, UINT last, UINT check, UINT flags) {
  std::lock_guard<std::mutex> guard(Lock());
  const bool byPosition = (flags & MF_BYPOSITION) != 0;
  Place from, to;
  if (!Locate(handle, first, byPosition, &from) || !Locate(handle, last, byPosition, &to) ||
      from.owner != to.owner) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size_t low = std::min(from.index, to.index), high = std::max(from.index, to.index);
  bool found = false;
  for (size_t i = low; i <= high; ++i) {
    Item& item = from.menu->items[i];
    if (item.sub || (item.type & MFT_SEPARATOR)) continue;
    const bool chosen = byPosition ? i == check : item.id == check;
    if (chosen) {
      item.state |= MF_CHECKED;
      item.type |= MFT_RADIOCHECK;
      found = true;
    } else {
      item.state &= ~static_cast<UINT>(MF_CHECKED);
    }
  }
  return found ? TRUE : FALSE;
}

// A position of 0xFFFFFFFF leaves index at size, so every item loses MF_DEFAULT. Only this menu's
// items are searched, never its popups. An unknown command or position returns FALSE and changes
// nothing.
BOOL SetMenuDefaultItem(HMENU handle, UINT position, UINT byPosition) {
  std::lock_guard<std::mutex> guard(Lock());
  Menu* menu = Find(handle);
  if (!menu) return FALSE;
  size_t index = menu->items.size();
  if (position != 0xFFFFFFFFu) {
    for (size_t i = 0; i < menu->items.size(); ++i) {
      if (byPosition ? i == position : (menu->items[i].id == position && !(menu->items[i].type & MFT_SEPARATOR))) {
        index = i;
        break;
      }
    }
    if (index == menu->items.size()) return FALSE;
  }
  for (size_t i = 0; i < menu->items.size(); ++i) {
    if (i == index)
      menu->items[i].state |= MF_DEFAULT;
    else
      menu->items[i].state &= ~static_cast<UINT>(MF_DEFAULT);
  }
  return TRUE;
}

// Only the first MF_DEFAULT item is considered. If it is greyed and GMDI_USEDISABLED is absent,
// the result is 0xFFFFFFFF even when another item could qualify.
UINT GetMenuDefaultItem(HMENU handle, UINT byPosition, UINT flags) {
  std::lock_guard<std::mutex> guard(Lock());
  Menu* menu = Find(handle);
  if (!menu) return 0xFFFFFFFFu;
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const Item& item = menu->items[i];
    if (!(item.state & MF_DEFAULT)) continue;
    if (Unavailable(item) && !(flags & GMDI_USEDISABLED)) return 0xFFFFFFFFu;
    return byPosition ? static_cast<UINT>(i) : item.id;
  }
  return 0xFFFFFFFFu;
}

// Only the fields named in fMask are written. Text is returned for MIIM_STRING, or for MIIM_TYPE
// on a plain string item. A null buffer or cch of 0 is a size query that sets cch to the text
// length; otherwise cch receives what CopyOnCharacter reports.
BOOL GetMenuItemInfoA(HMENU handle, UINT position, BOOL byPosition, MENUITEMINFOA* info) {
  if (!info) return FALSE;
  std::lock_guard<std::mutex> guard(Lock());
  Place place;
  if (!LocateOrRefuse(handle, position, byPosition != 0, &place)) return FALSE;
  const Item& item = place.menu->items[place.index];
  const UINT mask = info->fMask;
  if (mask & (MIIM_FTYPE | MIIM_TYPE)) info->fType = item.type;
  if (mask & MIIM_STATE) info->fState = item.state & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
  if (mask & MIIM_ID) info->wID = item.id;
  if (mask & MIIM_SUBMENU) info->hSubMenu = item.sub;
  if (mask & MIIM_CHECKMARKS) {
    info->hbmpChecked = item.checkedBitmap;
    info->hbmpUnchecked = item.uncheckedBitmap;
  }
  if (mask & MIIM_DATA) info->dwItemData = item.data;
  if (mask & MIIM_BITMAP) info->hbmpItem = item.bitmap;
  const bool wantsText = (mask & MIIM_STRING) ||
                         ((mask & MIIM_TYPE) && !(item.type & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW)));
  if (wantsText) {
    if (!info->dwTypeData || info->cch == 0) {
      info->cch = static_cast<UINT>(item.text.size());
    } else {
      info->cch = static_cast<UINT>(user::boxes::CopyOnCharacter(item.text, info->dwTypeData, info->cch));
    }
  }
  return TRUE;
}

namespace {

// Masks are applied in order, so MIIM_FTYPE and MIIM_STRING override what MIIM_TYPE set.
// MIIM_STATE keeps only four MFS_ bits. An unknown submenu handle is stored as 0, which makes the
// item a plain command. The caller must hold the lock, since Find is used here.
void applyInfo(Item& item, const MENUITEMINFOA& info) {
  const UINT mask = info.fMask;
  if (mask & MIIM_TYPE) {
    item.type = info.fType;
    if (!(info.fType & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW)))
      item.text.assign(info.dwTypeData ? info.dwTypeData : "");
    else if (info.fType & MFT_BITMAP)
      item.bitmap = static_cast<HBITMAP>(reinterpret_cast<uintptr_t>(info.dwTypeData));
  }
  if (mask & MIIM_FTYPE) item.type = info.fType;
  if (mask & MIIM_STRING) item.text.assign(info.dwTypeData ? info.dwTypeData : "");
  if (mask & MIIM_STATE) {
    item.state = info.fState & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
  }
  if (mask & MIIM_ID) item.id = info.wID;
  if (mask & MIIM_SUBMENU) item.sub = Find(info.hSubMenu) ? info.hSubMenu : 0;
  if (mask & MIIM_CHECKMARKS) {
    item.checkedBitmap = info.hbmpChecked;
    item.uncheckedBitmap = info.hbmpUnchecked;
  }
  if (mask & MIIM_DATA) item.data = info.dwItemData;
  if (mask & MIIM_BITMAP) item.bitmap = info.hbmpItem;
}

}  // namespace

// A submenu equal to the menu itself is refused, without setting a last error. A submenu the item
// held before is only replaced, not destroyed.
BOOL SetMenuItemInfoA(HMENU handle, UINT position, BOOL byPosition, const MENUITEMINFOA* info) {
  if (!info) return FALSE;
  std::lock_guard<std::mutex> guard(Lock());
  Place place;
  if (!LocateOrRefuse(handle, position, byPosition != 0, &place)) return FALSE;
  if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu == handle) return FALSE;
  applyInfo(place.menu->items[place.index], *info);
  return TRUE;
}

// The item starts from Item's defaults (MFT_STRING, state 0) before the mask is applied. By
// position, any position past the end appends. By command, the item goes before the found one, in
// whichever menu holds it.
BOOL InsertMenuItemA(HMENU handle, UINT position, BOOL byPosition, const MENUITEMINFOA* info) {
  if (!info) return FALSE;
  std::lock_guard<std::mutex> guard(Lock());
  Menu* menu = Find(handle);
  if (!menu || ((info->fMask & MIIM_SUBMENU) && info->hSubMenu == handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Item item;
  applyInfo(item, *info);
  Menu* into = menu;
  size_t at = menu->items.size();
  if (byPosition) {
    if (position < menu->items.size()) at = position;
  } else {
    Place place;
    if (!LocateOrRefuse(handle, position, false, &place)) return FALSE;
    into = place.menu;
    at = place.index;
  }
  into->items.insert(into->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  return TRUE;
}
