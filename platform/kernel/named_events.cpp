// Named events: the state lives in "obj/evt.<name>", mapped shared by every
// process that has the event open, guarded by a process-shared robust mutex
// (a holder that dies cannot block the others) with a condition variable.
#include <pthread.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/named_internal.h"
#include "platform/kernel/named_namespace.h"
#include "platform/kernel/named_objects.h"

namespace {

// A waiter looks at the state at least this often, should a wake-up be lost
// to a process that died inside the condition variable.
constexpr long kSliceMs = 100;

// This layout is the file's contents, mapped by every process, so every process must agree on it.
struct SharedEvent {
  pthread_mutex_t mutex;
  pthread_cond_t cond;
  uint32_t manual_reset;
  uint32_t signaled;
};

class SharedLock {
 public:
  // EOWNERDEAD means a previous holder died; marking the mutex consistent lets it be used again.
  explicit SharedLock(SharedEvent* e) : e_(e) {
    if (pthread_mutex_lock(&e_->mutex) == EOWNERDEAD) pthread_mutex_consistent(&e_->mutex);
  }
  ~SharedLock() { pthread_mutex_unlock(&e_->mutex); }
  SharedLock(const SharedLock&) = delete;
  SharedLock& operator=(const SharedLock&) = delete;

 private:
  SharedEvent* e_;
};

timespec monotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts;
}

// Example: 1 s 900 ms plus 250 ms is 2 s 150 ms after the carry.
timespec addMs(timespec ts, long ms) {
  ts.tv_sec += ms / 1000;
  ts.tv_nsec += (ms % 1000) * 1000000L;
  if (ts.tv_nsec >= 1000000000L) {
    ts.tv_sec += 1;
    ts.tv_nsec -= 1000000000L;
  }
  return ts;
}

bool before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

class NamedEventObject : public KernelObject {
 public:
  NamedEventObject(int ref, SharedEvent* shared) : ref_(ref), shared(shared) {}
  ~NamedEventObject() override {
    ::munmap(shared, sizeof(SharedEvent));
    ::close(ref_);
  }
  KernelObjectKind kind() const override { return KernelObjectKind::Event; }
  bool waitsByItself() const override { return true; }
  // Sleeps in slices of at most kSliceMs, clamped to the deadline. With 250 ms it waits about 100,
  // 100 and 50 ms and rechecks the state each time. An auto-reset event is consumed by the waiter
  // that sees it. For INFINITE the deadline is never consulted.
  DWORD waitByItself(DWORD milliseconds) override {
    const timespec deadline = addMs(monotonicNow(), milliseconds == INFINITE ? 0 : milliseconds);
    SharedLock lock(shared);
    for (;;) {
      if (shared->signaled) {
        if (!shared->manual_reset) shared->signaled = 0;
        return WAIT_OBJECT_0;
      }
      timespec now = monotonicNow();
      if (milliseconds != INFINITE && !before(now, deadline)) return WAIT_TIMEOUT;
      timespec until = addMs(now, kSliceMs);
      if (milliseconds != INFINITE && before(deadline, until)) until = deadline;
      // The deadline is on CLOCK_MONOTONIC because initShared set the condition's clock to it.
      if (pthread_cond_timedwait(&shared->cond, &shared->mutex, &until) == EOWNERDEAD)
        pthread_mutex_consistent(&shared->mutex);
    }
  }

 private:
  int ref_;

 public:
  SharedEvent* const shared;
};

// Both the mutex and the condition are process-shared; the mutex is robust, and the condition
// times out on the monotonic clock that waitByItself measures with.
bool initShared(SharedEvent* e, bool manual_reset, bool initial_state) {
  pthread_mutexattr_t ma;
  pthread_mutexattr_init(&ma);
  pthread_mutexattr_setpshared(&ma, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&ma, PTHREAD_MUTEX_ROBUST);
  int rc = pthread_mutex_init(&e->mutex, &ma);
  pthread_mutexattr_destroy(&ma);
  if (rc != 0) return false;
  pthread_condattr_t ca;
  pthread_condattr_init(&ca);
  pthread_condattr_setpshared(&ca, PTHREAD_PROCESS_SHARED);
  pthread_condattr_setclock(&ca, CLOCK_MONOTONIC);
  rc = pthread_cond_init(&e->cond, &ca);
  pthread_condattr_destroy(&ca);
  if (rc != 0) return false;
  e->manual_reset = manual_reset;
  e->signaled = initial_state;
  return true;
}

HANDLE attachEvent(LPCSTR name, bool create, bool manual_reset, bool initial_state) {
  std::string base;
  if (!Kernel_NamedBase("evt", name, &base)) return 0;
  SharedEvent* shared = nullptr;
  bool created = false;
  int ref = Kernel_NamedAttach(
      base, create,
      [&](bool is_new) {
        int fd = Kernel_NamedOpenFile(base);
        if (fd < 0) return false;
        // Only the creator sizes and zeroes the file; others map what is there.
        bool ok = !is_new || (::ftruncate(fd, 0) == 0 && ::ftruncate(fd, sizeof(SharedEvent)) == 0);
        void* view = ok ? ::mmap(nullptr, sizeof(SharedEvent), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                        : MAP_FAILED;
        // Saved before close, which may change errno.
        int err = errno;
        ::close(fd);
        if (view == MAP_FAILED) {
          Kernel_SetLastErrno(err);
          return false;
        }
        shared = static_cast<SharedEvent*>(view);
        // Only the creator initializes the mutex and condition, before anyone else can reach the
        // name.
        if (is_new && !initShared(shared, manual_reset, initial_state)) {
          ::munmap(view, sizeof(SharedEvent));
          shared = nullptr;
          SetLastError(ERROR_NOT_ENOUGH_MEMORY);
          return false;
        }
        return true;
      },
      &created);
  if (ref < 0) {
    if (shared) ::munmap(shared, sizeof(SharedEvent));
    return 0;
  }
  HANDLE handle = Kernel_HandleAdd(std::make_shared<NamedEventObject>(ref, shared));
  if (!handle) return 0;
  // OpenEventA always reports success; only a create that found the name existing reports
  // ERROR_ALREADY_EXISTS.
  SetLastError(created || !create ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return handle;
}

}  // namespace

HANDLE Kernel_CreateNamedEvent(BOOL manual_reset, BOOL initial_state, LPCSTR name) {
  return attachEvent(name, true, manual_reset != 0, initial_state != 0);
}

HANDLE CreateEventA(void* security, BOOL manual_reset, BOOL initial_state, LPCSTR name) {
  return CreateEvent(security, manual_reset, initial_state, name);
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return attachEvent(name, false, false, false);
}

// Returns false only when the handle is not a named event; otherwise result holds the outcome. Set
// wakes every waiter in every process, and Reset wakes no one.
bool Kernel_NamedEventControl(HANDLE handle, NamedEventOp op, BOOL* result) {
  auto object = Kernel_HandleGet(handle);
  auto* named = dynamic_cast<NamedEventObject*>(object.get());
  if (!named) return false;
  SharedEvent* e = named->shared;
  {
    SharedLock lock(e);
    switch (op) {
      case NamedEventOp::Set:
        e->signaled = 1;
        pthread_cond_broadcast(&e->cond);
        break;
      case NamedEventOp::Reset:
        e->signaled = 0;
        break;
      case NamedEventOp::Pulse:
        // A pulse needs the list of waits of every process; no suite
        // caller pulses a shared event.
        SetLastError(ERROR_NOT_SUPPORTED);
        *result = FALSE;
        return true;
    }
  }
  *result = TRUE;
  return true;
}
