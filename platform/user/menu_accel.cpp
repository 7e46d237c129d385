// Accelerator tables and their translation into commands.
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/user/menu.h"
#include "platform/user/menu_internal.h"
#include "platform/user/message.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

namespace {

// The end mark of a table resource's last entry.
constexpr BYTE kLastEntry = 0x80;
// A resource table longer than this is taken as unterminated.
constexpr int kMaxResourceEntries = 4096;

// One process-wide registry of accelerator tables, each held as a private copy of its entries
// under its handle. The lock guards both the map and the counter; each new table takes the
// counter's value as its handle and advances it.
struct Tables {
  std::mutex lock;
  std::unordered_map<HACCEL, std::vector<ACCEL>> tables;
  HACCEL next = 0x41430001u;
};

// The registry is created on first use and never deleted, so table calls made while static objects
// are destroyed at exit still find it.
Tables& tables() {
  static Tables* t = new Tables;
  return *t;
}

// GetKeyState sets the high bit while the key is down.
bool down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// A key message matches only an FVIRTKEY entry with the same virtual key, and Shift, Ctrl and Alt
// must all agree. For example, {FVIRTKEY|FCONTROL, 'S'} matches WM_KEYDOWN 'S' only while Ctrl is
// down and Shift and Alt are up. A character message matches only an entry without FVIRTKEY, and
// only Alt is compared.
bool matches(const ACCEL& entry, const MSG& msg) {
  const bool virtualKey = (entry.fVirt & FVIRTKEY) != 0;
  bool alt = false;
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (!virtualKey || entry.key != static_cast<WORD>(msg.wParam)) return false;
      // For WM_SYSKEYDOWN, Alt counts as held when the context bit (29) of lParam is set or
      // VK_MENU is down. For WM_KEYDOWN, only the key state decides.
      alt = msg.message == WM_SYSKEYDOWN ? ((msg.lParam >> 29) & 1) != 0 || down(VK_MENU) : down(VK_MENU);
      break;
    case WM_CHAR:
    case WM_SYSCHAR:
      if (virtualKey || entry.key != static_cast<WORD>(msg.wParam)) return false;
      alt = msg.message == WM_SYSCHAR;
      // For characters, WM_SYSCHAR alone means Alt. Shift and Ctrl are not checked.
      return ((entry.fVirt & FALT) != 0) == alt;
    default:
      return false;
  }
  return ((entry.fVirt & FSHIFT) != 0) == down(VK_SHIFT) && ((entry.fVirt & FCONTROL) != 0) == down(VK_CONTROL) &&
         ((entry.fVirt & FALT) != 0) == alt;
}

}  // namespace

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count) {
  if (!entries || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<ACCEL> copy(entries, entries + count);
  // The end-of-table mark is cleared so that a table loaded from a resource keeps no stray bit in
  // fVirt.
  for (ACCEL& entry : copy) entry.fVirt &= static_cast<BYTE>(~kLastEntry);
  std::lock_guard<std::mutex> guard(tables().lock);
  HACCEL handle = tables().next++;
  tables().tables[handle] = std::move(copy);
  return handle;
}

// An unknown handle gives 0. For a 5-entry table, a count of 3 copies 3 and returns 3, and a count
// of 0 returns 5.
int CopyAcceleratorTableA(HACCEL table, ACCEL* out, int count) {
  std::lock_guard<std::mutex> guard(tables().lock);
  auto it = tables().tables.find(table);
  if (it == tables().tables.end()) return 0;
  const int size = static_cast<int>(it->second.size());
  if (!out || count <= 0) return size;
  const int copied = count < size ? count : size;
  for (int i = 0; i < copied; ++i) out[i] = it->second[static_cast<size_t>(i)];
  return copied;
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  std::lock_guard<std::mutex> guard(tables().lock);
  return tables().tables.erase(table) ? TRUE : FALSE;
}

HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) {
  HRSRC found = FindResourceA(instance, name, MAKEINTRESOURCEA(RT_ACCELERATOR));
  if (!found) return 0;
  const auto* entries = static_cast<const ACCEL*>(LockResource(LoadResource(instance, found)));
  if (!entries) return 0;
  const DWORD bytes = SizeofResource(instance, found);
  // A resource of unknown size (0 bytes) is scanned for its end mark up to kMaxResourceEntries
  // entries.
  int limit = bytes ? static_cast<int>(bytes / sizeof(ACCEL)) : kMaxResourceEntries;
  int count = 0;
  while (count < limit) {
    // The index advances before the test, so the marked last entry is counted. A mark on the third
    // entry gives 3.
    if (entries[count++].fVirt & kLastEntry) break;
  }
  return CreateAcceleratorTableA(entries, count);
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, const MSG* msg) {
  if (!msg || !hwnd) return 0;
  // The command is found under the lock, and the lock is released before any message is sent. A
  // window procedure that called back into these table functions would otherwise block on the
  // non-recursive mutex.
  WORD command = 0;
  {
    std::lock_guard<std::mutex> guard(tables().lock);
    auto it = tables().tables.find(table);
    if (it == tables().tables.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    bool found = false;
    for (const ACCEL& entry : it->second) {
      if (matches(entry, *msg)) {
        command = entry.cmd;
        found = true;
        break;
      }
    }
    if (!found) return 0;
  }
  if (!IsWindow(hwnd)) return 0;
  // A command of the menu bar is announced as the menu would be, and a
  // greyed one is swallowed without a command.
  HMENU bar = GetMenu(hwnd);
  // Only a command found on the window's menu bar gets WM_INITMENU and the greyed check. Any other
  // matching command goes straight to WM_COMMAND.
  if (bar && IsMenu(bar) && GetMenuState(bar, command, MF_BYCOMMAND) != 0xFFFFFFFFu) {
    if (IsWindowEnabled(hwnd)) SendMessageA(hwnd, WM_INITMENU, bar, 0);
    // A greyed command still returns 1, so the caller treats the key as used and does not dispatch
    // it.
    if (!user::menus::Choosable(bar, command)) return 1;
  }
  // A high word of 1 tells the window the command came from an accelerator.
  SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(command, 1), 0);
  return 1;
}
