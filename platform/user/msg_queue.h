// Inside the message core: thread queues, messages sent between threads and
// the waits of a sender. Not for the rest of the layer (user_internal.h is).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/user/user_internal.h"
#include "platform/user/user_types.h"

namespace user::msg {

struct Queue;
struct Connection;

// A posted or input message. block holds the copy lParam points into when
// the message came from another process; it lives until the thread takes
// its next message.
struct Posted {
  MSG msg{};
  std::shared_ptr<std::string> block;
};

// Where a sender waits for its answer. Guarded by waiter->mutex.
struct Reply {
  std::shared_ptr<Queue> waiter;
  bool done = false;
  LRESULT result = 0;
  std::string text;  // WM_GETTEXT across processes: the answer's text
};

// A message sent to a window of this thread by another thread or process
// (or a function from RunOnWindowThread), waiting to run here.
struct SentItem {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wp = 0;
  LPARAM lp = 0;
  std::function<void()> fn;        // RunOnWindowThread
  std::shared_ptr<Reply> reply;    // a sender of this process waits here
  std::shared_ptr<Connection> conn;  // or the answer goes back over this
  uint64_t seq = 0;
  uint32_t marshal = 0;            // remote: how lParam was carried
  std::string block;               // remote: the copy lParam points into
  COPYDATASTRUCT copy{};           // remote WM_COPYDATA: over block
  std::atomic<bool> answered{false};
};

// A queue of posted messages in one growing ring: a steady stream of posts
// and takes allocates nothing (a deque would allocate and free a block
// every few messages).
class PostedRing {
 public:
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  Posted& operator[](size_t i) { return slots_[(head_ + i) & (slots_.size() - 1)]; }
  void push_back(Posted p) {
    grow();
    (*this)[count_++] = std::move(p);
  }
  void push_front(Posted p) {
    grow();
    head_ = (head_ + slots_.size() - 1) & (slots_.size() - 1);
    ++count_;
    (*this)[0] = std::move(p);
  }
  // Removes entry i, keeping the order of the rest.
  void erase(size_t i) {
    if (i == 0) {
      (*this)[0] = Posted{};
      head_ = (head_ + 1) & (slots_.size() - 1);
    } else {
      for (size_t j = i; j + 1 < count_; ++j) (*this)[j] = std::move((*this)[j + 1]);
      (*this)[count_ - 1] = Posted{};
    }
    --count_;
  }
  void clear() {
    slots_.clear();
    head_ = count_ = 0;
  }

 private:
  void grow() {
    if (count_ < slots_.size()) return;
    std::vector<Posted> bigger(slots_.empty() ? 16 : slots_.size() * 2);
    for (size_t i = 0; i < count_; ++i) bigger[i] = std::move((*this)[i]);
    slots_.swap(bigger);
    head_ = 0;
  }
  std::vector<Posted> slots_;  // a power of two
  size_t head_ = 0;
  size_t count_ = 0;
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  uint64_t due;  // monotonic ms
};

struct Queue {
  explicit Queue(DWORD tid) : tid(tid) {}
  const DWORD tid;
  std::mutex mutex;
  std::condition_variable wake;
  PostedRing posted;
  std::deque<std::shared_ptr<SentItem>> sent;
  bool quit = false;
  int quitCode = 0;
  bool dead = false;       // the thread ended: nothing more arrives
  bool attached = false;   // the thread itself uses the queue
  uint64_t changes = 0;    // bumped at every arrival (waits compare it)
  int waiters = 0;         // threads waiting on wake (the owner, a sender)
  UINT newBits = 0;        // QS_ bits since the last GetQueueStatus
  std::atomic<bool> kernelWait{false};  // MsgWaitForMultipleObjects is waiting
  HANDLE event = 0;        // its event, made on first need
  std::vector<Timer> timers;  // the owning thread's only
  uint64_t seenByPeek = 0;    // changes when the thread last looked (owner only)

