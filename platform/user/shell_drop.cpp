// Files dropped on a window: the drop handle and its queries.
#include <mutex>
#include <unordered_map>

#include "platform/user/box_internal.h"
#include "platform/user/message.h"
#include "platform/user/shell.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"

namespace {

// What a drop handle stands for: the file names as given, the client point, and whether that point
// lay in the client area when the drop was made.
struct Drop {
  std::vector<std::string> files;
  POINT point{};
  bool inClient = false;
};

// Live drop handles under one mutex; next counts up from a fixed start, so each drop gets a handle
// of its own until DragFinish erases it.
struct Drops {
  std::mutex lock;
  std::unordered_map<HDROP, Drop> drops;
  HDROP next = 0x44520001u;
};

// Allocated once and never freed, so calls made while statics are being destroyed still find the
// table.
Drops& drops() {
  static Drops* d = new Drops;
  return *d;
}

}  // namespace

// The style is written only when the bit really changes, so repeating the same accept value writes
// nothing.
void DragAcceptFiles(HWND hwnd, BOOL accept) {
  if (!IsWindow(hwnd)) return;
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
  const DWORD wanted = accept ? (exStyle | WS_EX_ACCEPTFILES) : (exStyle & ~static_cast<DWORD>(WS_EX_ACCEPTFILES));
  if (wanted != exStyle) SetWindowLongA(hwnd, GWL_EXSTYLE, static_cast<LONG>(wanted));
}

// An unknown or finished handle answers 0 to every query, the count included. With two files,
// index 0xFFFFFFFF gives 2 and index 2 gives 0.
UINT DragQueryFileA(HDROP handle, UINT index, LPSTR out, UINT size) {
  std::lock_guard<std::mutex> guard(drops().lock);
  auto it = drops().drops.find(handle);
  if (it == drops().drops.end()) return 0;
  const std::vector<std::string>& files = it->second.files;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(files.size());
  if (index >= files.size()) return 0;
  const std::string& name = files[index];
  if (!out) return static_cast<UINT>(name.size());
  return static_cast<UINT>(user::boxes::CopyOnCharacter(name, out, size));
}

// The answer is the inside flag taken at drop time, not recomputed now; the point is written even
// when it lies outside.
BOOL DragQueryPoint(HDROP handle, POINT* out) {
  std::lock_guard<std::mutex> guard(drops().lock);
  auto it = drops().drops.find(handle);
  if (it == drops().drops.end()) return FALSE;
  if (out) *out = it->second.point;
  return it->second.inClient ? TRUE : FALSE;
}

// Erasing an unknown handle does nothing, so finishing twice is harmless.
void DragFinish(HDROP handle) {
  std::lock_guard<std::mutex> guard(drops().lock);
  drops().drops.erase(handle);
}

bool Ui_DropFiles(HWND hwnd, const std::vector<std::string>& files, POINT clientPoint) {
  if (files.empty() || !IsWindow(hwnd) || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return false;
  // The handle lives in this process: only its own windows can take it.
  if (!user::OwnerOf(hwnd).local) return false;
  if (!(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)) & WS_EX_ACCEPTFILES)) return false;
  RECT client{};
  GetClientRect(hwnd, &client);
  Drop drop;
  drop.files = files;
  drop.point = clientPoint;
  // Half-open test: with a client rectangle of 0,0,100,50, the point (99,49) is inside and
  // (100,10) is outside.
  drop.inClient = clientPoint.x >= client.left && clientPoint.x < client.right && clientPoint.y >= client.top &&
                  clientPoint.y < client.bottom;
  HDROP handle = 0;
  {
    std::lock_guard<std::mutex> guard(drops().lock);
    // The handle is taken under the lock, so concurrent drops never share one.
    handle = drops().next++;
    drops().drops.emplace(handle, std::move(drop));
  }
  // If the post fails, no window will ever call DragFinish, so the entry is released here.
  if (!PostMessageA(hwnd, WM_DROPFILES, handle, 0)) {
    DragFinish(handle);
    return false;
  }
  return true;
}
