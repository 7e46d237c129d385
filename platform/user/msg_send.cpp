// Sending: on the calling thread directly, to another thread of this
// process through its queue (the sender serves messages sent to its own
// windows while it waits), or to another process over its socket. A window
// that is gone, or whose thread or process has ended, answers 0 at once.
#include "platform/kernel/threads.h"
#include "platform/user/message.h"
#include "platform/user/msg_queue.h"
#include "platform/user/msg_remote.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"

namespace user::msg {
namespace {

// Runs an item on another thread of this process and waits for it.
bool sendToThread(DWORD tid, std::shared_ptr<SentItem> item, uint64_t deadline, bool serve,
                  LRESULT* result) {
  auto target = QueueOf(tid);
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  auto me = WaiterQueue();
  auto reply = std::make_shared<Reply>();
  reply->waiter = me;
  item->reply = reply;
  if (!EnqueueSent(*target, item)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  // A thread that ended without ever using its queue cannot tear it down:
  // the wait looks after it.
  auto alive = [tid] {
    if (ThreadAlive(tid)) return true;
    ReapQueue(tid);
    return false;
  };
  if (!WaitReply(*me, *reply, deadline, serve, alive)) {
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  std::lock_guard<std::mutex> lock(me->mutex);
  *result = reply->result;
  return true;
}

}  // namespace

bool SendCore(HWND hwnd, UINT message, WPARAM wp, LPARAM lp, uint64_t deadline, bool serve, bool notify,
              LRESULT* result) {
  *result = 0;
  if (hwnd == HWND_BROADCAST) {
    for (HWND w : TopLevelWindows()) {
      LRESULT ignored;
      SendCore(w, message, wp, lp, deadline, serve, notify, &ignored);
    }
    return true;
  }
  WindowOwner owner = OwnerOf(hwnd);
  if (!owner.alive) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (!owner.local) return RemoteSend(owner.pid, hwnd, message, wp, lp, deadline, serve, notify, result);
  if (owner.tid == GetCurrentThreadId()) {
    auto& handling = State().handling;
    handling.push_back(nullptr);  // InSendMessage: this one came from here
    *result = Deliver(hwnd, message, wp, lp);
    handling.pop_back();
    return true;
  }
  auto item = std::make_shared<SentItem>();
  item->hwnd = hwnd;
  item->message = message;
  item->wp = wp;
  item->lp = lp;
  if (notify) {
    auto target = QueueOf(owner.tid);
    return target && EnqueueSent(*target, std::move(item));
  }
  return sendToThread(owner.tid, std::move(item), deadline, serve, result);
}

}  // namespace user::msg

using namespace user::msg;

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  SendCore(hwnd, message, wp, lp, 0, true, false, &result);
  return result;
}

LRESULT SendMessageTimeoutA(HWND hwnd, UINT message, WPARAM wp, LPARAM lp, UINT flags, UINT timeoutMs,
                            ULONG_PTR* result) {
  LRESULT r = 0;
  uint64_t deadline = NowMs() + (timeoutMs ? timeoutMs : 1);
  bool ok = SendCore(hwnd, message, wp, lp, deadline, (flags & SMTO_BLOCK) == 0, false, &r);
  if (result) *result = ok ? static_cast<ULONG_PTR>(r) : 0;
  return ok ? 1 : 0;
}

BOOL SendNotifyMessageA(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  LRESULT ignored;
  return SendCore(hwnd, message, wp, lp, 0, true, true, &ignored) ? TRUE : FALSE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wp, LPARAM lp) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return 0;
  return SendMessageA(item, message, wp, lp);
}

BOOL InSendMessage() {
  auto& handling = State().handling;
  return !handling.empty() && handling.back() != nullptr ? TRUE : FALSE;
}

BOOL ReplyMessage(LRESULT result) {
  auto& handling = State().handling;
  if (handling.empty() || handling.back() == nullptr) return FALSE;
  SentItem* item = handling.back();
  if (item->answered.load()) return FALSE;
  Answer(*item, result);
  return TRUE;
}

bool user::PostToWindowThread(HWND hwnd, std::function<void()> fn) {
  WindowOwner owner = OwnerOf(hwnd);
  if (!owner.alive || !owner.local) return false;
  auto target = QueueOf(owner.tid);
  if (!target) return false;
  auto item = std::make_shared<SentItem>();
  item->hwnd = hwnd;
  item->fn = std::move(fn);
  return EnqueueSent(*target, std::move(item));
}

bool user::RunOnWindowThread(HWND hwnd, const std::function<void()>& fn) {
  WindowOwner owner = OwnerOf(hwnd);
  if (!owner.alive || !owner.local) return false;
  if (owner.tid == GetCurrentThreadId()) {
    fn();
    return true;
  }
  auto item = std::make_shared<SentItem>();
  item->hwnd = hwnd;
  item->fn = fn;
  LRESULT ran = 0;
  // A queue torn down before running it answers 0.
  return sendToThread(owner.tid, std::move(item), 0, true, &ran) && ran == 1;
}