  // Call with mutex held after an arrival.
  void notifyLocked(UINT bits);
  // The same but for waking the threads waiting on wake: true when some
  // wait, for the caller to notify once it has given the mutex back.
  bool arrivedLocked(UINT bits);
  // Waits on wake (mutex held through lock) until notified or the time.
  void waitLocked(std::unique_lock<std::mutex>& lock, uint64_t ms);  // ms 0: no limit
};

constexpr size_t kPostedLimit = 10000;  // as Windows: a flooded queue refuses posts

// The calling thread's queue (made and attached on first use); null once the
// thread's queue has been torn down at its end.
Queue* CurrentQueue();
std::shared_ptr<Queue> CurrentQueueShared();
// Where the calling thread waits for an answer: its queue, or a queue of its
// own for a thread whose queue has already been torn down (at its very end).
std::shared_ptr<Queue> WaiterQueue();
// The queue of a thread of this process, made for it when the thread lives
// and has none yet; null for a thread that has ended (or is not ours).
std::shared_ptr<Queue> QueueOf(DWORD tid);

// Puts messages at the head of the calling thread's queue, in order
// (TranslateMessage's characters come before the next key).
void EnqueueFront(Queue& q, const std::vector<MSG>& msgs);

// Timers (msg_timers.cpp), the owning thread's only. A due timer matching
// the filter as a WM_TIMER; remove restarts its period.
bool TakeDueTimer(Queue& q, const std::function<bool(HWND)>& match, uint64_t now, bool remove, MSG* out);
// Monotonic time the next timer falls due, 0 when there is none.
uint64_t NextTimerDue(Queue& q);
// Whether (hwnd, id, proc) is a timer of the calling thread.
bool IsThreadTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc);

// Keys (msg_keys.cpp): a taken key message updates the key state.
void NoteKeyMessage(const MSG& msg);

// Waits until the queue changes from seen, the next timer falls due or the
// deadline (0: none) passes.
void WaitChange(Queue& q, uint64_t seen, uint64_t deadline);
// Takes (or looks at) the next message for the filter, after running the
// sent ones: posted and input, WM_PAINT, WM_TIMER, then WM_QUIT.
bool PeekCore(Queue& q, MSG* out, HWND filter, UINT first, UINT last, UINT remove, uint64_t* seen);

// Monotonic milliseconds.
uint64_t NowMs();
// The same, cheaper and a few milliseconds coarse: message times.
uint64_t CoarseMs();
inline DWORD MessageTime() { return static_cast<DWORD>(CoarseMs()); }

// The owner of a window for a post (msg_owner.cpp): remembered per thread.
WindowOwner OwnerForPost(HWND hwnd);


// Puts a posted message at the end of a queue; false when the queue is dead
// or full.
bool Enqueue(Queue& q, const MSG& msg, std::shared_ptr<std::string> block = nullptr);
// Puts a sent item in a queue; false when the queue is dead.
bool EnqueueSent(Queue& q, std::shared_ptr<SentItem> item);

// Runs the messages sent to this thread that are waiting; returns how many.
int ServeSent(Queue& q);
// Answers a sent item once (the sender stops waiting).
void Answer(SentItem& item, LRESULT result);
// Completes a reply and wakes its waiter.
void Complete(Reply& reply, LRESULT result, std::string* text = nullptr);

// Waits until the reply is done. serve: run messages sent to this thread
// meanwhile. deadline 0: none. alive: polled now and then; false ends the
// wait (the target can no longer answer). False when the wait ended without
// an answer.
bool WaitReply(Queue& me, Reply& reply, uint64_t deadline, bool serve,
               const std::function<bool()>& alive);

// The core of every send. deadline 0: none. serve: run messages sent to
// this thread while waiting. notify: nobody waits.
bool SendCore(HWND hwnd, UINT message, WPARAM wp, LPARAM lp, uint64_t deadline, bool serve, bool notify,
              LRESULT* result);

// Calls the window procedure (layer messages go to the window core first).
LRESULT Deliver(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);

// Whether a thread of this process still runs.
bool ThreadAlive(DWORD tid);
// Marks the queue of a thread that ended without using it dead.
void ReapQueue(DWORD tid);

// The top-level windows of the user, in z-order.
std::vector<HWND> TopLevelWindows();

// QS_ bit of a posted message.
UINT PostedBits(UINT message);

// Thread state of the message being handled.
struct ThreadState {
  std::vector<SentItem*> handling;  // sent items being run, innermost last
  DWORD time = 0;
  POINT pt{};
  bool ptKnown = false;  // input messages carry the cursor position
  std::shared_ptr<std::string> block;  // the taken message's copy
};
ThreadState& State();

}  // namespace user::msg
