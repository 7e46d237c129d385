// vekpiped: lets other computers reach the exported pipes of this run
// directory over TCP.
//
// vek.conf [NETPIPE]:
//   LISTEN = <address>:<port>   without it nothing listens (exit 2)
//   ALLOW  = addresses or CIDR prefixes; peers outside are closed unread
//   EXPORT = pipe names, a trailing "*" matches the rest
//
// A request names a local pipe; the answer is one byte (accepted, no such
// pipe, refused), then bytes are copied both ways and half-closes passed on.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/kernel/config.h"
#include "platform/kernel/pipe_internal.h"
#include "platform/kernel/text.h"

namespace {

constexpr int kMaxConnections = 64;
constexpr int kRequestTimeoutMs = 5000;

std::atomic<int> g_active{0};

struct Settings {
  std::string allow;
  std::string exports;  // CP932, as the names on the wire
};

std::string peerAddress(const sockaddr_storage& peer) {
  char text[INET6_ADDRSTRLEN] = {};
  if (peer.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, text, sizeof text);
  } else if (peer.ss_family == AF_INET6) {
    const auto& a6 = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&a6)) inet_ntop(AF_INET, &a6.s6_addr[12], text, sizeof text);
    else inet_ntop(AF_INET6, &a6, text, sizeof text);
  }
  return text;
}

// Copies one direction until its end, then passes the half-close on.
void copy(int from, int to) {
  char buffer[65536];
  for (;;) {
    ssize_t n = Pipe_SysRecv(from, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size_t done = 0;
    if (Pipe_SendAll(to, buffer, static_cast<size_t>(n), done, -1) != PipeIo::Ok) break;
  }
  ::shutdown(to, SHUT_WR);
}

void answer(int fd, char code) { Pipe_SysSend(fd, &code, 1, 0); }

void serve(int remote, std::string address, const Settings& settings) {
  if (!Kernel_RelayAllowed(settings.allow, address)) {
    ::close(remote);
    return;
  }
  int one = 1;
  ::setsockopt(remote, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  unsigned char header[7];
  size_t done = 0;
  std::string name;
  bool ok = Pipe_RecvAll(remote, header, sizeof header, done, kRequestTimeoutMs) == PipeIo::Ok &&
            std::memcmp(header, "VKR1", 4) == 0;
  size_t length = ok ? (header[5] | (header[6] << 8)) : 0;
  if (ok && (length == 0 || length > kPipeNameMax)) ok = false;
  if (ok) {
    name.resize(length);
    ok = Pipe_RecvAll(remote, name.data(), length, done, kRequestTimeoutMs) == PipeIo::Ok;
  }
  if (!ok) {
    ::close(remote);
    return;
  }
  const bool probe = header[4] & 1;
  PipeName parsed;
  if (!Pipe_ParseName(name, parsed) || parsed.remote || name.compare(0, 1, "\\") != 0 || name.size() < 2 ||
      name[1] == '\\' || !Kernel_RelayExported(settings.exports, name)) {
    answer(remote, kRelayRefused);
    Pipe_DrainClose(remote, 100);
    return;
  }
  DWORD error = 0;
  // Waits while the pipe is busy, as long as the remote end stays.
  int local = Pipe_ConnectLocal(parsed, probe, address, -1, remote, error);
  if (local < 0) {
    if (error == ERROR_FILE_NOT_FOUND) answer(remote, kRelayNoPipe);
    else if (error != ERROR_ACCESS_DENIED) answer(remote, kRelayRefused);
    Pipe_DrainClose(remote, 100);
    return;
  }
  answer(remote, kRelayAccepted);
  if (probe) {
    ::close(local);
    Pipe_DrainClose(remote, 100);
    return;
  }
  std::thread back([&] { copy(local, remote); });
  copy(remote, local);
  back.join();
  ::close(local);
  Pipe_DrainClose(remote, 100);
}

int listenOn(const std::string& where) {
  size_t colon = where.rfind(':');
  if (colon == std::string::npos) return -1;
  std::string host = where.substr(0, colon), port = where.substr(colon + 1);
  while (!host.empty() && host.front() == ' ') host.erase(0, 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found) != 0 || !found) return -1;
  int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (fd < 0 || ::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, kMaxConnections) != 0) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  ::freeaddrinfo(found);
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  auto listen_at = Kernel_ConfigGet("NETPIPE", "LISTEN");
  if (!listen_at || listen_at->empty()) {
    std::fprintf(stderr, "vekpiped: no [NETPIPE] LISTEN in vek.conf; nothing to serve\n");
    return 2;
  }
  Settings settings;
  settings.allow = Kernel_ConfigGet("NETPIPE", "ALLOW").value_or("");
  std::string exports = Kernel_ConfigGet("NETPIPE", "EXPORT").value_or("");
  if (exports.empty()) settings.exports = kRelayDefaultExport;
  else settings.exports = Kernel_Utf8ToCp932(exports).value_or("");

  std::string rundir = Kernel_RunDir();
  if (rundir.empty()) {
    std::fprintf(stderr, "vekpiped: no usable run directory\n");
    return 1;
  }
  // One relay per run directory.
  std::string lock_path = rundir + "/vekpiped.lock";
  int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0 || ::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    std::fprintf(stderr, "vekpiped: a relay already serves %s\n", rundir.c_str());
    return 1;
  }
  int listener = listenOn(*listen_at);
  if (listener < 0) {
    std::fprintf(stderr, "vekpiped: cannot listen on %s: %s\n", listen_at->c_str(), std::strerror(errno));
    return 1;
  }
  ::signal(SIGPIPE, SIG_IGN);
  for (;;) {
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    if (g_active.load() >= kMaxConnections) {
      ::close(fd);
      continue;
    }
    ++g_active;
    std::thread([fd, address = peerAddress(peer), &settings] {
      serve(fd, address, settings);
      --g_active;
    }).detach();
  }
}
