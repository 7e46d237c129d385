// vekpiped: lets other computers reach the exported pipes of this run
// directory over TCP.
//
// vek.conf [NETPIPE] (or the file of --config):
//   LISTEN   = <address>:<port>   without it nothing listens (exit 2)
//   ALLOW    = addresses or CIDR prefixes; peers outside are closed unread
//   EXPORT   = pipe names, a trailing "*" matches the rest
//   PER_HOST = connections one address may hold at once (a quarter of the
//              slots by default), so one host cannot take them all
//
// A request names a local pipe; the answer is one byte (accepted, no such
// pipe, refused), then bytes are copied both ways and half-closes passed on.
// A connection on which nothing moves for the idle time is closed: an idle
// peer would otherwise keep its slot, and the local server it holds, for
// ever.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/kernel/config.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/pipe_internal.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

const KernelProgram kVekpiped{
    "vekpiped",
    "usage: vekpiped [--config FILE]\n"
    "  Relays the exported pipes of this run folder to other computers over TCP.\n"
    "  Settings come from [NETPIPE] in $VEK_ROOT/vek.conf, or in FILE:\n"
    "    LISTEN   = ADDRESS:PORT     where to listen (required)\n"
    "    ALLOW    = 10.0.0.0/8, ...  addresses and prefixes that may connect\n"
    "    EXPORT   = \\PIPE\\VEK\\APM*   pipes they may reach (default: the job and list pipes)\n"
    "    PER_HOST = 16               connections one address may hold at once\n"};

constexpr int kMaxConnections = 64;
// How long a connection may stay silent: while the request is awaited, and
// later while nothing moves either way.
constexpr int kIdleMs = 5000;

struct Settings {
  std::string allow;
  std::string exports;  // CP932, as the names on the wire
  int per_host = kMaxConnections / 4;
  int idle_ms = kIdleMs;
};

// Connections held now, in all and per remote address.
class Slots {
 public:
  explicit Slots(int per_host) : per_host_(per_host) {}
  bool take(const std::string& address) {
    std::lock_guard<std::mutex> guard(lock_);
    int& mine = per_address_[address];
    if (total_ >= kMaxConnections || mine >= per_host_) {
      if (mine == 0) per_address_.erase(address);
      return false;
    }
    ++mine;
    ++total_;
    return true;
  }
  void give(const std::string& address) {
    std::lock_guard<std::mutex> guard(lock_);
    --total_;
    if (--per_address_[address] <= 0) per_address_.erase(address);
  }

