// The tray, kept as state: entries by window and id, their tips, and the
// callback message a click sends.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/kernel/errors.h"
#include "platform/user/box_internal.h"
#include "platform/user/message.h"
#include "platform/user/present_report.h"
#include "platform/user/shell.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"

namespace {

// The longest tip kept: one byte less than szTip, leaving room for the zero.
constexpr size_t kTipMax = sizeof(NOTIFYICONDATAA{}.szTip) - 1;

// Entries in the order they were added, at most one per window and id, guarded by one mutex.
struct Tray {
  std::mutex lock;
  std::vector<TrayEntry> entries;
};

// Allocated once and never freed, like the drop table.
Tray& tray() {
  static Tray* t = new Tray;
  return *t;
}

// The caller must hold tray().lock. The pointer is valid only until entries changes size.
TrayEntry* findLocked(HWND hwnd, UINT id) {
  for (TrayEntry& entry : tray().entries)
    if (entry.window == hwnd && entry.id == id) return &entry;
  return nullptr;
}

// The tip field may fill its array without a terminator.
std::string tipOf(const NOTIFYICONDATAA& data) {
  // strnlen bounds the read, so a tip that fills all 64 bytes with no zero is still read safely.
  const std::string raw(data.szTip, strnlen(data.szTip, sizeof data.szTip));
  return raw.substr(0, user::boxes::CutOnCharacter(raw, kTipMax));
}

// Only the fields named in uFlags change. A modify with uFlags 0 leaves the entry as it was, but
// it is still logged and reported.
void apply(TrayEntry& entry, const NOTIFYICONDATAA& data) {
  if (data.uFlags & NIF_MESSAGE) entry.callbackMessage = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON) entry.icon = data.hIcon;
  if (data.uFlags & NIF_TIP) entry.tip = tipOf(data);
}

// Runs when a window is destroyed. It walks backwards so that erasing an entry never skips the one
// after it.
void dropWindow(HWND hwnd) {
  std::lock_guard<std::mutex> guard(tray().lock);
  auto& entries = tray().entries;
  for (size_t i = entries.size(); i-- > 0;)
    if (entries[i].window == hwnd) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace

BOOL Shell_NotifyIconA(DWORD message, const NOTIFYICONDATAA* data) {
  if (!data || !IsWindow(data->hWnd)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  static std::once_flag once;
  // Registered on the first call only, so each destroyed window loses its entries from then on.
  std::call_once(once, [] { user::AddDestroyListener(dropWindow); });
  const char* verb = nullptr;
  std::string tip;
  {
    std::lock_guard<std::mutex> guard(tray().lock);
    TrayEntry* entry = findLocked(data->hWnd, data->uID);
    switch (message) {
      case NIM_ADD:
        if (entry) return FALSE;
        // A new entry starts with no callback and no icon; apply fills in whatever uFlags names.
        tray().entries.push_back(TrayEntry{data->hWnd, data->uID, 0, 0, {}});
        apply(tray().entries.back(), *data);
        tip = tray().entries.back().tip;
        verb = "add";
        break;
      case NIM_MODIFY:
        if (!entry) return FALSE;
        apply(*entry, *data);
        tip = entry->tip;
        verb = "modify";
        break;
      case NIM_DELETE:
        if (!entry) return FALSE;
        tip = entry->tip;
        // The pointer is turned into an index to erase it; the tip was copied out first because
        // erasing invalidates the entry.
        tray().entries.erase(tray().entries.begin() + (entry - tray().entries.data()));
        verb = "delete";
        break;
      case NIM_SETFOCUS:
      case NIM_SETVERSION:
        // Accepted for an existing entry, but nothing changes and nothing is logged.
        return entry ? TRUE : FALSE;
      default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
  }
  // The log line and the report come after the lock is released, using the tip copied out while it
  // was held.
  char head[96];
  // The tip is appended outside the fixed buffer, so snprintf never cuts it short.
  std::snprintf(head, sizeof head, "tray %s window=%08X id=%u tip=\"", verb, data->hWnd, data->uID);
  user::boxes::LogEvent(std::string(head) + tip + "\"");
  user::ReportChange(data->hWnd, UiChange::Tray);
  return TRUE;
}

std::vector<TrayEntry> Ui_TrayEntries() {
  std::lock_guard<std::mutex> guard(tray().lock);
  // Returns a copy, so callers read a snapshot that later changes cannot touch.
  return tray().entries;
}

bool Ui_TrayEvent(HWND hwnd, UINT id, UINT mouseMessage) {
  UINT callback = 0;
  {
    std::lock_guard<std::mutex> guard(tray().lock);
    TrayEntry* entry = findLocked(hwnd, id);
    if (!entry || !entry->callbackMessage) return false;
    // The callback is read under the lock and posted outside it.
    callback = entry->callbackMessage;
  }
  if (!IsWindow(hwnd)) return false;
  return PostMessageA(hwnd, callback, id, static_cast<LPARAM>(mouseMessage)) != 0;
}
