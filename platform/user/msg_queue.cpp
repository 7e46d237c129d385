// Thread queues: made on first use, torn down when their thread ends, and
// the sends between threads that run on them.
#include "platform/user/msg_queue.h"

#include <time.h>
#include <unistd.h>

#include <string>
#include <unordered_map>

#include "platform/kernel/errors.h"
#include "platform/kernel/threads.h"
#include "platform/user/message.h"
#include "platform/user/msg_remote.h"
#include "platform/user/user_internal.h"

namespace user::msg {
namespace {

// Every thread queue of the process, keyed by thread id; mutex guards the map only, not the
// queues.
struct Registry {
  std::mutex mutex;
  std::unordered_map<DWORD, std::shared_ptr<Queue>> queues;
};

Registry& registry() {
  static auto* r = new Registry;  // threads may still end after static destruction
  return *r;
}

void tearDown(const std::shared_ptr<Queue>& q);

// Ends the thread's queue when the thread ends.
struct QueueHolder {
  // The shared reference keeps the queue alive while t_queue points at it, and the thread-local
  // destructor tears it down at thread exit.
  std::shared_ptr<Queue> queue;
  ~QueueHolder() {
    if (queue) tearDown(queue);
  }
};

// Raw pointer to the queue t_holder owns; null before attach and after teardown.
thread_local Queue* t_queue = nullptr;
// Set at teardown so later calls from thread-exit code get null instead of attaching a new queue.
thread_local bool t_gone = false;
thread_local QueueHolder t_holder;

void forget(const std::shared_ptr<Queue>& q) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.queues.find(q->tid);
  // Erases only when the slot still holds this queue, because attach may have put a new queue
  // under the same tid.
  if (it != r.queues.end() && it->second == q) r.queues.erase(it);
}

// Marks a queue dead and answers what waited in it: senders get 0 at once.
void markDead(const std::shared_ptr<Queue>& q) {
  // Items are moved out under the lock and answered after it is released, because Answer locks
  // each waiter's mutex.
  std::deque<std::shared_ptr<SentItem>> pending;
  HANDLE event = 0;
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    q->dead = true;
    pending.swap(q->sent);
    q->posted.clear();
    q->timers.clear();
    // Clearing the field stops arrivedLocked from signalling the event, which is closed outside
    // the lock.
    event = q->event;
    q->event = 0;
  }
  forget(q);
  // Each sender gets 0; an item that was already answered is skipped by Answer.
  for (auto& item : pending) Answer(*item, 0);
  if (event) CloseHandle(event);
}

void tearDown(const std::shared_ptr<Queue>& q) {
  // The thread's windows go first, while its queue still serves the sends
  // their WM_DESTROY handlers make.
  user::DestroyThreadWindows(q->tid);
  // Sends queued while the windows were destroyed are served here; any that arrive later get 0
  // through markDead.
  ServeSent(*q);
  markDead(q);
  t_queue = nullptr;
  t_gone = true;
}

std::shared_ptr<Queue> attach() {
  State();  // made before the holder, so it outlives the teardown
  DWORD tid = GetCurrentThreadId();
  std::shared_ptr<Queue> q;
  {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto& slot = r.queues[tid];
    // A dead queue left under the tid is replaced; a live one, such as one QueueOf made for an
    // early post, is adopted with the messages it holds.
    if (!slot || slot->dead) slot = std::make_shared<Queue>(tid);
    q = slot;
  }
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    q->attached = true;
  }
  t_holder.queue = q;
  t_queue = q.get();
  StartListener();
  return q;
}

}  // namespace

void Queue::notifyLocked(UINT bits) {
  // Waiters are woken with the mutex still held; Enqueue avoids that by using arrivedLocked
  // directly.
  if (arrivedLocked(bits)) wake.notify_all();
}

bool Queue::arrivedLocked(UINT bits) {
  // changes lets a waiter tell that something arrived since it last looked; newBits gathers QS_
  // bits for GetQueueStatus.
  ++changes;
  newBits |= bits;
  // A kernel-level wait watches the event rather than the condition variable, so the event is
  // signalled too.
  if (kernelWait.load(std::memory_order_relaxed) && event) SetEvent(event);
  return waiters != 0;
}

