// Taking messages: GetMessage, PeekMessage, DispatchMessage, the waits and
// the queue's status. Order as on Windows: sent messages run first, then
// posted and input messages, WM_PAINT, WM_TIMER, and WM_QUIT last.
#include <algorithm>

#include "platform/kernel/system.h"
#include "platform/kernel/threads.h"
#include "platform/user/message.h"
#include "platform/user/msg_queue.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"

namespace user::msg {
namespace {

constexpr HWND kThreadMessagesOnly = 0xFFFFFFFFu;  // (HWND)-1

bool inRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

// Whether a message for w passes the window filter: the window itself or
// one of its children; -1 takes thread messages only.
bool windowMatches(HWND filter, HWND w) {
  if (filter == 0) return true;
  if (filter == kThreadMessagesOnly) return w == 0;
  return w == filter || (w != 0 && IsChild(filter, w));
}

// Takes the first posted message for the filter. Called with the queue's
// lock held; IsChild reads the window table, so the window filter's
// accepted windows are found before (accepted).
bool takePostedLocked(Queue& q, MSG* out, HWND filter, UINT first, UINT last, bool remove,
                      const std::vector<HWND>* accepted, std::shared_ptr<std::string>* block) {
  for (size_t i = 0, n = q.posted.size(); i < n; ++i) {
    Posted& p = q.posted[i];
    if (!inRange(p.msg.message, first, last)) continue;
    if (filter == kThreadMessagesOnly && p.msg.hwnd != 0) continue;
    if (accepted && std::find(accepted->begin(), accepted->end(), p.msg.hwnd) == accepted->end()) continue;
    *out = p.msg;
    if (remove) {
      if (p.block) *block = std::move(p.block);
      q.posted.erase(i);
    }
    return true;
  }
  return false;
}

// The windows among the posted messages that pass a window filter.
std::vector<HWND> acceptedWindows(Queue& q, HWND filter, UINT first, UINT last) {
  std::vector<HWND> seen;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    for (size_t i = 0; i < q.posted.size(); ++i) {
      const MSG& m = q.posted[i].msg;
      if (m.hwnd && inRange(m.message, first, last) && std::find(seen.begin(), seen.end(), m.hwnd) == seen.end())
        seen.push_back(m.hwnd);
    }
  }
  std::vector<HWND> accepted;
  for (HWND w : seen)
    if (windowMatches(filter, w)) accepted.push_back(w);
  return accepted;
}

}  // namespace

void EnqueueFront(Queue& q, const std::vector<MSG>& msgs) {
  std::lock_guard<std::mutex> lock(q.mutex);
  if (q.dead) return;
  for (auto it = msgs.rbegin(); it != msgs.rend(); ++it) q.posted.push_front(Posted{*it, nullptr});
  q.notifyLocked(QS_KEY);
}

bool PeekCore(Queue& q, MSG* out, HWND filter, UINT first, UINT last, UINT remove, uint64_t* seen) {
  bool take = (remove & PM_REMOVE) != 0;
  bool byWindow = filter != 0 && filter != kThreadMessagesOnly;
  std::vector<HWND> accepted;
  if (byWindow) accepted = acceptedWindows(q, filter, first, last);
  std::shared_ptr<std::string> block;
  bool found;
  for (;;) {
    std::unique_lock<std::mutex> lock(q.mutex);
    if (!q.sent.empty()) {
      // Sent messages run first, whatever the filter.
      lock.unlock();
      ServeSent(q);
      continue;
    }
    q.newBits = 0;
    q.seenByPeek = q.changes;
    if (seen) *seen = q.changes;
    found = (!byWindow || !accepted.empty()) &&
            takePostedLocked(q, out, filter, first, last, take, byWindow ? &accepted : nullptr, &block);
    break;
  }
  auto& state = State();
  if (found) {
    if (take) {
      if (block || state.block) state.block = std::move(block);  // the previous message's copy goes now
      NoteKeyMessage(*out);
    }
  } else if (inRange(WM_PAINT, first, last)) {
    HWND w = NextPaintWindow(q.tid);
    if (w && windowMatches(filter, w)) {
      *out = MSG{w, WM_PAINT, 0, 0, MessageTime(), POINT{0, 0}};
      found = true;
    }
  }
  if (!found && inRange(WM_TIMER, first, last) && !q.timers.empty()) {
    found = TakeDueTimer(q, [filter](HWND w) { return windowMatches(filter, w); }, NowMs(), take, out);
    if (found) out->time = MessageTime();
  }
  if (!found && inRange(WM_QUIT, first, last)) {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.quit) {
      *out = MSG{0, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, MessageTime(), POINT{0, 0}};
      if (take) q.quit = false;
      found = true;
    }
  }
  if (!found) return false;
  // The cursor position belongs to input; other messages leave it to
  // GetMessagePos, which asks when it is called.
  bool input = PostedBits(out->message) != QS_POSTMESSAGE;
  if (input) GetCursorPos(&out->pt);
  state.time = out->time;
  state.pt = out->pt;
  state.ptKnown = input;
  return true;
}