 private:
  std::mutex lock_;
  const int per_host_;
  int total_ = 0;
  std::map<std::string, int> per_address_;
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

// The two ends of a relayed conversation and when a byte last moved.
struct Link {
  int remote, local;
  int idle_ms;
  std::atomic<int64_t> last_moved{Pipe_NowMs()};
  void endBoth() {
    ::shutdown(remote, SHUT_RDWR);
    ::shutdown(local, SHUT_RDWR);
  }
};

// Copies one direction until its end, then passes the half-close on. When
// nothing has moved either way for the idle time both ends are shut, which
// also frees the other direction's thread.
void copy(int from, int to, Link& link) {
  char buffer[65536];
  for (;;) {
    int left = static_cast<int>(link.last_moved.load() + link.idle_ms - Pipe_NowMs());
    if (left <= 0) {
      link.endBoth();
      break;
    }
    pollfd p{from, POLLIN, 0};
    int rc = ::poll(&p, 1, left);
    if (rc < 0 && errno != EINTR) break;
    if (rc <= 0) continue;
    ssize_t n = Pipe_SysRecv(from, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    link.last_moved = Pipe_NowMs();
    size_t done = 0;
    if (Pipe_SendAll(to, buffer, static_cast<size_t>(n), done, -1) != PipeIo::Ok) break;
    link.last_moved = Pipe_NowMs();
  }
  ::shutdown(to, SHUT_WR);
}

void answer(int fd, char code) { Pipe_SysSend(fd, &code, 1, 0); }

void serve(int remote, const std::string& address, const Settings& settings) {
  if (!Kernel_RelayAllowed(settings.allow, address)) {
    ::close(remote);
    return;
  }
  int one = 1;
  ::setsockopt(remote, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  unsigned char header[7];
  size_t done = 0;
  std::string name;
  bool ok = Pipe_RecvAll(remote, header, sizeof header, done, settings.idle_ms) == PipeIo::Ok &&
            std::memcmp(header, "VKR1", 4) == 0;
  size_t length = ok ? (header[5] | (header[6] << 8)) : 0;
  if (ok && (length == 0 || length > kPipeNameMax)) ok = false;
  if (ok) {
    name.resize(length);
    ok = Pipe_RecvAll(remote, name.data(), length, done, settings.idle_ms) == PipeIo::Ok;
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
  Link link{remote, local, settings.idle_ms};
  std::thread back([&] { copy(local, remote, link); });
  copy(remote, local, link);
  back.join();
  ::close(local);
  Pipe_DrainClose(remote, 100);
}

// Words for the socket errors a listen meets, which have no file error code.
std::string socketErrorText(int err) {
  if (err == EADDRINUSE) return "the address is in use by another program";
  if (err == EADDRNOTAVAIL) return "the address is not one of this computer's";
  return Kernel_ErrorText(Kernel_ErrnoToError(err));
}

// "HOST:PORT" (HOST may be empty or "[v6]") into a bound, listening socket.
// Returns the descriptor, or -1 with the message in *why and *setting_wrong telling
// whether the setting itself is wrong (exit 2) or the system refused (1).
int listenOn(const std::string& where, std::string* why, bool* setting_wrong) {
  *setting_wrong = true;
  size_t colon = where.rfind(':');
  if (colon == std::string::npos) {
    *why = "no port in [NETPIPE] LISTEN '" + where + "' (write ADDRESS:PORT)";
    return -1;
  }
  std::string host = where.substr(0, colon), port = where.substr(colon + 1);
  while (!host.empty() && host.front() == ' ') host.erase(0, 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  char* end = nullptr;
  long number = std::strtol(port.c_str(), &end, 10);
  if (port.empty() || *end != 0 || port.find_first_not_of("0123456789") != std::string::npos || number < 1 ||
      number > 65535) {
    *why = "bad port '" + port + "' in [NETPIPE] LISTEN";
    return -1;
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
    *why = "bad address '" + host + "' in [NETPIPE] LISTEN (write a numeric address)";
    return -1;
  }
  *setting_wrong = false;
  int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (fd < 0 || ::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, kMaxConnections) != 0) {
    *why = "cannot listen on " + where + ": " + socketErrorText(errno);
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  ::freeaddrinfo(found);
  return fd;
}

// A setting that cannot work: the message alone (the usage would not help),
// and the exit code of a wrong argument.
int badSetting(const std::string& message) {
  Kernel_PrintError(kVekpiped.name, message);
  return kExitUsage;
}

// A whole positive number no larger than limit, or 0.
int positiveNumber(const std::string& text, int limit) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  int value = std::atoi(text.c_str());
  return value >= 1 && value <= limit ? value : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekpiped);
  std::string where_config = "$VEK_ROOT/vek.conf";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--config") != 0) return Kernel_BadArgument(kVekpiped, argv[i]);
    if (i + 1 >= argc) return Kernel_UsageError(kVekpiped, "--config needs a file");
    const char* file = argv[++i];
    auto native = Kernel_MapPath(file, PathMust::Exist);
    if (!native) return Kernel_PrintPathError(kVekpiped.name, "read", file, GetLastError());
    Kernel_ConfigUseFile(*native);
    where_config = Kernel_MessageText(file);
  }

  auto listen_at = Kernel_ConfigGet("NETPIPE", "LISTEN");
  if (!listen_at || listen_at->empty())
    return badSetting("no [NETPIPE] LISTEN in " + where_config + "; nothing to serve");
  Settings settings;
  settings.allow = Kernel_ConfigGet("NETPIPE", "ALLOW").value_or("");
  if (settings.allow.empty())
    Kernel_PrintError(kVekpiped.name,
                      "warning: [NETPIPE] LISTEN without ALLOW: every connection will be refused");
  std::string exports = Kernel_ConfigGet("NETPIPE", "EXPORT").value_or("");
  if (exports.empty()) {
    settings.exports = kRelayDefaultExport;
  } else if (auto cp932 = Kernel_Utf8ToCp932(exports)) {
    settings.exports = *cp932;
  } else {
    return badSetting("[NETPIPE] EXPORT '" + exports + "' has a name with no Shift_JIS form");
  }
  if (auto per_host = Kernel_ConfigGet("NETPIPE", "PER_HOST"); per_host && !per_host->empty()) {
    settings.per_host = positiveNumber(*per_host, kMaxConnections);
    if (settings.per_host == 0)
      return badSetting("bad number '" + *per_host + "' in [NETPIPE] PER_HOST (1 to " +
                        std::to_string(kMaxConnections) + ")");
  }
  // Test seam: a short idle time, so tests need not wait for the real one.
  if (const char* idle = std::getenv("VEK_RELAY_IDLE_MS")) {
    if (int ms = positiveNumber(idle, kIdleMs)) settings.idle_ms = ms;
  }

  std::string rundir = Kernel_RunDir();
  if (rundir.empty())
    return Kernel_PrintError(kVekpiped.name,
                             "no usable run folder: it cannot be made, or it belongs to another user");
  // One relay per run directory, and the pipe servers know its pid.
  int registration = Pipe_RelayRegister(rundir);
  if (registration < 0) {
    if (errno == EWOULDBLOCK) return Kernel_PrintError(kVekpiped.name, "a relay already serves " + rundir);
    return Kernel_PrintError(kVekpiped.name, "cannot register in the run folder " + rundir + ": " +
                                                 Kernel_ErrorText(Kernel_ErrnoToError(errno)));
  }
  std::string why;
  bool setting_wrong = false;
  int listener = listenOn(*listen_at, &why, &setting_wrong);
  if (listener < 0) return setting_wrong ? badSetting(why) : Kernel_PrintError(kVekpiped.name, why);
  ::signal(SIGPIPE, SIG_IGN);
  static Slots slots(settings.per_host);
  for (;;) {
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    std::string address = peerAddress(peer);
    if (!slots.take(address)) {
      ::close(fd);
      continue;
    }
    std::thread([fd, address, &settings] {
      serve(fd, address, settings);
      slots.give(address);
    }).detach();
  }
}
