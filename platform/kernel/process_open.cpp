// OpenProcess for any process of the user (the Distiller the output stage
// talks to, found by its window; the programs a clean-up ends): a pidfd
// watched by a thread that signals the handle when the process ends. Such a
// handle waits, and with PROCESS_TERMINATE signals the process through the
// pidfd; it has no exit code (the process is not our child).
#include <poll.h>
#include <signal.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/kernel/handles.h"
#include "platform/kernel/process.h"
#include "platform/kernel/process_open_internal.h"

namespace {

class OpenedProcess : public KernelObject {
 public:
  OpenedProcess(pid_t p, DWORD rights, int pidfd, int wake) : pid(p), access(rights), pidfd_(pidfd), wake_(wake) {}
  ~OpenedProcess() override {
    ::close(pidfd_);
    ::close(wake_);
  }
  KernelObjectKind kind() const override { return KernelObjectKind::Other; }
  bool isWaitable() const override { return true; }
  bool isSignaled() const override { return ended; }
  void onLastHandleClosed() override {
    uint64_t one = 1;
    ssize_t n = ::write(wake_, &one, sizeof one);
    (void)n;
  }

  // Until the process ends or the last handle closes.
  void Watch() {
    pollfd fds[2] = {{pidfd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
      int rc = ::poll(fds, 2, -1);
      if (rc < 0 && errno == EINTR) continue;
      if (rc < 0 || (fds[1].revents & POLLIN)) return;
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) break;
    }
    {
      std::lock_guard<std::mutex> guard(Kernel_WaitLock());
      ended = true;
    }
    Kernel_WaitNotify();
  }

  // Through the pidfd, which names this process even after its pid is
  // used again; refused once it has ended.
  bool Signal(int sig) {
    std::lock_guard<std::mutex> guard(Kernel_WaitLock());
    if (ended) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    if (::syscall(SYS_pidfd_send_signal, pidfd_, sig, nullptr, 0) != 0) {
      SetLastError(errno == ESRCH ? ERROR_ACCESS_DENIED : ERROR_NOT_SUPPORTED);
      return false;
    }
    return true;
  }

  const pid_t pid;
  const DWORD access;
  bool ended = false;  // guarded by Kernel_WaitLock()

 private:
  int pidfd_;
  int wake_;
};

void* watchMain(void* arg) {
  std::shared_ptr<OpenedProcess> process;
  {
    auto* box = static_cast<std::shared_ptr<OpenedProcess>*>(arg);
    process = std::move(*box);
    delete box;
  }
  process->Watch();
  return nullptr;
}

}  // namespace

HANDLE OpenProcess(DWORD access, BOOL, DWORD process_id) {
  constexpr DWORD kGranted = SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION |
                             PROCESS_VM_READ | PROCESS_TERMINATE;
  // The older header's PROCESS_ALL_ACCESS (0x1F0FFF) asks for the same.
  constexpr DWORD kOldAllAccess = 0x001F0FFF;
  if (access == PROCESS_ALL_ACCESS || access == kOldAllAccess) access = kGranted;
  if (access & ~kGranted) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  if (process_id == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(process_id), 0));
  if (pidfd < 0) {
    SetLastError(errno == ESRCH || errno == EINVAL ? ERROR_INVALID_PARAMETER : ERROR_NOT_SUPPORTED);
    return 0;
  }
  int wake = ::eventfd(0, EFD_CLOEXEC);
  if (wake < 0) {
    ::close(pidfd);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  auto object = std::make_shared<OpenedProcess>(static_cast<pid_t>(process_id), access, pidfd, wake);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  auto* box = new std::shared_ptr<OpenedProcess>(object);
  pthread_t thread;
  int err = pthread_create(&thread, &attr, watchMain, box);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    delete box;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  return Kernel_HandleAdd(object);
}

namespace {
std::shared_ptr<OpenedProcess> openedOf(HANDLE handle) {
  return std::dynamic_pointer_cast<OpenedProcess>(Kernel_HandleGet(handle));
}
}  // namespace

DWORD Kernel_OpenedProcessId(HANDLE handle) {
  auto opened = openedOf(handle);
  return opened ? static_cast<DWORD>(opened->pid) : 0;
}

int Kernel_OpenedProcessSignal(HANDLE handle, int sig) {
  auto opened = openedOf(handle);
  if (!opened) return 0;
  if (!(opened->access & PROCESS_TERMINATE)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }
  return opened->Signal(sig) ? 1 : -1;
}

bool Kernel_OpenedProcessMayQuery(HANDLE handle) {
  auto opened = openedOf(handle);
  return !opened || (opened->access & (PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION));
}