void Queue::waitLocked(std::unique_lock<std::mutex>& lock, uint64_t ms) {
  ++waiters;
  // The wait can return early, so every caller checks its condition again in a loop.
  if (ms == 0) wake.wait(lock);
  else wake.wait_for(lock, std::chrono::milliseconds(ms));
  --waiters;
}

Queue* CurrentQueue() {
  if (t_queue) return t_queue;
  if (t_gone) return nullptr;
  return attach().get();
}

std::shared_ptr<Queue> CurrentQueueShared() {
  // Returns the holder's shared pointer, which is the same queue t_queue points at.
  if (t_queue) return t_holder.queue;
  if (t_gone) return nullptr;
  return attach();
}

std::shared_ptr<Queue> WaiterQueue() {
  auto me = CurrentQueueShared();
  // After teardown, a fresh queue that is never registered serves only as a place to wait for a
  // reply.
  if (!me) me = std::make_shared<Queue>(GetCurrentThreadId());
  return me;
}

bool ThreadAlive(DWORD tid) {
  // A tid that is not a thread of this process has no entry under /proc/self/task.
  std::string path = "/proc/self/task/" + std::to_string(tid);
  return ::access(path.c_str(), F_OK) == 0;
}

std::shared_ptr<Queue> QueueOf(DWORD tid) {
  if (tid == 0) return nullptr;
  if (tid == GetCurrentThreadId()) return CurrentQueueShared();
  auto& r = registry();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.queues.find(tid);
    // A dead queue is returned as is; Enqueue then refuses posts to it.
    if (it != r.queues.end()) return it->second;
  }
  // A thread that has not touched its queue yet gets one now, so a message
  // posted before its first GetMessage is not lost.
  if (!ThreadAlive(tid)) return nullptr;
  // The registry lock was released for the /proc check, so the slot is looked up again; another
  // caller may have made it meanwhile.
  std::lock_guard<std::mutex> lock(r.mutex);
  auto& slot = r.queues[tid];
  if (!slot) slot = std::make_shared<Queue>(tid);
  return slot;
}

static uint64_t clockMs(clockid_t clock) {
  timespec ts;
  ::clock_gettime(clock, &ts);
  // Example: 2 s and 5,500,000 ns give 2000 + 5 = 2005 ms.
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

uint64_t NowMs() { return clockMs(CLOCK_MONOTONIC); }
uint64_t CoarseMs() { return clockMs(CLOCK_MONOTONIC_COARSE); }

UINT PostedBits(UINT message) {
  if (message >= WM_KEYDOWN && message <= 0x0109) return QS_KEY;
  if (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE) return QS_MOUSEMOVE;
  if ((message >= WM_LBUTTONDOWN && message <= 0x020E) || (message >= WM_NCLBUTTONDOWN && message <= 0x00AD))
    return QS_MOUSEBUTTON;
  return QS_POSTMESSAGE;
}

bool Enqueue(Queue& q, const MSG& msg, std::shared_ptr<std::string> block) {
  std::unique_lock<std::mutex> lock(q.mutex);
  if (q.dead) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return false;
  }
  // At 10000 waiting messages the post is refused with a quota error, so a flooded queue stays
  // bounded.
  if (q.posted.size() >= kPostedLimit) {
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return false;
  }
  q.posted.push_back(Posted{msg, std::move(block)});
  // The owner is woken once the lock is given back: woken under it, it
  // would at once wait again for the lock, and the poster would wake it a
  // second time on unlocking.
  const bool wake = q.arrivedLocked(PostedBits(msg.message));
  lock.unlock();
  if (wake) q.wake.notify_all();
  return true;
}

bool EnqueueSent(Queue& q, std::shared_ptr<SentItem> item) {
  std::lock_guard<std::mutex> lock(q.mutex);
  if (q.dead) return false;
  q.sent.push_back(std::move(item));
  q.notifyLocked(QS_SENDMESSAGE);
  return true;
}

LRESULT Deliver(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  // A message in the layer range goes to the window core first and reaches the window procedure
  // only when the core does not handle it.
  if (message >= kLayerMessageFirst && message <= kLayerMessageLast) {
    LRESULT result = 0;
    if (user::HandleLayerMessage(hwnd, message, wp, lp, &result)) return result;
  }
  return user::CallLocalProc(hwnd, message, wp, lp);
}

