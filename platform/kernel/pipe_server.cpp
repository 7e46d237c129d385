// The server end of a named pipe: one instance per name, held by a lock.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/pipe_internal.h"
#include "platform/kernel/trace_pipe.h"

namespace {

// How long a connection may take to say its hello; waited for beside the
// others, never in their way.
constexpr int kHelloTimeoutMs = 2000;
// Connections waiting for their hello at most (descriptors and memory of a
// server that many connect to and say nothing).
constexpr size_t kMaxPending = 64;
constexpr int kFailedAcceptPauseMs = 100;  // also after a failed wait
constexpr int kBacklog = 16;

HANDLE failWith(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

std::shared_ptr<KernelPipe> serverOf(HANDLE h) {
  auto p = Kernel_HandleGetAs<KernelPipe>(h, KernelObjectKind::Pipe);
  if (p && !p->server) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return nullptr;
  }
  return p;
}

bool validHello(const PipeHello& hello) {
  return std::memcmp(hello.magic, "VKPH", 4) == 0 && hello.version == 1 && hello.origin <= 1;
}

// A client that hung up while it waited in the queue is no client.
bool peerGone(int fd) {
  pollfd p{fd, POLLRDHUP, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

void answer(int fd, char what) { Pipe_SysSend(fd, &what, 1, MSG_DONTWAIT); }

enum class HelloStep {
  Waiting,  // not whole yet
  Client,   // a client to take
  Done,     // answered (a probe, a refusal), invalid, or gone: to be closed
};

// Reads what has come of a pending connection's hello, without waiting,
// and answers it once whole unless it is a client to take.
HelloStep readHello(PipePending& p) {
  auto* bytes = reinterpret_cast<char*>(&p.hello);
  while (p.got < sizeof p.hello) {
    ssize_t n = Pipe_SysRecv(p.fd, bytes + p.got, sizeof p.hello - p.got, MSG_DONTWAIT);
    if (n > 0) {
      p.got += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return HelloStep::Waiting;
    return HelloStep::Done;
  }
  if (!validHello(p.hello)) return HelloStep::Done;
  // Only the relay knows that a connection came from another computer;
  // anyone else saying so would borrow the trust its address carries.
  if (p.hello.origin == 1 && (p.cred.pid <= 0 || p.cred.pid != Pipe_RelayPid())) {
    answer(p.fd, kPipeRefused);
    return HelloStep::Done;
  }
  if (p.hello.probe) {
    answer(p.fd, kPipeFree);
    return HelloStep::Done;
  }
  return HelloStep::Client;
}

// Makes a client whose hello came in whole the server's connection; false
// when the client has gone meanwhile or the server closed (to be closed).
bool handOver(KernelPipe& pipe, PipePending& p) {
  char accept = kPipeAccept;
  if (peerGone(p.fd) || Pipe_SysSend(p.fd, &accept, 1, MSG_DONTWAIT) != 1) return false;
  std::lock_guard<std::mutex> guard(pipe.lock);
  if (pipe.closed) return false;
  // The conversation blocks, as the suite's pipes do.
  Pipe_SetBlocking(p.fd, true);
  auto conn = std::make_shared<PipeConnection>(p.fd, false);
  if (p.hello.origin == 1) {
    conn->peer.remote = true;
    p.hello.address[sizeof p.hello.address - 1] = 0;
    conn->peer.address = p.hello.address;
  } else {
    conn->peer.uid = p.cred.uid;
    conn->peer.pid = p.cred.pid;
  }
  pipe.conn = std::move(conn);
  return true;
}

}  // namespace

HANDLE CreateNamedPipe(LPCSTR name, DWORD open_mode, DWORD pipe_mode, DWORD max_instances,
                       DWORD /*out_buffer_size*/, DWORD /*in_buffer_size*/, DWORD /*default_timeout*/,
                       void* /*security*/) {
  if (!name) return failWith(ERROR_INVALID_PARAMETER);
  PipeName parsed;
  if (!Pipe_ParseName(name, parsed)) return INVALID_HANDLE_VALUE;
  if (parsed.remote) return failWith(ERROR_INVALID_NAME);
  // Byte mode, blocking, one instance: what the suite's servers use.
  if ((open_mode & PIPE_ACCESS_DUPLEX) == 0 || (open_mode & FILE_FLAG_OVERLAPPED) || pipe_mode != 0 ||
      max_instances != 1)
    return failWith(ERROR_INVALID_PARAMETER);

  PipeAddress address;
  if (!Pipe_Address(Pipe_SocketFile(parsed.folded_rest), address)) return INVALID_HANDLE_VALUE;
  auto pipe = std::make_shared<KernelPipe>();
  pipe->server = true;
  if (pipe->wake_fd < 0) return failWith(ERROR_NOT_ENOUGH_MEMORY);

  std::string lock_path = address.path + ".lock";
  pipe->lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (pipe->lock_fd < 0) return Kernel_SetLastErrno(errno), INVALID_HANDLE_VALUE;
  // A live server holds the lock: that is what keeps a server unique.
  if (::flock(pipe->lock_fd, LOCK_EX | LOCK_NB) != 0) {
    return failWith(errno == EWOULDBLOCK ? ERROR_PIPE_BUSY : Kernel_ErrnoToError(errno));
  }

  // A socket left by a server that died is stale: ours now.
  if (::unlink(address.path.c_str()) != 0 && errno != ENOENT) return Kernel_SetLastErrno(errno), INVALID_HANDLE_VALUE;
  pipe->listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (pipe->listen_fd < 0) return Kernel_SetLastErrno(errno), INVALID_HANDLE_VALUE;
  if (::bind(pipe->listen_fd, reinterpret_cast<sockaddr*>(&address.addr), address.length) != 0)
    return Kernel_SetLastErrno(errno), INVALID_HANDLE_VALUE;
  pipe->socket_path = address.path;
  // Owner only, before anyone can connect.
  if (::chmod(address.path.c_str(), 0600) != 0 || ::listen(pipe->listen_fd, kBacklog) != 0) {
    int err = errno;
    ::unlink(address.path.c_str());
    return Kernel_SetLastErrno(err), INVALID_HANDLE_VALUE;
  }
  auto keep = pipe;
  HANDLE h = Kernel_HandleAdd(std::move(pipe));
  if (h == 0) {
    ::unlink(keep->socket_path.c_str());
    return INVALID_HANDLE_VALUE;
  }
  // This may be the debug monitor: our own trace finds it at its next line.
  Kernel_TraceServerStarted();
  SetLastError(ERROR_SUCCESS);
  return h;
}

BOOL ConnectNamedPipe(HANDLE handle, void* /*overlapped*/) {
  auto pipe = serverOf(handle);
  if (!pipe) return FALSE;
  {
    // A client never disconnected is dropped: otherwise a server that
    // forgot DisconnectNamedPipe could never take anyone again.
    std::lock_guard<std::mutex> guard(pipe->lock);
    pipe->dropConnectionLocked();
  }
  std::lock_guard<std::mutex> accepting(pipe->accepting);
  std::vector<PipePending>& pending = pipe->pending;
  std::vector<pollfd> fds;
  for (;;) {
    if (pipe->closed) break;
    fds.assign({{pipe->wake_fd, POLLIN, 0}, {pipe->listen_fd, POLLIN, 0}});
    int64_t nearest = -1;
    for (const PipePending& p : pending) {
      fds.push_back({p.fd, POLLIN, 0});
      if (nearest < 0 || p.deadline < nearest) nearest = p.deadline;
    }
    int rc = Pipe_Poll(fds.data(), fds.size(), Pipe_Remaining(nearest));
    if (rc < 0) {
      if (errno == EINTR) continue;
      // A wait that fails (memory, the descriptor limit) fails again at
      // once: the caller hears of it, after a pause so that one retrying at
      // once does not spin. Connections waiting for their hello stay.
      const int err = errno;
      std::this_thread::sleep_for(std::chrono::milliseconds(kFailedAcceptPauseMs));
      Kernel_SetLastErrno(err);
      return FALSE;
    }
    if (pipe->closed || fds[0].revents) break;

    // Hellos come in, in the order their connections were taken.
    size_t kept = 0;
    bool taken = false;
    for (size_t i = 0; i < pending.size(); ++i) {
      PipePending& p = pending[i];
      HelloStep step = taken || !fds[i + 2].revents ? HelloStep::Waiting : readHello(p);
      if (step == HelloStep::Client && handOver(*pipe, p)) {
        taken = true;
        continue;
      }
      if (step == HelloStep::Waiting && (taken || p.deadline > Pipe_NowMs())) {
        pending[kept++] = p;
        continue;
      }
      // Answered, gone, or silent past its deadline.
      ::close(p.fd);
    }
    pending.resize(kept);
    if (taken) {
      SetLastError(ERROR_SUCCESS);
      return TRUE;
    }
    if (pipe->closed) break;
    if (!fds[1].revents) continue;

    // New connections: a client sends its hello as it connects, so it is
    // mostly there already and the client is taken at once.
    for (size_t n = 0; n < kMaxPending; ++n) {
      int fd = ::accept4(pipe->listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EAGAIN) break;
        int err = errno;
        // A failing accept (descriptors used up, ...) must not make a caller
        // that retries at once spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(kFailedAcceptPauseMs));
        Kernel_SetLastErrno(err);
        return FALSE;
      }
      PipePending p;
      p.fd = fd;
      p.deadline = Pipe_NowMs() + kHelloTimeoutMs;
      socklen_t cred_len = sizeof p.cred;
      if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &p.cred, &cred_len) != 0 || p.cred.uid != ::getuid()) {
        ::close(fd);
        continue;
      }
      HelloStep step = readHello(p);
      if (step == HelloStep::Client && handOver(*pipe, p)) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
      }
      if (step != HelloStep::Waiting) {
        ::close(fd);
        continue;
      }
      // Bounded: past the bound the connection that has waited longest
      // goes (a client that means it has long sent its hello).
      if (pending.size() >= kMaxPending) {
        ::close(pending.front().fd);
        pending.erase(pending.begin());
      }
      pending.push_back(p);
    }
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

BOOL DisconnectNamedPipe(HANDLE handle) {
  auto pipe = serverOf(handle);
  if (!pipe) return FALSE;
  std::lock_guard<std::mutex> guard(pipe->lock);
  pipe->dropConnectionLocked();
  return TRUE;
}
