// The socket transport between processes: one listener thread per process
// reads every connection (those other processes opened to us, and ours to
// them, which carry the answers), and hands records to the owning thread's
// queue.
#include "platform/user/msg_remote.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unordered_map>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"
#include "platform/user/user_internal.h"
#include "platform/user/win_table.h"

namespace user::msg {

// One socket to another process. Outgoing connections are the ones this process opened; they are
// kept in Transport::out by pid, and the answers to our sends come back on them. Incoming
// connections are the ones the listener accepted. writeMutex keeps each record whole on the wire
// and guards fd against a concurrent close. The listener thread alone touches in.
struct Connection {
  int fd = -1;
  // For an outgoing connection, the pid that connectTo was asked for, which may name a second
  // copy. For an incoming one, the peer's real pid from SO_PEERCRED.
  uint32_t pid = 0;
  bool outgoing = false;
  std::mutex writeMutex;
  std::mutex pendingMutex;
  // Sends still waiting for an answer, keyed by their seq. closeConnection completes whatever is
  // left here with 0.
  std::unordered_map<uint64_t, std::shared_ptr<Reply>> pending;
  // Set once a write fails or the connection is closed, and never cleared. connectTo then opens a
  // new connection instead of reusing this one.
  std::atomic<bool> dead{false};
  std::string in;  // the listener's unread bytes
};

namespace {

#pragma pack(push, 1)
// The packed header in front of every record, 48 bytes with no padding. length counts the 44
// header bytes after itself plus the block. A record with a 10-byte block therefore has length 54
// and takes 58 bytes in all.
struct Wire {
  uint32_t length;  // bytes after this field
  uint32_t kind;
  uint64_t seq;
  uint32_t hwnd;
  uint32_t message;
  uint64_t wp;
  uint64_t lp;  // an answer: the result
  // Which marshal kind the block that follows the header holds.
  uint32_t marshal;
  uint32_t reserved;
};
#pragma pack(pop)
// 44, the length of a record with an empty block. readConnection rejects any smaller length.
constexpr uint32_t kHeadRest = sizeof(Wire) - sizeof(uint32_t);
// Upper bound on length. marshal caps each block at half of it, so a block it produced always
// fits.
constexpr size_t kRecordMax = 64u << 20;
// Cap on the buffer the receiver allocates for WM_GETTEXT, whatever wParam the sender asked for.
constexpr size_t kGetTextMax = 16u << 20;

enum : uint32_t { kPost = 1, kSend = 2, kNotify = 3, kAnswer = 4 };
enum : uint32_t { kPlain = 0, kCopyData = 1, kText = 2, kGetText = 3, kLayerBlock = 4 };

// Process-wide transport state. mutex guards out, added, started, stopping and the next/listen
// socket fields while they are handed between threads. added holds connections that senders opened
// and the listener has not polled yet; the listener takes them when woken through wakeFd.
struct Transport {
  std::mutex mutex;
  std::unordered_map<uint32_t, std::shared_ptr<Connection>> out;  // by pid
  std::vector<std::shared_ptr<Connection>> added;  // for the listener
  bool started = false;
  bool stopping = false;
  int wakeFd = -1;
  int listenFd = -1;
  std::string socketPath;
  // Set by StartListener when the run directory changed. The listener swaps it in on its next wake
  // and removes the old socket.
  int nextFd = -1;        // a socket in a new run directory, for the listener to take
  std::string nextPath;
  std::thread thread;
  // Sequence numbers for sends, shared by every connection and starting at 1. Posts and notifies
  // use 0 and get no answer.
  std::atomic<uint64_t> seq{1};
};

Transport& T() {
  static auto* t = new Transport;  // threads may use it after static destruction
  return *t;
}

// Empty when there is no run directory or the ui folder cannot be made. Callers then treat the
// process as unreachable.
std::string uiDir() {
  std::string run = Kernel_RunDir();
  if (run.empty()) return {};
  std::string dir = run + "/ui";
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return dir;
}

// The socket address of a process; a path longer than sun_path goes through
// /proc/self/fd/<folder>.
struct Address {
  sockaddr_un addr{};
  socklen_t length = 0;
  int dirFd = -1;
  ~Address() {
    if (dirFd >= 0) ::close(dirFd);
  }
};

// The file is "<real pid>.sock", or "<real pid>.<copy>.sock" for a second copy: pid 1234 with copy
// 2 gives "1234.2.sock". If the full path does not fit sun_path, the folder is opened with O_PATH
// and reached through /proc/self/fd. dirFd stays open in the Address until it is destroyed, so the
// path stays valid while bind or connect uses it.
bool addressOf(uint32_t pid, Address& out, std::string* path) {
  std::string dir = uiDir();
  if (dir.empty()) return false;
  // A second copy of the window layer in a process listens on its own socket.
  const uint32_t copy = win::CopyOf(pid);
  std::string file = std::to_string(win::RealPid(pid)) + (copy ? "." + std::to_string(copy) : "") + ".sock";
  std::string target = dir + "/" + file;
  if (path) *path = target;
  if (target.size() >= sizeof out.addr.sun_path) {
    out.dirFd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (out.dirFd < 0) return false;
    target = "/proc/self/fd/" + std::to_string(out.dirFd) + "/" + file;
    if (target.size() >= sizeof out.addr.sun_path) return false;
  }
  out.addr.sun_family = AF_UNIX;
  std::memcpy(out.addr.sun_path, target.c_str(), target.size() + 1);
  // The length covers the family field, the path and its terminating NUL.
  out.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + target.size() + 1);
  return true;
}

// Adds 1 to the eventfd counter, which makes the listener's poll return on its first slot.
void wakeListener() {
  uint64_t one = 1;
  if (T().wakeFd >= 0) (void)!::write(T().wakeFd, &one, sizeof one);
}

// Sends the header and the block in one sendmsg under writeMutex, so records from several threads
// never interleave. A partial write advances the iovec. For example, with a 48-byte head and a
// 100-byte block, a return of 60 drops the first entry and leaves 88 bytes of the block starting
// 12 bytes in. MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
bool writeRecord(Connection& conn, const Wire& head, const char* block, size_t n) {
  if (conn.dead.load()) return false;
  std::lock_guard<std::mutex> lock(conn.writeMutex);
  // closeConnection sets fd to -1 under the same mutex, so a write never reaches a descriptor
  // after its close.
  if (conn.fd < 0) return false;
  iovec iov[2] = {{const_cast<Wire*>(&head), sizeof head}, {const_cast<char*>(block), n}};
  msghdr mh{};
  mh.msg_iov = iov;
  mh.msg_iovlen = n ? 2 : 1;
  size_t left = sizeof head + n;
  while (left > 0) {
    ssize_t w = ::sendmsg(conn.fd, &mh, MSG_NOSIGNAL);
    if (w < 0) {
      if (errno == EINTR) continue;
      // The peer is gone; the listener sees the hang-up and fails what waits.
      ::shutdown(conn.fd, SHUT_RDWR);
      conn.dead = true;
      return false;
    }
    left -= static_cast<size_t>(w);
    size_t skip = static_cast<size_t>(w);
    while (skip > 0 && mh.msg_iovlen > 0) {
      if (skip >= mh.msg_iov[0].iov_len) {
        skip -= mh.msg_iov[0].iov_len;
        ++mh.msg_iov;
        --mh.msg_iovlen;
      } else {
        mh.msg_iov[0].iov_base = static_cast<char*>(mh.msg_iov[0].iov_base) + skip;
        mh.msg_iov[0].iov_len -= skip;
        skip = 0;
      }
    }
  }
  return true;
}

// Wire{} zeroes reserved and any field not set here. length follows kHeadRest: a 0-byte block
// gives 44.
Wire makeHead(uint32_t kind, uint64_t seq, HWND hwnd, UINT message, uint64_t wp, uint64_t lp,
              uint32_t marshal, size_t blockLen) {
  Wire w{};
  w.length = static_cast<uint32_t>(kHeadRest + blockLen);
  w.kind = kind;
  w.seq = seq;
  w.hwnd = hwnd;
  w.message = message;
  w.wp = wp;
  w.lp = lp;
  w.marshal = marshal;
  return w;
}

// How a message's lParam crosses: the block it owns, copied. False for a
// block too large or malformed.
bool marshal(UINT message, WPARAM wp, LPARAM lp, uint32_t& kind, std::string& block) {
  kind = kPlain;
  if (message == WM_COPYDATA && lp) {
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    if (cds->cbData > kRecordMax / 2 || (cds->cbData && !cds->lpData)) return false;
    uint64_t data = cds->dwData;
    block.assign(reinterpret_cast<const char*>(&data), sizeof data);
    if (cds->cbData) block.append(static_cast<const char*>(cds->lpData), cds->cbData);
    kind = kCopyData;
  } else if ((message == WM_SETTEXT || message == WM_SETTINGCHANGE) && lp) {
    const char* text = reinterpret_cast<const char*>(lp);
    size_t n = ::strnlen(text, kRecordMax / 2);
    block.assign(text, n);
    kind = kText;
  } else if (message == WM_GETTEXT) {
    kind = kGetText;
  } else if (message >= kLayerMessageFirst && message <= kLayerMessageLast && wp != 0) {
    if (wp > kRecordMax / 2 || !lp) return false;
    block.assign(reinterpret_cast<const char*>(lp), wp);
    kind = kLayerBlock;
  }
  return true;
}

// Makes lParam (and wParam) of a received record point into its copy.
// False for a record that does not hold what its kind says.
bool unmarshal(uint32_t kind, std::string& block, COPYDATASTRUCT& copy, WPARAM& wp, LPARAM& lp) {
  switch (kind) {
    case kPlain:
      return true;
    case kCopyData: {
      if (block.size() < sizeof(uint64_t)) return false;
      uint64_t data;
      std::memcpy(&data, block.data(), sizeof data);
      copy.dwData = data;
      // The bytes after the 8-byte dwData. A 20-byte block gives cbData 12.
      copy.cbData = static_cast<DWORD>(block.size() - sizeof data);
      copy.lpData = copy.cbData ? block.data() + sizeof data : nullptr;
      lp = reinterpret_cast<LPARAM>(&copy);
      return true;
    }
    case kText:
      lp = reinterpret_cast<LPARAM>(block.c_str());
      return true;
    case kGetText: {
      size_t size = wp < kGetTextMax ? wp : kGetTextMax;
      block.assign(size, '\0');
      wp = size;
      lp = reinterpret_cast<LPARAM>(block.data());
      return true;
    }
    case kLayerBlock:
      wp = block.size();
      lp = reinterpret_cast<LPARAM>(block.data());
      return true;
  }
  return false;
}

// The steps run in this order. dead is set first, so new writes stop before the lock. The fd is
// closed under writeMutex, so no write is halfway through. pending is swapped out under its lock
// and completed outside it, so each waiting sender wakes with 0. An outgoing connection is erased
// from out only if that entry is still this connection, because connectTo may already have put a
// newer one there.
void closeConnection(const std::shared_ptr<Connection>& conn) {
  conn->dead = true;
  {
    std::lock_guard<std::mutex> lock(conn->writeMutex);
    if (conn->fd >= 0) ::close(conn->fd);
    conn->fd = -1;
  }
  std::unordered_map<uint64_t, std::shared_ptr<Reply>> pending;
  {
    std::lock_guard<std::mutex> lock(conn->pendingMutex);
    pending.swap(conn->pending);
  }
  for (auto& [seq, reply] : pending) Complete(*reply, 0);
  if (conn->outgoing) {
    auto& t = T();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.out.find(conn->pid);
    if (it != t.out.end() && it->second == conn) t.out.erase(it);
  }
}

// The listener's memory of the last thread it handed a record to.
struct RouteCache {
  DWORD tid = 0;
  std::shared_ptr<Queue> queue;
};

// Only live windows of this process are routed. The cached queue is reused when the owner thread
// is the same and the queue, checked under its mutex, is not dead. Otherwise the cache is
// refreshed, and left empty when QueueOf finds nothing.
std::shared_ptr<Queue> route(HWND hwnd, RouteCache& cache) {
  WindowOwner o = OwnerForPost(hwnd);
  if (!o.alive || !o.local) return nullptr;
  if (o.tid == cache.tid && cache.queue) {
    std::lock_guard<std::mutex> lock(cache.queue->mutex);
    if (!cache.queue->dead) return cache.queue;
  }
  cache = RouteCache{};
  auto q = QueueOf(o.tid);
  if (q) cache = RouteCache{o.tid, q};
  return q;
}

// An answer is matched by seq against the connection's pending map. An unknown seq, for example
// one the sender erased after timing out, is dropped. The answer's block, the text for WM_GETTEXT,
// goes to Complete.
void handleRecord(const std::shared_ptr<Connection>& conn, const Wire& head, std::string block,
                  RouteCache& cache) {
  if (head.kind == kAnswer) {
    std::shared_ptr<Reply> reply;
    {
      std::lock_guard<std::mutex> lock(conn->pendingMutex);
      auto it = conn->pending.find(head.seq);
      if (it == conn->pending.end()) return;
      reply = std::move(it->second);
      conn->pending.erase(it);
    }
    Complete(*reply, static_cast<LRESULT>(head.lp), &block);
    return;
  }
  WPARAM wp = static_cast<WPARAM>(head.wp);
  LPARAM lp = static_cast<LPARAM>(head.lp);
  // A post that cannot be decoded or routed is dropped silently, since nobody waits for it.
  if (head.kind == kPost) {
    // Only blocks that need no answer may travel with a post.
    if (head.marshal != kPlain && head.marshal != kText && head.marshal != kLayerBlock) return;
    // The copy goes to the queue with the message, so the lParam that unmarshal pointed into it
    // stays valid. A plain post carries none.
    auto copy = std::make_shared<std::string>(std::move(block));
    COPYDATASTRUCT unused{};
    if (!unmarshal(head.marshal, *copy, unused, wp, lp)) return;
    auto q = route(head.hwnd, cache);
    if (!q) return;
    MSG m{head.hwnd, head.message, wp, lp, MessageTime(), POINT{0, 0}};
    Enqueue(*q, m, head.marshal == kPlain ? nullptr : std::move(copy));
    return;
  }
  // Only a send keeps conn, so answering a notify writes nothing. Bad or unroutable items are
  // answered 0 at once, so the sender does not wait for its deadline.
  if (head.kind != kSend && head.kind != kNotify) return;
  auto item = std::make_shared<SentItem>();
  item->hwnd = head.hwnd;
  item->message = head.message;
  item->seq = head.seq;
  item->marshal = head.marshal;
  item->block = std::move(block);
  if (head.kind == kSend) item->conn = conn;
  if (!unmarshal(head.marshal, item->block, item->copy, wp, lp)) {
    Answer(*item, 0);
    return;
  }
  item->wp = wp;
  item->lp = lp;
  auto q = route(head.hwnd, cache);
  if (!q || !EnqueueSent(*q, item)) Answer(*item, 0);
}

// Reads what a connection has; false once it ended or broke.
bool readConnection(const std::shared_ptr<Connection>& conn, RouteCache& cache) {
  char buffer[65536];
  for (;;) {
    ssize_t r = ::recv(conn->fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (r > 0) {
      conn->in.append(buffer, static_cast<size_t>(r));
      if (static_cast<size_t>(r) < sizeof buffer) break;
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    return false;  // end or error
  }
  size_t at = 0;
  std::string& in = conn->in;
  bool ok = true;
  while (in.size() - at >= sizeof(uint32_t)) {
    uint32_t length;
    std::memcpy(&length, in.data() + at, sizeof length);
    // A length outside the bounds means the byte stream lost its framing, and the caller closes
    // the connection.
    if (length < kHeadRest || length > kRecordMax) {
      ok = false;  // out of step: nothing after this can be trusted
      break;
    }
    // Waits until the whole record, 4 bytes plus length, is buffered. Because length is at least
    // 44, the 48-byte header is then always present.
    if (in.size() - at < sizeof(uint32_t) + length) break;
    Wire head;
    std::memcpy(&head, in.data() + at, sizeof head);
    std::string block(in.data() + at + sizeof head, length - kHeadRest);
    at += sizeof(uint32_t) + length;
    handleRecord(conn, head, std::move(block), cache);
  }
  in.erase(0, at);
  return ok;
}

// listenFd is nonblocking, so accept4 fails with EAGAIN once the backlog is empty, and that ends
// the loop. Accepted sockets are blocking, which is why readConnection passes MSG_DONTWAIT.
void acceptAll(std::vector<std::shared_ptr<Connection>>& conns) {
  for (;;) {
    int fd = ::accept4(T().listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Only the user's own processes may talk to our windows.
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
      ::close(fd);
      continue;
    }
    auto conn = std::make_shared<Connection>();
    conn->fd = fd;
    conn->pid = static_cast<uint32_t>(cred.pid);
    conns.push_back(std::move(conn));
  }
}

// The poll set is rebuilt every round. Slot 0 is the wake eventfd, slot 1 the listening socket,
// and slot i from 2 on is conns[i-2]. Ended connections are removed only after the scan, so the
// indices stay valid while it runs. New sockets are accepted last and are polled from the next
// round.
void listenerMain() {
  auto& t = T();
  std::vector<std::shared_ptr<Connection>> conns;
  std::vector<pollfd> fds;
  RouteCache cache;
  for (;;) {
    fds.clear();
    fds.push_back({t.wakeFd, POLLIN, 0});
    fds.push_back({t.listenFd, POLLIN, 0});
    for (auto& c : conns) fds.push_back({c->fd, POLLIN, 0});
    int n = ::poll(fds.data(), fds.size(), -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) {
      uint64_t count;
      (void)!::read(t.wakeFd, &count, sizeof count);
      std::lock_guard<std::mutex> lock(t.mutex);
      if (t.stopping) break;
      for (auto& c : t.added) conns.push_back(std::move(c));
      t.added.clear();
      if (t.nextFd >= 0) {
        ::close(t.listenFd);
        ::unlink(t.socketPath.c_str());
        t.listenFd = t.nextFd;
        t.socketPath = t.nextPath;
        t.nextFd = -1;
        t.nextPath.clear();
        // The slots of this round still refer to the closed listening socket, so the loop polls
        // again before reading anything.
        continue;
      }
    }
    std::vector<std::shared_ptr<Connection>> ended;
    for (size_t i = 2; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      auto& conn = conns[i - 2];
      if (!readConnection(conn, cache)) ended.push_back(conn);
    }
    for (auto& conn : ended) {
      closeConnection(conn);
      std::erase(conns, conn);
    }
    if (fds[1].revents) acceptAll(conns);
  }
  // On stop, the listener closes every connection it held, both incoming ones and outgoing ones
  // handed over through added.
  for (auto& conn : conns) closeConnection(conn);
}

// Registered with atexit, and runs once. After the join the listener no longer touches the
// sockets, so they can be closed and unlinked here. out and added are copied under the lock and
// closed outside it, because closeConnection takes t.mutex itself. A connection closed twice finds
// fd at -1 the second time.
void stopListener() {
  auto& t = T();
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!t.started || t.stopping) return;
    t.stopping = true;
  }
  wakeListener();
  if (t.thread.joinable()) t.thread.join();
  ::close(t.listenFd);
  t.listenFd = -1;
  ::unlink(t.socketPath.c_str());
  if (t.nextFd >= 0) {
    ::close(t.nextFd);
    ::unlink(t.nextPath.c_str());
    t.nextFd = -1;
  }
  std::vector<std::shared_ptr<Connection>> out;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    for (auto& [pid, conn] : t.out) out.push_back(conn);
    for (auto& conn : t.added) out.push_back(conn);
    t.added.clear();
  }
  for (auto& conn : out) closeConnection(conn);
}