int ServeSent(Queue& q) {
  int served = 0;
  for (;;) {
    std::shared_ptr<SentItem> item;
    {
      // Items are taken one at a time and the lock is released while each runs, so a handler may
      // cause more sends that this loop then serves.
      std::lock_guard<std::mutex> lock(q.mutex);
      if (q.sent.empty()) return served;
      item = std::move(q.sent.front());
      q.sent.pop_front();
    }
    ++served;
    if (item->fn) {
      item->fn();
      // A function from RunOnWindowThread is answered with 1.
      Answer(*item, 1);
      continue;
    }
    auto& handling = State().handling;
    // The item is pushed around the call, so the stack names the item in progress, innermost last,
    // even when delivery nests further sends.
    handling.push_back(item.get());
    LRESULT result = Deliver(item->hwnd, item->message, item->wp, item->lp);
    handling.pop_back();
    Answer(*item, result);
  }
}

void Complete(Reply& reply, LRESULT result, std::string* text) {
  Queue& waiter = *reply.waiter;
  std::lock_guard<std::mutex> lock(waiter.mutex);
  // A reply completes once; a second completion is ignored.
  if (reply.done) return;
  reply.result = result;
  // The text is swapped out, leaving the caller's string with the reply's previous contents.
  if (text) reply.text.swap(*text);
  reply.done = true;
  // Bits 0 wakes the waiter without marking any message kind as arrived.
  waiter.notifyLocked(0);
}

void Answer(SentItem& item, LRESULT result) {
  // The exchange lets only the first caller answer, so serving and markDead never both answer one
  // item; a remote sender is answered over its connection.
  if (item.answered.exchange(true)) return;
  if (item.reply) Complete(*item.reply, result);
  else if (item.conn) RemoteAnswer(item, result);
}

bool WaitReply(Queue& me, Reply& reply, uint64_t deadline, bool serve,
               const std::function<bool()>& alive) {
  constexpr uint64_t kCheckMs = 50;
  uint64_t nextCheck = NowMs() + kCheckMs;
  for (;;) {
    // Serving while waiting lets two threads that send to each other both make progress.
    if (serve) ServeSent(me);
    std::unique_lock<std::mutex> lock(me.mutex);
    if (reply.done) return true;
    // Items that arrived between serving and locking are served before sleeping.
    if (serve && !me.sent.empty()) continue;
    uint64_t now = NowMs();
    if (deadline && now >= deadline) return false;
    // Liveness is polled every 50 ms outside the lock; a dead target ends the wait, which returns
    // true only if the answer landed meanwhile.
    if (now >= nextCheck) {
      lock.unlock();
      if (alive && !alive()) {
        std::lock_guard<std::mutex> again(me.mutex);
        return reply.done;
      }
      nextCheck = NowMs() + kCheckMs;
      continue;
    }
    uint64_t until = nextCheck;
    if (deadline && deadline < until) until = deadline;
    // Sleeps until the next check or the deadline, whichever comes first: now 100, check at 150
    // and deadline 120 wait 20 ms.
    me.waitLocked(lock, until - now);
  }
}

// Unknown tids are ignored.
void ReapQueue(DWORD tid) {
  std::shared_ptr<Queue> q;
  {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.queues.find(tid);
    if (it == r.queues.end()) return;
    q = it->second;
  }
  markDead(q);
}

ThreadState& State() {
  // One per thread, made on the first call.
  static thread_local ThreadState state;
  return state;
}

}  // namespace user::msg

void user::EnsureThreadQueue() {
  if (!msg::t_queue && !msg::t_gone) msg::attach();
  // The listener follows a changed run directory.
  msg::StartListener();
}

void user::WakeThread(DWORD tid) {
  std::shared_ptr<msg::Queue> q;
  {
    auto& r = msg::registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.queues.find(tid);
    if (it == r.queues.end()) return;
    q = it->second;
  }
  std::lock_guard<std::mutex> lock(q->mutex);
  // Wakes the thread with QS_PAINT; a tid with no registered queue is ignored.
  q->notifyLocked(QS_PAINT);
}
