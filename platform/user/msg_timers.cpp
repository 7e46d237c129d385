// Timers: window and thread timers of the calling thread. A timer is a due
// time, not queued messages, so WM_TIMER coalesces and comes after
// everything else in the queue.
#include <algorithm>
#include <mutex>

#include "platform/kernel/threads.h"
#include "platform/user/message.h"
#include "platform/user/msg_queue.h"
#include "platform/user/user_internal.h"

namespace user::msg {
namespace {

constexpr UINT kMinimumElapse = 10;        // as Windows' USER_TIMER_MINIMUM
constexpr UINT kMaximumElapse = 0x7FFFFFFF;
constexpr UINT_PTR kFirstThreadTimerId = 0x7FF0;

// A destroyed window's timers go with it (runs on the owning thread).
void dropWindowTimers(HWND hwnd) {
  // SetTimer accepts only windows of the calling thread, so each timer of a window lives in its
  // owning thread's queue, the one cleared here.
  Queue* q = CurrentQueue();
  if (!q) return;
  std::erase_if(q->timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

}  // namespace

// Picks the earliest timer that is due and accepted by match. With remove it is rescheduled one
// period from now instead of deleted, so a late timer fires once and not once per missed period.
// For example, elapse 100, due 1000 and now 1350 give one WM_TIMER, next due at 1450. lParam
// carries proc.
bool TakeDueTimer(Queue& q, const std::function<bool(HWND)>& match, uint64_t now, bool remove, MSG* out) {
  Timer* best = nullptr;
  for (auto& t : q.timers)
    if (t.due <= now && (!best || t.due < best->due) && match(t.hwnd)) best = &t;
  if (!best) return false;
  *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), 0, POINT{0, 0}};
  if (remove) best->due = now + best->elapse;
  return true;
}

// 0 means the queue has no timers. Otherwise this is the earliest due time, which may already have
// passed.
uint64_t NextTimerDue(Queue& q) {
  uint64_t next = 0;
  for (auto& t : q.timers)
    if (next == 0 || t.due < next) next = t.due;
  return next;
}

bool IsThreadTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc) {
  Queue* q = CurrentQueue();
  if (!q) return false;
  return std::any_of(q->timers.begin(), q->timers.end(),
                     [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && t.proc == proc; });
}

}  // namespace user::msg

using namespace user::msg;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  if (hwnd) {
    user::WindowOwner owner = user::OwnerOf(hwnd);
    if (!owner.alive || !owner.local || owner.tid != GetCurrentThreadId()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    // The destroy listener is registered once per process, when the first window timer is set.
    static std::once_flag once;
    std::call_once(once, [] { user::AddDestroyListener(dropWindowTimers); });
  }
  Queue* q = CurrentQueue();
  if (!q) return 0;
  // 0 or 5 ms becomes 10.
  UINT elapse = std::clamp(elapseMs, kMinimumElapse, kMaximumElapse);
  uint64_t due = NowMs() + elapse;
  auto same = [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; };
  auto it = std::find_if(q->timers.begin(), q->timers.end(), same);
  // A timer with the same hwnd and id gets the new period, proc and due time in place. A thread
  // timer asked for with id 0 never takes this branch and always gets a new timer.
  if (it != q->timers.end() && (hwnd || id)) {
    it->elapse = elapse;
    it->proc = proc;
    it->due = due;
    // A window timer with id 0 returns 1, because 0 means failure.
    return hwnd ? (id ? id : 1) : id;
  }
  // A thread timer takes the lowest id from kFirstThreadTimerId up that no thread timer of this
  // queue uses, whatever id was passed.
  if (!hwnd) {
    // A thread timer gets an id of its own.
    id = kFirstThreadTimerId;
    while (std::any_of(q->timers.begin(), q->timers.end(),
                       [id](const Timer& t) { return t.hwnd == 0 && t.id == id; }))
      ++id;
  }
  q->timers.push_back(Timer{hwnd, id, elapse, proc, due});
  return hwnd ? (id ? id : 1) : id;
}

// Looks only at the calling thread's queue. Returns FALSE when no timer matched.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  Queue* q = CurrentQueue();
  if (!q) return FALSE;
  auto before = q->timers.size();
  std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  return q->timers.size() != before ? TRUE : FALSE;
}