// A listening socket at path (a stale one left by a process that had our
// number before is removed), or -1.
int bindListener(const Address& address, const std::string& path) {
  ::unlink(path.c_str());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  // Owner only, before anyone can connect.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address.addr), address.length) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 64) != 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return -1;
  }
  return fd;
}

// Connects to process pid's listener, or returns the kept connection.
std::shared_ptr<Connection> connectTo(uint32_t pid) {
  auto& t = T();
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.out.find(pid);
    if (it != t.out.end() && !it->second->dead && !t.stopping) return it->second;
  }
  StartListener();  // the answers come back through it
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!t.started || t.stopping) return nullptr;
  }
  Address address;
  if (!addressOf(pid, address, nullptr)) return nullptr;
  // A process listens from before its first window is in the table: a
  // refusal means it has ended (or cannot take messages).
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address.addr), address.length) != 0) {
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) return nullptr;
  // The socket must be the process's own, and the user's.
  ucred cred{};
  socklen_t len = sizeof cred;
  // The peer must run as the same user and have the real pid of the target, so a socket left at
  // that path by another process is refused.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid() ||
      static_cast<uint32_t>(cred.pid) != win::RealPid(pid)) {
    ::close(fd);
    return nullptr;
  }
  auto conn = std::make_shared<Connection>();
  conn->fd = fd;
  conn->pid = pid;
  conn->outgoing = true;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.out.find(pid);
    if (it != t.out.end() && !it->second->dead) {
      ::close(fd);
      conn->fd = -1;
      return it->second;
    }
    t.out[pid] = conn;
    // The listener only polls connections it was given, so the new one is queued in added and the
    // listener is woken.
    t.added.push_back(conn);
  }
  wakeListener();
  return conn;
}

}  // namespace

