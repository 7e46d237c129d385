/*
 * Windows thread calls built on detached pthreads. Kernel_StartThread puts a ThreadObject in the
 * handle table, passes a shared reference to threadMain and waits until the new thread publishes
 * its kernel thread id. threadMain then holds while the thread is suspended and runs the body.
 * FinishGuard marks the thread finished, wakes waiters and removes a self-closing handle, whether
 * the body returns or Kernel_EndThread exits through pthread_exit. Thread state is only touched
 * under Kernel_WaitLock, and each change is followed by Kernel_WaitNotify so waiters on the shared
 * condition look again.
 */
#include "platform/kernel/threads.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>

#include "platform/kernel/handles.h"
#include "platform/kernel/threads_internal.h"

namespace {

// Windows' pseudo handle of the calling thread; never a table handle (the
// table's slot numbers stay far below it).
constexpr HANDLE kCurrentThreadPseudo = 0xFFFFFFFEu;
// GetThreadPriority returns this for a handle that is not a thread.
constexpr int kThreadPriorityErrorReturn = 0x7FFFFFFF;

class ThreadObject : public KernelObject {
 public:
  KernelObjectKind kind() const override { return KernelObjectKind::Thread; }
  bool isWaitable() const override { return true; }
  // finished is set only by FinishGuard, so waits on the handle end when the thread ends.
  bool isSignaled() const override { return finished; }

  // All below guarded by Kernel_WaitLock().
  std::function<DWORD()> body;
  pid_t tid = 0;
  bool suspended = false;
  bool finished = false;
  DWORD exit_code = STILL_ACTIVE;
  HANDLE self_handle = 0;  // closed by the thread at its end
};

// Null on threads not started by Kernel_StartThread, where Kernel_EndThread records no exit code.
thread_local ThreadObject* t_current = nullptr;

// Marks the thread finished however it leaves its start: a return, or the
// unwinding of Kernel_EndThread.
struct FinishGuard {
  std::shared_ptr<ThreadObject> thread;
  ~FinishGuard() {
    HANDLE self = 0;
    {
      std::lock_guard<std::mutex> guard(Kernel_WaitLock());
      thread->finished = true;
      self = thread->self_handle;
      thread->self_handle = 0;
    }
    Kernel_WaitNotify();
    if (self) Kernel_HandleRemove(self);
    t_current = nullptr;
  }
};

void* threadMain(void* arg) {
  std::shared_ptr<ThreadObject> thread;
  {
    auto* box = static_cast<std::shared_ptr<ThreadObject>*>(arg);
    // The heap box only carried the reference through pthread_create's void*; this thread now owns
    // it and frees the box.
    thread = std::move(*box);
    delete box;
  }
  t_current = thread.get();
  std::function<DWORD()> body;
  {
    std::unique_lock<std::mutex> lock(Kernel_WaitLock());
    thread->tid = static_cast<pid_t>(::syscall(SYS_gettid));
    // Wakes Kernel_StartThread, which waits for tid to become nonzero.
    Kernel_WaitNotify();
    // ResumeThread clears suspended and notifies, which releases this wait.
    Kernel_WaitCondition().wait(lock, [&] { return !thread->suspended; });
    body = std::move(thread->body);
  }
  FinishGuard finish{thread};
  DWORD code = body();
  // Declared after the guard, so it is released first: the code is stored before finished is set,
  // and the lock is free when FinishGuard takes it.
  std::lock_guard<std::mutex> guard(Kernel_WaitLock());
  thread->exit_code = code;
  return nullptr;
}

}  // namespace

HANDLE Kernel_StartThread(std::function<DWORD()> body, bool suspended, bool self_closing,
                          DWORD* thread_id) {
  auto thread = std::make_shared<ThreadObject>();
  thread->body = std::move(body);
  thread->suspended = suspended;
  HANDLE handle = Kernel_HandleAdd(thread);
  // A failed handle add returns before any thread exists, so the body never runs.
  if (!handle) return 0;
  // The handle exists before the thread runs, so a self-closing thread that
  // ends at once still finds it.
  if (self_closing) thread->self_handle = handle;

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  auto* box = new std::shared_ptr<ThreadObject>(thread);
  pthread_t native;
  int err = pthread_create(&native, &attr, threadMain, box);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    // The thread never started, so the box it would have taken is freed here.
    delete box;
    Kernel_HandleRemove(handle);
    // EAGAIN, from a lack of resources, is reported as ENOMEM.
    Kernel_SetLastErrno(err == EAGAIN ? ENOMEM : err);
    return 0;
  }
  // Wait for the thread's id, so that the caller's id matches what the
  // thread itself sees.
  std::unique_lock<std::mutex> lock(Kernel_WaitLock());
  Kernel_WaitCondition().wait(lock, [&] { return thread->tid != 0; });
  if (thread_id) *thread_id = static_cast<DWORD>(thread->tid);
  return handle;
}

void Kernel_EndThread(DWORD code) {
  // pthread_exit unwinds the thread's start, so FinishGuard still marks it finished with this
  // code.
  if (t_current) {
    std::lock_guard<std::mutex> guard(Kernel_WaitLock());
    t_current->exit_code = code;
  }
  pthread_exit(nullptr);
}

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags,
                    DWORD* thread_id) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The stack size is a commit hint on Windows; the default stack serves.
  return Kernel_StartThread([start, parameter] { return start(parameter); },
                            (flags & CREATE_SUSPENDED) != 0, false, thread_id);
}

DWORD ResumeThread(HANDLE handle) {
  // The calling thread is already running, so its previous suspend count is 0.
  if (handle == kCurrentThreadPseudo) return 0;
  auto thread = Kernel_HandleGetAs<ThreadObject>(handle, KernelObjectKind::Thread);
  if (!thread) return 0xFFFFFFFFu;
  DWORD previous;
  {
    std::lock_guard<std::mutex> guard(Kernel_WaitLock());
    // suspended is a bool, so the previous count is only ever 0 or 1.
    previous = thread->suspended ? 1 : 0;
    thread->suspended = false;
  }
  Kernel_WaitNotify();
  return previous;
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exit_code) {
  if (!exit_code) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (handle == kCurrentThreadPseudo) {
    *exit_code = STILL_ACTIVE;
    return TRUE;
  }
  auto thread = Kernel_HandleGetAs<ThreadObject>(handle, KernelObjectKind::Thread);
  if (!thread) return FALSE;
  std::lock_guard<std::mutex> guard(Kernel_WaitLock());
  *exit_code = thread->finished ? thread->exit_code : STILL_ACTIVE;
  return TRUE;
}

DWORD GetCurrentThreadId() {
  // Read once per thread; for threads started here it equals the tid threadMain publishes.
  static thread_local DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
  return id;
}

BOOL SetThreadPriority(HANDLE handle, int) {
  if (handle == kCurrentThreadPseudo) return TRUE;
  return Kernel_HandleGetAs<ThreadObject>(handle, KernelObjectKind::Thread) ? TRUE : FALSE;
}

int GetThreadPriority(HANDLE handle) {
  if (handle == kCurrentThreadPseudo) return THREAD_PRIORITY_NORMAL;
  return Kernel_HandleGetAs<ThreadObject>(handle, KernelObjectKind::Thread)
             ? THREAD_PRIORITY_NORMAL
             : kThreadPriorityErrorReturn;
}

HANDLE GetCurrentThread() { return kCurrentThreadPseudo; }
