// The client end of a named pipe: local sockets, and other hosts through
// their relay.
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/pipe_internal.h"
#include "platform/kernel/text.h"

namespace {

// Pause between connect attempts when the server's queue is full, the hello could not be sent, or
// the connection ended before an answer came.
constexpr int kBusyRetryMs = 10;
constexpr int kDefaultConnectTimeoutMs = 5000;

// Closes fd when it is open, stores code in error and returns -1, so each failure path can return
// the call in one statement.
int failFd(int fd, DWORD& error, DWORD code) {
  if (fd >= 0) ::close(fd);
  error = code;
  return -1;
}

// Sleeps 10 ms, or only what is left when the deadline is nearer: 4 ms left sleeps 4, 0 left
// sleeps 0. With no deadline (-1) it always sleeps 10 ms.
void pause(int64_t deadline) {
  int left = Pipe_Remaining(deadline);
  int ms = (left < 0 || left > kBusyRetryMs) ? kBusyRetryMs : left;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Waits for one answer byte: 1 got it, 0 end of stream, -1 timed out, -2
// aborted.
int waitAnswer(int fd, char& answer, int64_t deadline, int abort_fd) {
  // Each pass polls the socket and, when given, the abort descriptor. A poll error other than
  // EINTR counts as end of stream.
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {abort_fd, POLLIN | POLLRDHUP, 0}};
    int rc = Pipe_Poll(fds, abort_fd >= 0 ? 2 : 1, Pipe_Remaining(deadline));
    if (rc < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    if (rc == 0) return -1;
    // Abort is checked before the answer byte is read, so an abort wins even when the answer
    // arrived in the same poll.
    if (abort_fd >= 0 && fds[1].revents) return -2;
    ssize_t n = Pipe_SysRecv(fd, &answer, 1, MSG_DONTWAIT);
    if (n == 1) return 1;
    // EAGAIN after a ready poll only repeats the wait; the deadline is recomputed each time, so
    // retries do not extend it.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    return 0;
  }
}

// Splits at the last colon so that "[::1]:4000" gives host "::1" and port "4000". A missing or
// trailing colon, or an empty host, fails.
bool splitHostPort(const std::string& text, std::string& host, std::string& port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon + 1 >= text.size()) return false;
  host = text.substr(0, colon);
  port = text.substr(colon + 1);
  while (!host.empty() && host.front() == ' ') host.erase(0, 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return !host.empty();
}

}  // namespace