// starting serializes the whole start. Without it, two threads could each bind the path, and
// bindListener's unlink would remove the other's socket. If the listener already serves this path,
// or is about to, nothing happens. A different path while started replaces any pending nextFd. The
// first start creates the nonblocking eventfd and the thread and registers stopListener.
void StartListener() {
  static std::mutex starting;  // one socket per path at a time
  std::lock_guard<std::mutex> guard(starting);
  auto& t = T();
  std::string path;
  Address address;
  if (!addressOf(user::CurrentPid(), address, &path)) return;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.stopping) return;
    if (t.started && (t.socketPath == path || t.nextPath == path)) return;
  }
  int fd = bindListener(address, path);
  if (fd < 0) return;
  std::lock_guard<std::mutex> lock(t.mutex);
  if (t.started) {
    // The run directory changed (tests): the listener moves to the new one.
    if (t.nextFd >= 0) {
      ::close(t.nextFd);
      ::unlink(t.nextPath.c_str());
    }
    t.nextFd = fd;
    t.nextPath = path;
    wakeListener();
    return;
  }
  t.wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (t.wakeFd < 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return;
  }
  t.listenFd = fd;
  t.socketPath = path;
  t.started = true;
  t.thread = std::thread(listenerMain);
  std::atexit(stopListener);
}

