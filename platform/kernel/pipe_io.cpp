// Socket I/O of the pipe layer: the seam, whole-count loops, and the pipe
// object's reads, writes and close.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/deadline.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/pipe_internal.h"

namespace {

std::atomic<size_t>& ioLimit() {
  static std::atomic<size_t>* limit = [] {
    size_t value = 0;
    if (const char* e = std::getenv("VEK_PIPE_IO_LIMIT"); e && *e) value = std::strtoul(e, nullptr, 10);
    return new std::atomic<size_t>(value);
  }();
  return *limit;
}

size_t limited(size_t count) {
  size_t limit = ioLimit().load(std::memory_order_relaxed);
  return (limit != 0 && count > limit) ? limit : count;
}

// Waits for the events on fd; 1 ready, 0 timed out, -1 woken or failed.
int waitFor(int fd, short events, int timeout_ms, int wake_fd) {
  pollfd fds[2] = {{fd, events, 0}, {wake_fd, POLLIN, 0}};
  int64_t deadline = timeout_ms < 0 ? -1 : Pipe_NowMs() + timeout_ms;
  for (;;) {
    int rc = Pipe_Poll(fds, wake_fd >= 0 ? 2 : 1, Pipe_Remaining(deadline));
    if (rc < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (rc == 0) return 0;
    if (wake_fd >= 0 && fds[1].revents) return -1;
    return 1;
  }
}

}  // namespace

void Kernel_PipeSetIoLimit(size_t max_bytes) { ioLimit().store(max_bytes); }

namespace {

// How long a wait looks again before it sleeps. A peer's answer on a pipe
// usually comes within microseconds to a few hundred, but waking a thread
// that sleeps costs far more where an idle processor halts (virtual
// machines: 30-50 us before the woken thread runs, paid again by the peer
// that wakes it), and a job's conversation waits on its peer a handful of
// times. So a wait looks again for up to kMaxSpinNs while most of this
// thread's recent waits ended within that; a thread whose waits mostly
// last longer (an idle server, a slow peer) looks only for kMinSpinNs,
// since its sleeps cost little beside its waits.
constexpr int64_t kMinSpinNs = 20'000;
constexpr int64_t kMaxSpinNs = 250'000;

// The share of this thread's recent waits that ended within kMaxSpinNs, as
// a running mean out of 256.
thread_local int t_quick_share = 256;

int64_t spinBudget() { return t_quick_share >= 128 ? kMaxSpinNs : kMinSpinNs; }

void noteWait(int64_t ns) { t_quick_share = (3 * t_quick_share + (ns <= kMaxSpinNs ? 256 : 0)) / 4; }

int64_t monotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The processors this process may run on.
int processors() {
  static const int count = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return CPU_COUNT(&set);
  }();
  return count;
}

// Runnable tasks of the whole machine (the first number of the fourth field
// of /proc/loadavg), -1 when it cannot be read.
int runnableTasks() {
  const int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[128];
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return -1;
  text[n] = 0;
  const char* p = text;
  for (int field = 0; field < 3 && p; ++field) {
    p = std::strchr(p, ' ');
    if (p) ++p;
  }
  return p ? std::atoi(p) : -1;
}

// A machine whose processors all have work: a thread that looks again
// only takes a processor from the peer it waits for, and from the others.
// Read at most every 100 ms: the file costs three calls.
bool machineBusy() {
  static std::atomic<int64_t> next_look{0};
  static std::atomic<bool> busy{false};
  const int64_t now = monotonicNs();
  int64_t due = next_look.load(std::memory_order_relaxed);
  if (now >= due && next_look.compare_exchange_strong(due, now + 100'000'000)) {
    const int runnable = runnableTasks();
    busy.store(runnable > processors(), std::memory_order_relaxed);
  }
  return busy.load(std::memory_order_relaxed);
}

}  // namespace

std::atomic<PipeSpin> g_spin{PipeSpin::Auto};

void Pipe_SetSpin(PipeSpin spin) { g_spin = spin; }

bool Pipe_SpinPays() { return g_spin.load(std::memory_order_relaxed) == PipeSpin::Auto && processors() > 1 && !machineBusy(); }

int Pipe_Poll(pollfd* fds, nfds_t count, int timeout_ms) {
  if (timeout_ms == 0 || !Pipe_SpinPays()) return ::poll(fds, count, timeout_ms);
  const int64_t start = monotonicNs();
  const int64_t budget = spinBudget();
  int64_t waited = 0;
  do {
    int rc = ::poll(fds, count, 0);
    waited = monotonicNs() - start;
    if (rc != 0) {
      noteWait(waited);
      return rc;
    }
    // The peer may be waiting for this very processor: let it run.
    ::sched_yield();
  } while (waited < budget);
  // The spin counts against the caller's limit.
  const int left = timeout_ms < 0 ? -1 : std::max<int>(0, timeout_ms - static_cast<int>(waited / 1'000'000));
  int rc = ::poll(fds, count, left);
  noteWait(monotonicNs() - start);
  return rc;
}

