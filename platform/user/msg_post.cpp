// Posting: to a window (its owning thread's queue, here or in another
// process), to a thread, to every top-level window, and the quit request.
#include <vector>

#include "platform/kernel/system.h"
#include "platform/kernel/threads.h"
#include "platform/user/message.h"
#include "platform/user/msg_queue.h"
#include "platform/user/msg_remote.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"

namespace user::msg {
namespace {

BOOL collectTopLevel(HWND hwnd, LPARAM lp) {
  // lp is the address of the vector being filled; returning TRUE keeps the enumeration going.
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
  return TRUE;
}

bool PostToThread(Queue& q, HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  // A posted message carries the coarse current time and a zero point; Enqueue fails on a dead or
  // full queue.
  MSG m{hwnd, message, wp, lp, MessageTime(), POINT{0, 0}};
  return Enqueue(q, m);
}

}  // namespace

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(collectTopLevel, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

}  // namespace user::msg

using namespace user::msg;

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  // hwnd 0 posts to the calling thread, and the message keeps hwnd 0.
  if (hwnd == 0) return PostThreadMessageA(GetCurrentThreadId(), message, wp, lp);
  if (hwnd == HWND_BROADCAST) {
    // Each post's result is ignored, so a broadcast returns TRUE even when every post fails.
    for (HWND w : TopLevelWindows()) PostMessageA(w, message, wp, lp);
    return TRUE;
  }
  user::WindowOwner owner = OwnerForPost(hwnd);
  if (!owner.alive) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A window of another process is posted over RemotePost to that process's pid.
  if (!owner.local) return RemotePost(owner.pid, hwnd, message, wp, lp) ? TRUE : FALSE;
  // A window of the calling thread uses its own queue directly, with no registry lookup.
  if (owner.tid == GetCurrentThreadId()) {
    Queue* q = CurrentQueue();
    return q && PostToThread(*q, hwnd, message, wp, lp) ? TRUE : FALSE;
  }
  // QueueOf makes a queue for a live thread that has none yet; null means the thread has ended.
  auto q = QueueOf(owner.tid);
  if (!q) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return PostToThread(*q, hwnd, message, wp, lp) ? TRUE : FALSE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wp, LPARAM lp) {
  auto q = QueueOf(threadId);
  if (!q) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return PostToThread(*q, 0, message, wp, lp) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
  Queue* q = CurrentQueue();
  if (!q) return;
  std::lock_guard<std::mutex> lock(q->mutex);
  // Quit is a flag, not a queued message, so kPostedLimit never refuses it, and a second call
  // overwrites the code.
  q->quit = true;
  q->quitCode = exitCode;
  q->notifyLocked(QS_POSTMESSAGE);
}
