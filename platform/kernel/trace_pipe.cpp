#include "platform/kernel/trace_pipe.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/kernel/config.h"
#include "platform/kernel/pipe_internal.h"

namespace {

// How long a text may wait for the monitor, to connect and to write.
constexpr int kTraceLimitMs = 200;
// A monitor socket that refused us or stalled is left alone this long unless
// it changes (a new monitor makes a new socket file).
constexpr int64_t kRefusedRetryMs = 5000;

// The coarse clock is read from the vDSO without entering the kernel, and
// its few milliseconds of grain are nothing against the check interval.
int64_t coarseNowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// What tells one monitor socket from the next one made under the same name.
struct SocketStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec changed{};
  bool operator==(const SocketStamp& o) const {
    return dev == o.dev && ino == o.ino && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

// Whole: the text went. Dropped: the monitor had no room for it; the
// stream is still in step. PeerGone: nothing went, the monitor has gone.
// Broken: the stream is out of step or the monitor stalled.
enum class Sent { Whole, Dropped, PeerGone, Broken };

class TraceLink {
 public:
  // The lock-free part every text takes first: false means nobody listens
  // and it is not time to look yet.
  bool mayListen() const {
    return connected_.load(std::memory_order_relaxed) ||
           coarseNowMs() >= next_check_ms_.load(std::memory_order_relaxed);
  }

  void checkSoon() { next_check_ms_.store(0, std::memory_order_relaxed); }

  bool listening() {
    std::lock_guard<std::mutex> hold(lock_);
    return connectLocked();
  }

  int send(const char* message, size_t size) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!connectLocked()) return -1;
    Sent sent = writeLocked(message, size);
    if (sent == Sent::PeerGone) {
      // The monitor we knew has gone (or dropped us): a new one may already
      // be there, and this text is worth one more look.
      dropLocked();
      next_check_ms_.store(0, std::memory_order_relaxed);
      if (connectLocked()) sent = writeLocked(message, size);
    }
    if (sent == Sent::Whole) return static_cast<int>(size - 1);
    if (sent == Sent::Broken) refuseLocked();
    return -1;
  }

 private:
  // Connected, or connects when a monitor's socket is there and the check
  // is due. Holds the lock.
  bool connectLocked() {
    if (fd_ >= 0) return true;
    const int64_t now = coarseNowMs();
    if (now < next_check_ms_.load(std::memory_order_relaxed)) return false;
    next_check_ms_.store(now + kKernelTraceCheckMs, std::memory_order_relaxed);

    if (socket_file_.empty()) socket_file_ = Kernel_PipeFileName(kKernelTracePipeName);
    const std::string run = Kernel_RunDir();
    if (run.empty() || socket_file_.empty()) return false;
    struct stat st {};
    if (::stat((run + "/" + socket_file_).c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
      refused_ = false;
      return false;
    }
    const SocketStamp stamp{st.st_dev, st.st_ino, st.st_ctim};
    if (refused_ && stamp == refused_stamp_ && now - refused_at_ms_ < kRefusedRetryMs) return false;

    PipeName name;
    if (!Pipe_ParseName(kKernelTracePipeName, name)) return false;
    DWORD error = 0;
    const int fd = Pipe_ConnectLocal(name, false, std::string(), kTraceLimitMs, -1, error);
    stamp_ = stamp;
    if (fd < 0) {
      refuseLocked();
      return false;
    }
    fd_ = fd;
    refused_ = false;
    connected_.store(true, std::memory_order_relaxed);
    return true;
  }

  // One send when the monitor keeps up. When it has no room, the text waits
  // for it until its time is up; after that, texts that find no room are
  // dropped at once until the monitor takes one again, so a monitor that
  // falls behind costs one wait, not one per text.
  Sent writeLocked(const char* message, size_t size) {
    size_t done = 0;
    int64_t deadline = -1;
    while (done < size) {
      const ssize_t n = Pipe_SysSend(fd_, message + done, size - done, MSG_DONTWAIT);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) return done == 0 ? Sent::PeerGone : Sent::Broken;
      if (done == 0 && behind_) return Sent::Dropped;
      if (deadline < 0) deadline = Pipe_NowMs() + kTraceLimitMs;
      pollfd p{fd_, POLLOUT, 0};
      const int left = Pipe_Remaining(deadline);
      if (left == 0 || ::poll(&p, 1, left) == 0) {
        if (done != 0) return Sent::Broken;
        behind_ = true;
        return Sent::Dropped;
      }
    }
    behind_ = false;
    return Sent::Whole;
  }

  // The monitor would not take a text: part of it may be on the stream, so
  // the connection goes, and this socket rests before we try it again.
  void refuseLocked() {
    dropLocked();
    refused_ = true;
    refused_stamp_ = stamp_;
    refused_at_ms_ = coarseNowMs();
  }

  void dropLocked() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    behind_ = false;
    connected_.store(false, std::memory_order_relaxed);
  }

  std::atomic<bool> connected_{false};
  std::atomic<int64_t> next_check_ms_{0};
  std::mutex lock_;
  int fd_ = -1;
  bool behind_ = false;  // the monitor let a text's time run out
  std::string socket_file_;
  SocketStamp stamp_;  // of the socket last connected to or tried
  bool refused_ = false;
  SocketStamp refused_stamp_;
  int64_t refused_at_ms_ = 0;
};

// Never destroyed: static destructors of other libraries may still trace.
TraceLink& link() {
  static TraceLink* const instance = new TraceLink;
  return *instance;
}

// Texts up to this size go out from the stack with their zero.
constexpr size_t kStackMessage = 1024;

}  // namespace

bool Kernel_TraceListening() {
  TraceLink& l = link();
  return l.mayListen() && l.listening();
}

int Kernel_TraceSend(const char* text, size_t length) {
  if (!text) return -1;
  TraceLink& l = link();
  if (!l.mayListen()) return -1;
  // Text and zero go out in one write, so the monitor reads them together
  // and threads' texts never mix.
  if (length < kStackMessage) {
    char message[kStackMessage];
    std::memcpy(message, text, length);
    message[length] = '\0';
    return l.send(message, length + 1);
  }
  std::string message(text, length);
  message.push_back('\0');
  return l.send(message.data(), message.size());
}

int Kernel_TraceSend(const char* text) { return text ? Kernel_TraceSend(text, std::strlen(text)) : -1; }

void Kernel_TraceServerStarted() { link().checkSoon(); }