int64_t Pipe_NowMs() { return Kernel_MonotonicMs(); }

int Pipe_Remaining(int64_t deadline) {
  if (deadline < 0) return -1;
  int64_t left = deadline - Pipe_NowMs();
  return left < 0 ? 0 : static_cast<int>(std::min<int64_t>(left, 1 << 30));
}

ssize_t Pipe_SysSend(int fd, const void* buffer, size_t count, int flags) {
  return ::send(fd, buffer, limited(count), flags | MSG_NOSIGNAL);
}

ssize_t Pipe_SysRecv(int fd, void* buffer, size_t count, int flags) {
  return ::recv(fd, buffer, limited(count), flags);
}

// Both loops try the call first and wait only when it would block: a block
// that is already there costs one call, not a poll and a call. A wait is a
// poll for just the event needed, never a blocking recv or send: a peer
// waiting for our answer inside a blocking recv is woken by every buffer of
// ours the other end takes in, while a poll for input sleeps through those.
// MSG_DONTWAIT makes the socket's own blocking mode irrelevant.
PipeIo Pipe_SendAll(int fd, const void* buffer, size_t count, size_t& done, int timeout_ms, int wake_fd) {
  done = 0;
  int64_t deadline = timeout_ms < 0 ? -1 : Pipe_NowMs() + timeout_ms;
  const char* p = static_cast<const char*>(buffer);
  while (done < count) {
    ssize_t n = Pipe_SysSend(fd, p + done, count - done, MSG_DONTWAIT);
    if (n >= 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return PipeIo::Error;
    int ready = waitFor(fd, POLLOUT, Pipe_Remaining(deadline), wake_fd);
    if (ready == 0) return PipeIo::Timeout;
    if (ready < 0) return PipeIo::Woken;
  }
  return PipeIo::Ok;
}

PipeIo Pipe_RecvAll(int fd, void* buffer, size_t count, size_t& done, int timeout_ms, int wake_fd, bool shut_wakes) {
  done = 0;
  int64_t deadline = timeout_ms < 0 ? -1 : Pipe_NowMs() + timeout_ms;
  char* p = static_cast<char*>(buffer);
  // A wait without limit, which every waking also ends by shutting the
  // socket down, sleeps in the receive itself when looking again does not
  // pay: one call where trying, polling and receiving took three, and calls
  // are dear on a virtual machine. A socket that does not block says so
  // (EAGAIN) and is then waited for by poll.
  const int flags = timeout_ms < 0 && shut_wakes && !Pipe_SpinPays() ? 0 : MSG_DONTWAIT;
  while (done < count) {
    ssize_t n = Pipe_SysRecv(fd, p + done, count - done, flags);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n == 0) return PipeIo::Eof;
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return PipeIo::Error;
    int ready = waitFor(fd, POLLIN, Pipe_Remaining(deadline), wake_fd);
    if (ready == 0) return PipeIo::Timeout;
    if (ready < 0) return PipeIo::Woken;
  }
  return PipeIo::Ok;
}

void Pipe_SetBlocking(int fd, bool blocking) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return;
  ::fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

void Pipe_Drain(int fd, int ms) {
  ::shutdown(fd, SHUT_WR);
  int64_t deadline = Pipe_NowMs() + ms;
  char scratch[4096];
  for (;;) {
    ssize_t n = ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
    if (n > 0) continue;
    if (n == 0) break;
    if (errno == EINTR) continue;
    if (errno != EAGAIN) break;
    pollfd p{fd, POLLIN, 0};
    int left = Pipe_Remaining(deadline);
    if (left == 0 || ::poll(&p, 1, left) <= 0) break;
  }
}

void Pipe_DrainClose(int fd, int ms) {
  if (fd < 0) return;
  Pipe_Drain(fd, ms);
  ::close(fd);
}

// ---- The object ----

PipeConnection::~PipeConnection() { ::close(fd); }

void PipeConnection::shutDown() {
  // A TCP close with unread bytes resets the connection and can lose what
  // the peer has not read yet: take in what still comes first.
  if (tcp) Pipe_Drain(fd, 100);
  ::shutdown(fd, SHUT_RDWR);
}

void PipeConnection::drop() {
  dropped = true;
  shutDown();
}

KernelPipe::KernelPipe() : wake_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

KernelPipe::~KernelPipe() {
  closePendingLocked();
  if (listen_fd >= 0) ::close(listen_fd);
  if (lock_fd >= 0) ::close(lock_fd);
  if (wake_fd >= 0) ::close(wake_fd);
}

void KernelPipe::dropConnectionLocked() {
  if (!conn) return;
  conn->drop();
  conn.reset();
}

void KernelPipe::closePendingLocked() {
  for (PipePending& p : pending) ::close(p.fd);
  pending.clear();
}

