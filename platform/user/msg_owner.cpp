// Who owns a window, remembered per thread: the window table is shared
// between processes and costly to read for every post. A window of this
// process is remembered until any window of the process is destroyed (the
// destroy listener moves the epoch on; a handle never names another
// window). A window of another process is remembered for a short while:
// its death shows on the connection, and a window destroyed meanwhile only
// drops the posts that reach it.
#include <atomic>
#include <mutex>

#include "platform/user/msg_queue.h"
#include "platform/user/user_internal.h"

namespace user::msg {
namespace {

constexpr uint64_t kRemoteKeepMs = 20;
constexpr size_t kEntries = 16;

std::atomic<uint64_t> g_epoch{1};

struct Entry {
  HWND hwnd = 0;
  uint64_t epoch = 0;
  uint64_t expires = 0;  // remote windows only
  uint32_t pid = 0;      // the process that looked
  WindowOwner owner;
};

thread_local Entry t_entries[kEntries];

void windowDestroyed(HWND) { g_epoch.fetch_add(1, std::memory_order_acq_rel); }

}  // namespace

WindowOwner OwnerForPost(HWND hwnd) {
  Entry& e = t_entries[(hwnd ^ (hwnd >> 16)) & (kEntries - 1)];
  uint64_t epoch = g_epoch.load(std::memory_order_acquire);
  // A forked child's thread starts with its parent's entries.
  if (e.hwnd == hwnd && e.epoch == epoch && (e.owner.local || CoarseMs() < e.expires) &&
      e.pid == CurrentPid())
    return e.owner;
  static std::once_flag once;
  std::call_once(once, [] { AddDestroyListener(windowDestroyed); });
  WindowOwner owner = OwnerOf(hwnd);
  if (owner.alive) {
    e.hwnd = hwnd;
    e.epoch = epoch;
    e.pid = CurrentPid();
    e.expires = owner.local ? 0 : CoarseMs() + kRemoteKeepMs;
    e.owner = owner;
  } else if (e.hwnd == hwnd) {
    e.hwnd = 0;
  }
  return owner;
}

}  // namespace user::msg