void WaitChange(Queue& q, uint64_t seen, uint64_t deadline) {
  uint64_t until = NextTimerDue(q);
  if (deadline && (until == 0 || deadline < until)) until = deadline;
  std::unique_lock<std::mutex> lock(q.mutex);
  while (q.changes == seen) {
    if (until == 0) {
      q.waitLocked(lock, 0);
      continue;
    }
    uint64_t now = NowMs();
    if (now >= until) return;
    q.waitLocked(lock, until - now);
  }
}

namespace {

// What the queue holds now, as QS_ bits.
UINT currentBits(Queue& q) {
  UINT bits = 0;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    for (size_t i = 0; i < q.posted.size(); ++i) bits |= PostedBits(q.posted[i].msg.message);
    if (q.quit) bits |= QS_POSTMESSAGE;
    if (!q.sent.empty()) bits |= QS_SENDMESSAGE;
  }
  uint64_t due = NextTimerDue(q);
  if (due && due <= NowMs()) bits |= QS_TIMER;
  if (NextPaintWindow(q.tid)) bits |= QS_PAINT;
  return bits;
}

// Whether something the caller has not looked at yet matches the mask.
bool hasNewInput(Queue& q, UINT mask) {
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.newBits & mask) return true;
    if ((mask & QS_SENDMESSAGE) && !q.sent.empty()) return true;
  }
  UINT bits = 0;
  if (mask & QS_TIMER) {
    uint64_t due = NextTimerDue(q);
    if (due && due <= NowMs()) bits |= QS_TIMER;
  }
  if ((mask & QS_PAINT) && NextPaintWindow(q.tid)) bits |= QS_PAINT;
  return bits != 0;
}

}  // namespace

}  // namespace user::msg

using namespace user::msg;

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  Queue* q = CurrentQueue();
  if (!q || !msg) return FALSE;
  return PeekCore(*q, msg, hwnd, first, last, remove, nullptr) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT first, UINT last) {
  Queue* q = CurrentQueue();
  if (!q || !msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  for (;;) {
    uint64_t seen = 0;
    if (PeekCore(*q, msg, hwnd, first, last, PM_REMOVE, &seen)) return msg->message == WM_QUIT ? FALSE : TRUE;
    WaitChange(*q, seen, 0);
  }
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a timer this thread set may name a procedure: a posted WM_TIMER
    // with a made-up lParam calls nothing.
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    if (IsThreadTimer(msg->hwnd, msg->wParam, proc))
      proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  return Deliver(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL WaitMessage() {
  Queue* q = CurrentQueue();
  if (!q) return FALSE;
  for (;;) {
    uint64_t seen;
    {
      std::lock_guard<std::mutex> lock(q->mutex);
      if (q->changes != q->seenByPeek || !q->sent.empty()) return TRUE;
      seen = q->changes;
    }
    if (hasNewInput(*q, QS_TIMER | QS_PAINT)) return TRUE;
    WaitChange(*q, seen, 0);
  }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, DWORD wake) {
  Queue* q = CurrentQueue();
  if (!q || count >= 64 || (count && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  uint64_t deadline = ms == INFINITE ? 0 : NowMs() + ms;
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    if (!q->event) q->event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (!q->event) return WAIT_FAILED;
  }
  std::vector<HANDLE> all(handles, handles + count);
  for (;;) {
    if (hasNewInput(*q, wake)) return WAIT_OBJECT_0 + count;
    q->kernelWait = true;
    // Something that arrived before the flag was seen would not set the event.
    if (hasNewInput(*q, wake)) {
      q->kernelWait = false;
      return WAIT_OBJECT_0 + count;
    }
    uint64_t now = NowMs();
    uint64_t until = NextTimerDue(*q);
    if (deadline && (until == 0 || deadline < until)) until = deadline;
    DWORD slice = until == 0 ? INFINITE : static_cast<DWORD>(until > now ? until - now : 0);
    DWORD r;
    if (waitAll && count > 0) {
      // All of the objects, or input: the objects are looked at in short
      // turns between looks at the queue.
      r = WaitForMultipleObjects(count, handles, TRUE, std::min<DWORD>(slice, 20));
      if (r == WAIT_TIMEOUT && WaitForSingleObject(q->event, 0) == WAIT_OBJECT_0) r = WAIT_OBJECT_0 + count;
    } else {
      all.resize(count);
      all.push_back(q->event);
      r = WaitForMultipleObjects(count + 1, all.data(), FALSE, slice);
    }
    q->kernelWait = false;
    if (r == WAIT_FAILED) return WAIT_FAILED;
    if (r < WAIT_OBJECT_0 + count) return r;
    if (r == WAIT_TIMEOUT && deadline && NowMs() >= deadline) {
      return hasNewInput(*q, wake) ? WAIT_OBJECT_0 + count : WAIT_TIMEOUT;
    }
  }
}

DWORD GetQueueStatus(UINT flags) {
  Queue* q = CurrentQueue();
  if (!q) return 0;
  UINT current = currentBits(*q);
  UINT added;
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    added = q->newBits;
    q->newBits = 0;
  }
  return MAKELONG(static_cast<WORD>(added & flags), static_cast<WORD>(current & flags));
}

DWORD GetMessageTime() { return State().time; }

DWORD GetMessagePos() {
  auto& state = State();
  POINT pt = state.pt;
  if (!state.ptKnown) GetCursorPos(&pt);
  return MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
}