void KernelPipe::onLastHandleClosed() {
  closed = true;
  if (wake_fd >= 0) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_fd, &one, sizeof one);
  }
  // Wakes calls blocked on the connection; its descriptor closes once no
  // call uses it any more.
  {
    std::lock_guard<std::mutex> guard(lock);
    if (conn) conn->shutDown();
  }
  if (server) {
    // We still hold the name's lock, so the socket file is ours to remove;
    // releasing the lock then frees the name.
    if (!socket_path.empty()) ::unlink(socket_path.c_str());
    if (listen_fd >= 0) ::shutdown(listen_fd, SHUT_RDWR);
    {
      // Clients still saying hello read the end and find no server when
      // they try again. A ConnectNamedPipe woken above lets go at once.
      std::lock_guard<std::mutex> guard(accepting);
      closePendingLocked();
    }
    if (lock_fd >= 0) {
      ::close(lock_fd);
      lock_fd = -1;
    }
  }
}

namespace {

KernelPipe& asPipe(KernelObject& object) { return static_cast<KernelPipe&>(object); }

// The connection to work on, or null with the last error set.
std::shared_ptr<PipeConnection> connectionOf(KernelPipe& p) {
  if (p.closed) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(p.lock);
  if (!p.conn) SetLastError(p.server ? ERROR_PIPE_LISTENING : ERROR_BROKEN_PIPE);
  return p.conn;
}

}  // namespace

// The outcome of a whole-count read or write: after a failure the stream is
// out of step, so the connection fails every later call; the error says why
// it failed.
static BOOL finishIo(KernelPipe& p, PipeConnection& c, PipeIo r, DWORD peer_gone_error) {
  if (r == PipeIo::Ok) return TRUE;
  c.broken = true;
  if (r == PipeIo::Timeout) ::shutdown(c.fd, SHUT_RDWR);
  if (p.closed) SetLastError(ERROR_INVALID_HANDLE);
  else if (c.dropped) SetLastError(ERROR_PIPE_NOT_CONNECTED);
  else if (r == PipeIo::Timeout) SetLastError(ERROR_SEM_TIMEOUT);
  else SetLastError(peer_gone_error);
  return FALSE;
}

// A whole-count read or write on the pipe's connection within the pipe's
// time-out: `transfer` moves the bytes (fd, count done, time-out, wake fd);
// the count done is reported after a failure too.
template <typename Transfer>
static BOOL wholeTransfer(KernelObject& object, bool has_buffer, DWORD count, DWORD* counted, DWORD peer_gone_error,
                          Transfer transfer) {
  KernelPipe& p = asPipe(object);
  if (counted) *counted = 0;
  if (!has_buffer && count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto c = connectionOf(p);
  if (!c) return FALSE;
  const int timeout = p.timeout_ms.load();
  size_t done = 0;
  const PipeIo r = transfer(c->fd, done, timeout > 0 ? timeout : -1, p.wake_fd);
  if (counted) *counted = static_cast<DWORD>(done);
  return finishIo(p, *c, r, peer_gone_error);
}

BOOL Kernel_PipeRead(KernelObject& object, void* buffer, DWORD to_read, DWORD* read) {
  // Closing the last handle and disconnecting both shut the connection down
  // besides waking: a read may sleep in the receive.
  return wholeTransfer(object, buffer != nullptr, to_read, read, ERROR_BROKEN_PIPE,
                       [&](int fd, size_t& done, int timeout, int wake) {
                         return Pipe_RecvAll(fd, buffer, to_read, done, timeout, wake, true);
                       });
}

BOOL Kernel_PipeWrite(KernelObject& object, const void* buffer, DWORD to_write, DWORD* written) {
  return wholeTransfer(object, buffer != nullptr, to_write, written, ERROR_NO_DATA,
                       [&](int fd, size_t& done, int timeout, int wake) {
                         return Pipe_SendAll(fd, buffer, to_write, done, timeout, wake);
                       });
}

BOOL Kernel_PipeFlush(KernelObject& object) {
  // Written bytes are with the kernel already; nobody needs to wait until
  // the peer has read them.
  auto c = connectionOf(asPipe(object));
  if (!c) return FALSE;
  if (c->broken) {
    SetLastError(c->dropped ? ERROR_PIPE_NOT_CONNECTED : ERROR_NO_DATA);
    return FALSE;
  }
  return TRUE;
}

BOOL Kernel_PipeSetTimeout(HANDLE pipe, DWORD milliseconds) {
  auto p = Kernel_HandleGetAs<KernelPipe>(pipe, KernelObjectKind::Pipe);
  if (!p) return FALSE;
  p->timeout_ms = static_cast<int>(std::min<DWORD>(milliseconds, 1u << 30));
  return TRUE;
}

BOOL Kernel_PipeGetPeer(HANDLE pipe, KernelPipePeer* peer) {
  auto p = Kernel_HandleGetAs<KernelPipe>(pipe, KernelObjectKind::Pipe);
  if (!p) return FALSE;
  if (!peer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(p->lock);
  if (!p->conn) {
    SetLastError(p->server ? ERROR_PIPE_LISTENING : ERROR_BROKEN_PIPE);
    return FALSE;
  }
  *peer = p->conn->peer;
  return TRUE;
}