int Pipe_ConnectLocal(const PipeName& name, bool probe, const std::string& origin_address, int timeout_ms,
                      int abort_fd, DWORD& error) {
  // Deadline -1 means no limit; otherwise every retry below shares this one absolute deadline.
  int64_t deadline = timeout_ms < 0 ? -1 : Pipe_NowMs() + timeout_ms;
  PipeHello hello{};
  std::memcpy(hello.magic, "VKPH", 4);
  hello.version = 1;
  hello.probe = probe ? 1 : 0;
  hello.origin = origin_address.empty() ? 0 : 1;
  // The hello is zero-initialised and at most 47 bytes are copied, so the address stays
  // zero-ended; a longer address is cut.
  std::strncpy(hello.address, origin_address.c_str(), sizeof hello.address - 1);

  for (;;) {
    // Checked at the top of each attempt, so a server that stays busy ends in ERROR_SEM_TIMEOUT
    // rather than looping forever.
    if (deadline >= 0 && Pipe_Remaining(deadline) == 0) return failFd(-1, error, ERROR_SEM_TIMEOUT);
    PipeAddress address;
    if (!Pipe_Address(Pipe_SocketFile(name.folded_rest), address)) return failFd(-1, error, ERROR_FILE_NOT_FOUND);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return failFd(-1, error, Kernel_ErrnoToError(errno));
    int rc;
    do rc = ::connect(fd, reinterpret_cast<sockaddr*>(&address.addr), address.length);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      int err = errno;
      ::close(fd);
      // On a local socket EAGAIN means the listen queue is full. The abort descriptor is looked at
      // without waiting, then the attempt is retried after a pause.
      if (err == EAGAIN) {
        // The server's queue is full: as busy as a server with a client.
        if (abort_fd >= 0) {
          pollfd a{abort_fd, POLLIN | POLLRDHUP, 0};
          if (::poll(&a, 1, 0) > 0) return failFd(-1, error, ERROR_ACCESS_DENIED);
        }
        pause(deadline);
        continue;
      }
      // No socket file, or a file nobody listens on: no server lives, so the call fails at once
      // with no retry.
      if (err == ENOENT || err == ECONNREFUSED || err == ENOTDIR) return failFd(-1, error, ERROR_FILE_NOT_FOUND);
      return failFd(-1, error, Kernel_ErrnoToError(err));
    }
    size_t done = 0;
    // The hello is sent within the time left, or within 5000 ms when there is no deadline. A
    // failed send is retried like a busy server.
    if (Pipe_SendAll(fd, &hello, sizeof hello, done, Pipe_Remaining(deadline) < 0 ? 5000 : Pipe_Remaining(deadline)) !=
        PipeIo::Ok) {
      ::close(fd);
      pause(deadline);
      continue;
    }
    char answer = 0;
    int got = waitAnswer(fd, answer, deadline, abort_fd);
    if (got == -1) return failFd(fd, error, ERROR_SEM_TIMEOUT);
    if (got == -2) return failFd(fd, error, ERROR_ACCESS_DENIED);
    if (got == 1 && answer == kPipeRefused) return failFd(fd, error, ERROR_ACCESS_DENIED);
    // Both an accepted connection and a probe's answer succeed. The descriptor is switched back to
    // blocking before it is returned.
    if (got == 1 && (answer == kPipeAccept || answer == kPipeFree)) {
      Pipe_SetBlocking(fd, true);
      return fd;
    }
    // The connection ended while it waited (the server went, or dropped
    // it): start over; a server that is gone now fails the connect.
    ::close(fd);
    // On the next pass a vanished server shows as ENOENT or ECONNREFUSED, which ends the call with
    // ERROR_FILE_NOT_FOUND.
    pause(deadline);
  }
}

// The host, converted from CP932, is matched without case against the keys of [NETPIPE_HOSTS]. An
// unlisted host, or one whose text does not convert, gives ERROR_BAD_NETPATH. Only the first
// getaddrinfo result is tried.
int Pipe_ConnectRemote(const PipeName& name, bool probe, int timeout_ms, std::string& address, DWORD& error) {
  int64_t deadline = timeout_ms < 0 ? -1 : Pipe_NowMs() + timeout_ms;
  auto host_utf8 = Kernel_Cp932ToUtf8(name.host);
  std::string target;
  if (host_utf8) {
    for (auto& [key, value] : Kernel_ConfigSection("NETPIPE_HOSTS"))
      if (Kernel_EqualNoCase(key, *host_utf8)) {
        target = value;
        break;
      }
  }
  std::string host, port;
  if (target.empty() || !splitHostPort(target, host, port)) return failFd(-1, error, ERROR_BAD_NETPATH);

  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
    return failFd(-1, error, ERROR_BAD_NETPATH);
  int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    ::freeaddrinfo(found);
    return failFd(-1, error, Kernel_ErrnoToError(errno));
  }
  int connect_ms = kDefaultConnectTimeoutMs;
  if (auto v = Kernel_ConfigGet("NETPIPE", "CONNECT_TIMEOUT_MS"); v && !v->empty()) {
    char* end = nullptr;
    long ms = std::strtol(v->c_str(), &end, 10);
    // The setting counts only when the whole text is a decimal between 1 and 2^30-1; otherwise
    // 5000 ms stays.
    if (end && *end == 0 && ms > 0 && ms < (1 << 30)) connect_ms = static_cast<int>(ms);
  }
  int left = Pipe_Remaining(deadline);
  // The connect limit never outlasts the call's deadline: 5000 configured with 1200 ms left waits
  // at most 1200.
  if (left >= 0 && left < connect_ms) connect_ms = left;
  int rc = ::connect(fd, found->ai_addr, found->ai_addrlen);
  ::freeaddrinfo(found);
  // The non-blocking connect usually returns EINPROGRESS. Success is then known only from
  // writability followed by SO_ERROR being 0.
  if (rc != 0 && errno != EINPROGRESS) return failFd(fd, error, ERROR_BAD_NETPATH);
  if (rc != 0) {
    pollfd p{fd, POLLOUT, 0};
    int soerr = 0;
    socklen_t len = sizeof soerr;
    if (::poll(&p, 1, connect_ms) <= 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &len) != 0 || soerr != 0)
      return failFd(fd, error, ERROR_BAD_NETPATH);
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

  // For "\PIPE\x" (7 bytes) the request is "VKR1", the flag byte, 7, 0, then the 7 name bytes: the
  // length is sent low byte first.
  std::string request("VKR1");
  request.push_back(probe ? 1 : 0);
  request.push_back(static_cast<char>(name.local_form.size() & 0xFF));
  request.push_back(static_cast<char>(name.local_form.size() >> 8));
  request.append(name.local_form);
  size_t done = 0;
  if (Pipe_SendAll(fd, request.data(), request.size(), done, 5000) != PipeIo::Ok)
    return failFd(fd, error, ERROR_ACCESS_DENIED);
  char answer = 0;
  int got = waitAnswer(fd, answer, deadline, -1);
  if (got == -1) return failFd(fd, error, ERROR_SEM_TIMEOUT);
  if (got == 1 && answer == kRelayNoPipe) return failFd(fd, error, ERROR_FILE_NOT_FOUND);
  // End of stream, kRelayRefused or any unknown byte all map to ERROR_ACCESS_DENIED.
  if (got != 1 || answer != kRelayAccepted) return failFd(fd, error, ERROR_ACCESS_DENIED);
  Pipe_SetBlocking(fd, true);
  // Reports the host text taken from the configuration, not the address it resolved to.
  address = host;
  return fd;
}