// WM_COPYDATA and WM_GETTEXT need an answer, so a post refuses them before marshalling. Text and
// layer blocks may be posted. Posts use seq 0.
bool RemotePost(uint32_t pid, HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  uint32_t kind;
  std::string block;
  if (message == WM_COPYDATA || message == WM_GETTEXT || !marshal(message, wp, lp, kind, block)) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return false;
  }
  auto conn = connectTo(pid);
  if (!conn) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  Wire head = makeHead(kPost, 0, hwnd, message, wp, static_cast<uint64_t>(lp), kind, block.size());
  if (!writeRecord(*conn, head, block.data(), block.size())) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  return true;
}

// A notify goes out with seq 0 and is not tracked. A send's pending entry is added, under the lock
// that closeConnection also takes, before the write: either an early answer finds it, or the dead
// connection is seen here. If the wait fails, the entry is erased so a late answer is dropped.
// Whether it succeeded is decided by reply->done, read under the waiter's mutex.
bool RemoteSend(uint32_t pid, HWND hwnd, UINT message, WPARAM wp, LPARAM lp, uint64_t deadline,
                bool serve, bool notify, LRESULT* result) {
  *result = 0;
  uint32_t kind;
  std::string block;
  if (!marshal(message, wp, lp, kind, block)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (notify && kind == kGetText) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return false;
  }
  auto conn = connectTo(pid);
  if (!conn) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (notify) {
    Wire head = makeHead(kNotify, 0, hwnd, message, wp, static_cast<uint64_t>(lp), kind, block.size());
    return writeRecord(*conn, head, block.data(), block.size());
  }
  auto me = WaiterQueue();
  auto reply = std::make_shared<Reply>();
  reply->waiter = me;
  uint64_t seq = T().seq.fetch_add(1);
  {
    std::lock_guard<std::mutex> lock(conn->pendingMutex);
    if (conn->dead) return false;
    conn->pending[seq] = reply;
  }
  Wire head = makeHead(kSend, seq, hwnd, message, wp, static_cast<uint64_t>(lp), kind, block.size());
  bool sent = writeRecord(*conn, head, block.data(), block.size());
  bool answered = sent && WaitReply(*me, *reply, deadline, serve, [conn] { return !conn->dead.load(); });
  if (!answered) {
    std::lock_guard<std::mutex> lock(conn->pendingMutex);
    conn->pending.erase(seq);
  }
  std::lock_guard<std::mutex> lock(me->mutex);
  if (!reply->done) {
    // The error is ERROR_TIMEOUT only when the record went out and the connection still stands.
    // Otherwise the other side is counted as gone.
    SetLastError(sent && !conn->dead ? DWORD{ERROR_TIMEOUT} : DWORD{ERROR_INVALID_WINDOW_HANDLE});
    return false;
  }
  if (kind == kGetText) {
    // The answer is bounded by the caller's buffer and never splits a
    // double-byte character, whatever the other side returned.
    if (wp == 0 || !lp) {
      *result = 0;
    } else {
      const std::string& text = reply->text;
      // One byte is kept for the NUL. With wParam 4 and the text "ab" followed by a lead byte
      // pair, n reaches 2 and the pair would end at 4, past the limit of 3. So "ab" is copied and
      // 2 is returned. A lead byte that is the last byte of the text is also left out.
      size_t limit = wp - 1, n = 0;
      while (n < text.size() && text[n]) {
        size_t step = Kernel_IsLeadByte(static_cast<unsigned char>(text[n])) ? 2 : 1;
        if (n + step > limit || n + step > text.size()) break;
        n += step;
      }
      char* out = reinterpret_cast<char*>(lp);
      std::memcpy(out, text.data(), n);
      out[n] = '\0';
      *result = static_cast<LRESULT>(n);
    }
  } else {
    *result = reply->result;
  }
  return true;
}

// Only items from a send hold conn. A WM_GETTEXT answer carries the buffer up to its first NUL,
// and any other answer carries the result in the lp field. A failed write is ignored. Resetting
// conn makes a second answer write nothing.
void RemoteAnswer(SentItem& item, LRESULT result) {
  if (!item.conn) return;
  const char* block = nullptr;
  size_t n = 0;
  if (item.marshal == kGetText) {
    block = item.block.data();
    n = ::strnlen(block, item.block.size());
  }
  Wire head = makeHead(kAnswer, item.seq, item.hwnd, item.message, 0, static_cast<uint64_t>(result),
                       kPlain, n);
  writeRecord(*item.conn, head, block, n);
  item.conn.reset();
}

}  // namespace user::msg
