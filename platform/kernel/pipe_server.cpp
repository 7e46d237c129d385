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

#include "platform/kernel/errors.h"
#include "platform/kernel/pipe_internal.h"
#include "platform/kernel/trace_pipe.h"

namespace {

constexpr int kHelloTimeoutMs = 2000;
constexpr int kFailedAcceptPauseMs = 100;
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
  const uid_t me = ::getuid();
  for (;;) {
    if (pipe->closed) break;
    pollfd fds[2] = {{pipe->listen_fd, POLLIN, 0}, {pipe->wake_fd, POLLIN, 0}};
    int rc = Pipe_Poll(fds, 2, -1);
    if (rc < 0 && errno == EINTR) continue;
    if (pipe->closed || fds[1].revents) break;
    int fd = ::accept4(pipe->listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
      int err = errno;
      // A failing accept (descriptors used up, ...) must not make a caller
      // that retries at once spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(kFailedAcceptPauseMs));
      Kernel_SetLastErrno(err);
      return FALSE;
    }
    ucred cred{};
    socklen_t cred_len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &cred_len) != 0 || cred.uid != me) {
      ::close(fd);
      continue;
    }
    PipeHello hello{};
    size_t done = 0;
    if (Pipe_RecvAll(fd, &hello, sizeof hello, done, kHelloTimeoutMs, pipe->wake_fd) != PipeIo::Ok ||
        !validHello(hello)) {
      ::close(fd);
      continue;
    }
    // Only the relay knows that a connection came from another computer;
    // anyone else saying so would borrow the trust its address carries.
    if (hello.origin == 1 && (cred.pid <= 0 || cred.pid != Pipe_RelayPid())) {
      char answer = kPipeRefused;
      Pipe_SysSend(fd, &answer, 1, MSG_DONTWAIT);
      ::close(fd);
      continue;
    }
    if (hello.probe) {
      char answer = kPipeFree;
      Pipe_SysSend(fd, &answer, 1, MSG_DONTWAIT);
      ::close(fd);
      continue;
    }
    char accept = kPipeAccept;
    if (peerGone(fd) || Pipe_SysSend(fd, &accept, 1, MSG_DONTWAIT) != 1) {
      ::close(fd);
      continue;
    }
    std::lock_guard<std::mutex> guard(pipe->lock);
    if (pipe->closed) {
      ::close(fd);
      break;
    }
    auto conn = std::make_shared<PipeConnection>(fd, false);
    if (hello.origin == 1) {
      conn->peer.remote = true;
      hello.address[sizeof hello.address - 1] = 0;
      conn->peer.address = hello.address;
    } else {
      conn->peer.uid = cred.uid;
      conn->peer.pid = cred.pid;
    }
    pipe->conn = std::move(conn);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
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
