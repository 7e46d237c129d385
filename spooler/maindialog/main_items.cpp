#include "spooler/maindialog/main_items.h"

#include <cstring>
#include <unordered_map>

#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

// Only the dialog's thread uses the cache.
struct Items {
  HWND dialog = 0;
  std::unordered_map<int, HWND> by_id;
};
Items& Cache() {
  static Items items;
  return items;
}

}  // namespace

HWND VekSpool_Item(HWND dialog, int id) {
  Items& cache = Cache();
  if (cache.dialog != dialog) {
    cache.by_id.clear();
    cache.dialog = dialog;
  }
  auto found = cache.by_id.find(id);
  // A handle of an ended window may come back for another one: a cached
  // control counts only while it is still the dialog's child (an ended
  // window has no parent, so one look at the window table tells both).
  if (found != cache.by_id.end() && found->second && GetParent(found->second) == dialog)
    return found->second;
  HWND item = GetDlgItem(dialog, id);
  cache.by_id[id] = item;
  return item;
}

LRESULT VekSpool_ItemMessage(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND item = VekSpool_Item(dialog, id);
  return item ? SendMessageA(item, msg, wp, lp) : 0;
}

void VekSpool_ItemText(HWND dialog, int id, const char* text) {
  HWND item = VekSpool_Item(dialog, id);
  if (!item) return;
  // The status lines are shown again after every change of the list; a text
  // that stays is not repainted.
  char now[256] = "";
  const int length = GetWindowTextA(item, now, sizeof now);
  if (length < static_cast<int>(sizeof now) - 1 && std::strcmp(now, text) == 0) return;
  SetWindowTextA(item, text);
}

void VekSpool_ItemEnable(HWND dialog, int id, bool on) {
  // The enabling rules run after every change of the list; a control whose
  // state stays is not repainted.
  HWND item = VekSpool_Item(dialog, id);
  if (item && (IsWindowEnabled(item) != FALSE) != on) EnableWindow(item, on ? TRUE : FALSE);
}

bool VekSpool_ItemChecked(HWND dialog, int id) {
  return VekSpool_ItemMessage(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void VekSpool_ItemsReset() {
  Cache().by_id.clear();
  Cache().dialog = 0;
}