namespace {

HANDLE openPipe(LPCSTR name, DWORD timeout_ms) {
  PipeName parsed;
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (!Pipe_ParseName(name, parsed)) return INVALID_HANDLE_VALUE;
  // INFINITE maps to no limit; any other value is capped at 2^30 ms so it fits in an int.
  int timeout = timeout_ms == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(timeout_ms, 1u << 30));
  DWORD error = 0;
  std::string remote_address;
  int fd = parsed.remote ? Pipe_ConnectRemote(parsed, false, timeout, remote_address, error)
                         : Pipe_ConnectLocal(parsed, false, std::string(), timeout, -1, error);
  if (fd < 0) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  auto conn = std::make_shared<PipeConnection>(fd, parsed.remote);
  if (parsed.remote) {
    conn->peer.remote = true;
    conn->peer.address = remote_address;
  } else {
    ucred cred{};
    socklen_t len = sizeof cred;
    // Local peers record the server process's uid and pid; if the query fails, the peer keeps its
    // defaults.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0) {
      conn->peer.uid = cred.uid;
      conn->peer.pid = cred.pid;
    }
  }
  auto pipe = std::make_shared<KernelPipe>();
  pipe->conn = std::move(conn);
  HANDLE h = Kernel_HandleAdd(std::move(pipe));
  if (h == 0) return INVALID_HANDLE_VALUE;
  SetLastError(ERROR_SUCCESS);
  return h;
}

}  // namespace

HANDLE Kernel_PipeOpen(LPCSTR name, DWORD timeout_ms) { return openPipe(name, timeout_ms); }

BOOL WaitNamedPipe(LPCSTR name, DWORD milliseconds) {
  PipeName parsed;
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!Pipe_ParseName(name, parsed)) return FALSE;
  // Both the wait-forever and use-default values mean no limit here.
  int timeout = (milliseconds == NMPWAIT_WAIT_FOREVER || milliseconds == NMPWAIT_USE_DEFAULT_WAIT)
                    ? -1
                    : static_cast<int>(std::min<DWORD>(milliseconds, 1u << 30));
  DWORD error = 0;
  std::string remote_address;
  // Connects as a probe, so the server answers without handing over a connection, and the
  // descriptor is closed again at once.
  int fd = parsed.remote ? Pipe_ConnectRemote(parsed, true, timeout, remote_address, error)
                         : Pipe_ConnectLocal(parsed, true, std::string(), timeout, -1, error);
  if (fd < 0) {
    SetLastError(error);
    return FALSE;
  }
  // A remote probe is drained for 100 ms before it closes, so that the TCP close does not reset
  // the relay's side.
  if (parsed.remote) Pipe_DrainClose(fd, 100);
  else ::close(fd);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
