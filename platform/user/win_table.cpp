// The shared window table (see win_table.h).
#include "platform/user/win_table.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"

namespace win {
namespace {

constexpr uint32_t kMagic = 0x564B5754;  // "TWKV"
constexpr uint32_t kVersion = 3;  // 2: Slot::xwindow, 3: the index by parent
constexpr uint32_t kSlotCount = 4096;
constexpr size_t kSlotBytes = 512;
constexpr size_t kHeaderBytes = 4096;
static_assert(sizeof(Slot) <= kSlotBytes);

struct Header {
  uint32_t magic;
  uint32_t version;
  uint32_t slotCount;
  uint32_t slotBytes;
  pthread_mutex_t mutex;
  int64_t zTop;
  int64_t zBottom;
  uint32_t foreground;
  int32_t cursorX;
  int32_t cursorY;
  uint32_t nextHint;
  uint16_t topFirst;     // list of the top-level windows
  uint16_t orphanFirst;  // list of windows whose parent names no live slot
};
static_assert(sizeof(Header) <= kHeaderBytes);

struct Table {
  std::mutex openMu;
  std::string path;
  std::string envKey;  // VEK_RUNDIR and XDG_RUNTIME_DIR when path was chosen
  std::atomic<uint8_t*> base{nullptr};
  size_t bytes = 0;
  int limit = 0;
};

Table& T() {
  static Table* t = new Table;  // outlives statics: windows may die in exit handlers
  return *t;
}

Header* Hdr() { return reinterpret_cast<Header*>(T().base.load()); }
Slot* SlotAt(uint32_t index) {
  return reinterpret_cast<Slot*>(T().base.load() + kHeaderBytes + static_cast<size_t>(index) * kSlotBytes);
}

bool ReadStartTime(uint32_t pid, uint64_t* start, bool* zombie) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%u/stat", pid);
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[1024];
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return false;
  buf[n] = 0;
  char* p = std::strrchr(buf, ')');
  if (!p || p[1] != ' ') return false;
  p += 2;
  *zombie = (*p == 'Z' || *p == 'X');
  // Field 3 is the state; the start time is field 22.
  for (int field = 3; field < 22; ++field) {
    p = std::strchr(p, ' ');
    if (!p) return false;
    ++p;
  }
  *start = std::strtoull(p, nullptr, 10);
  return true;
}

bool OpenAt(const std::string& path) {
  Table& t = T();
  std::string dir = path.substr(0, path.rfind('/'));
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat ds;
  if (::stat(dir.c_str(), &ds) != 0 || !S_ISDIR(ds.st_mode) || ds.st_uid != ::geteuid()) return false;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  struct stat fs;
  if (::fstat(fd, &fs) != 0 || fs.st_uid != ::geteuid() || !S_ISREG(fs.st_mode)) {
    ::close(fd);
    return false;
  }
  ::fchmod(fd, 0600);
  ::flock(fd, LOCK_EX);
  size_t bytes = kHeaderBytes + static_cast<size_t>(kSlotCount) * kSlotBytes;
  if (static_cast<size_t>(fs.st_size) < bytes && ::ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return false;
  }
  void* m = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (m == MAP_FAILED) {
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return false;
  }
  Header* h = static_cast<Header*>(m);
  if (h->magic != kMagic || h->version != kVersion || h->slotCount != kSlotCount ||
      h->slotBytes != kSlotBytes) {
    std::memset(m, 0, bytes);
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_setpshared(&a, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&h->mutex, &a);
    pthread_mutexattr_destroy(&a);
    h->version = kVersion;
    h->slotCount = kSlotCount;
    h->slotBytes = kSlotBytes;
    h->nextHint = 1;
    __atomic_store_n(&h->magic, kMagic, __ATOMIC_RELEASE);
  }
  ::flock(fd, LOCK_UN);
  ::close(fd);
  // An earlier table stays mapped: another thread may still hold its lock.
  t.base = static_cast<uint8_t*>(m);
  t.bytes = bytes;
  t.path = path;
  return true;
}

int64_t SiblingKey(const Slot* s) { return s->zseq; }

bool Topmost(const Slot* s) { return (s->exStyle & WS_EX_TOPMOST) != 0; }

// z-order: topmost windows first, then higher sequence first.
bool Above(const Slot* a, const Slot* b) {
  if (Topmost(a) != Topmost(b)) return Topmost(a);
  return SiblingKey(a) > SiblingKey(b);
}

thread_local std::map<uint32_t, bool>* t_aliveCache = nullptr;

bool SlotAlive(Slot* s) {
  if (s->pid == MyPid()) return s->startTime == MyStartTime();
  if (t_aliveCache) {
    auto it = t_aliveCache->find(s->pid);
    if (it != t_aliveCache->end()) return it->second;
  }
  bool alive = ProcessAlive(s->pid, s->startTime);
  if (t_aliveCache) (*t_aliveCache)[s->pid] = alive;
  return alive;
}

// The index by parent (see Slot::under). Every change of a slot's state or
// parent goes through these, under the lock.
constexpr uint16_t kUnderNone = 0, kUnderTop = 0xFFFF, kUnderOrphans = 0xFFFE;

uint16_t IndexOf(const Slot* s) {
  return static_cast<uint16_t>((reinterpret_cast<const uint8_t*>(s) - T().base.load() - kHeaderBytes) / kSlotBytes);
}

uint16_t* HeadOf(uint16_t under) {
  if (under == kUnderTop) return &Hdr()->topFirst;
  if (under == kUnderOrphans) return &Hdr()->orphanFirst;
  return &SlotAt(under)->kidFirst;
}

// The slot a handle names, whether or not its process still runs.
Slot* SlotNamed(uint32_t hwnd) {
  uint32_t index = hwnd & 0xFFFF, counter = hwnd >> 16;
  if (index == 0 || index >= kSlotCount || counter == 0 || counter == 0xFFFF) return nullptr;
  Slot* s = SlotAt(index);
  return s->state == 1 && s->counter == counter ? s : nullptr;
}

// The list a window with this parent belongs in. A parent whose process
// died stays a list of its own until it is reclaimed.
uint16_t ListFor(uint32_t parent) {
  if (parent == 0) return kUnderTop;
  Slot* p = SlotNamed(parent);
  return p ? IndexOf(p) : kUnderOrphans;
}

void Unlink(Slot* s) {
  if (s->under == kUnderNone) return;
  if (s->sibPrev) SlotAt(s->sibPrev)->sibNext = s->sibNext;
  else *HeadOf(s->under) = s->sibNext;
  if (s->sibNext) SlotAt(s->sibNext)->sibPrev = s->sibPrev;
  s->under = kUnderNone;
  s->sibNext = s->sibPrev = 0;
}

void LinkUnder(Slot* s, uint16_t under) {
  uint16_t* head = HeadOf(under);
  const uint16_t me = IndexOf(s);
  s->under = under;
  s->sibPrev = 0;
  s->sibNext = *head;
  if (*head) SlotAt(*head)->sibPrev = me;
  *head = me;
}

// The windows of a slot that goes: their parent field keeps naming it, so
// they are found only by that stale handle, as orphans.
void OrphanChildren(Slot* s) {
  const uint16_t me = IndexOf(s);
  for (uint32_t guard = 0; s->kidFirst && guard < kSlotCount; ++guard) {
    Slot* k = SlotAt(s->kidFirst);
    if (k->under != me) break;  // only a holder that died breaks a list, and the lock rebuilds it
    Unlink(k);
    LinkUnder(k, kUnderOrphans);
  }
  s->kidFirst = 0;
}

// After a process died holding the lock the lists may be half changed;
// the parent fields are whole, so the index is made again from them.
void RebuildIndex() {
  Header* h = Hdr();
  h->topFirst = h->orphanFirst = 0;
  for (uint32_t i = 1; i < kSlotCount; ++i) {
    Slot* s = SlotAt(i);
    s->under = kUnderNone;
    s->kidFirst = s->sibNext = s->sibPrev = 0;
  }
  for (uint32_t i = 1; i < kSlotCount; ++i)
    if (SlotAt(i)->state == 1) LinkUnder(SlotAt(i), ListFor(SlotAt(i)->parent));
}

// Locks the table's mutex; a holder that died leaves the mutex consistent
// again and the index rebuilt.
int LockHeader(Header* h) {
  int rc = pthread_mutex_lock(&h->mutex);
  if (rc == EOWNERDEAD) {
    pthread_mutex_consistent(&h->mutex);
    RebuildIndex();
    rc = 0;
  }
  return rc;
}

void Reclaim(Slot* s) {
  Unlink(s);
  OrphanChildren(s);
  s->state = 0;
  s->flags = 0;
  s->text[0] = 0;
  s->cls[0] = 0;
}

// Scans every slot, reclaiming those of dead processes; calls fn for live ones.
template <class F>
void ForLive(F fn) {
  std::map<uint32_t, bool> cache;
  t_aliveCache = &cache;
  for (uint32_t i = 1; i < kSlotCount; ++i) {
    Slot* s = SlotAt(i);
    if (s->state != 1) continue;
    if (!SlotAlive(s)) {
      Reclaim(s);
      continue;
    }
    fn(s);
  }
  t_aliveCache = nullptr;
}

}  // namespace

namespace {

// getpid() is a system call on every use; the pid is asked for every
// message, so it is kept, and a forked child learns its own.
std::atomic<uint32_t> g_pid{0};
std::atomic<uint32_t> g_startPid{0};
std::atomic<uint64_t> g_start{0};

// Windows of this process kept in the local records.
std::atomic<int> g_ownWindows{0};

void LearnPid() {
  g_pid.store(0, std::memory_order_relaxed);  // claimed again on next use
  g_ownWindows.store(0, std::memory_order_relaxed);  // a forked child owns none
}

// This copy's number in the process: the first byte of the process's range
// in the run directory's copy file that this copy can lock. The locks belong
// to open files, not to the process, so a second copy of the window layer
// finds the first's byte taken; they end with the process.
uint32_t ClaimCopy(uint32_t pid) {
  static int fd = -1;
  if (fd >= 0) ::close(fd);  // a forked child's inherited lock is the parent's
  fd = -1;
  const std::string run = Kernel_RunDir();
  if (run.empty()) return 0;
  const std::string dir = run + "/ui";
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return 0;
  fd = ::open((dir + "/copies.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  constexpr uint32_t kCopies = 1u << (32 - kPidBits);
  for (uint32_t copy = 0; copy < kCopies; ++copy) {
    struct flock range{};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(pid) * kCopies + copy;
    range.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return copy;
  }
  return 0;
}

}  // namespace

uint32_t MyPid() {
  uint32_t pid = g_pid.load(std::memory_order_relaxed);
  if (pid) return pid;
  static std::once_flag once;
  std::call_once(once, [] { ::pthread_atfork(nullptr, nullptr, LearnPid); });
  static std::mutex claiming;
  std::lock_guard<std::mutex> lock(claiming);
  pid = g_pid.load(std::memory_order_relaxed);
  if (pid) return pid;
  const uint32_t real = static_cast<uint32_t>(::getpid());
  pid = real | (ClaimCopy(real) << kPidBits);
  g_pid.store(pid, std::memory_order_relaxed);
  return pid;
}

uint64_t MyStartTime() {
  uint32_t now = MyPid();
  if (g_startPid.load(std::memory_order_acquire) == now) return g_start.load(std::memory_order_relaxed);
  // First call, or a forked child.
  bool zombie = false;
  uint64_t st = 0;
  ReadStartTime(RealPid(now), &st, &zombie);
  g_start.store(st, std::memory_order_relaxed);
  g_startPid.store(now, std::memory_order_release);
  return st;
}

bool ProcessAlive(uint32_t pid, uint64_t startTime) {
  if (pid == 0) return false;
  uint64_t st = 0;
  bool zombie = false;
  if (!ReadStartTime(RealPid(pid), &st, &zombie)) return false;
  return !zombie && st == startTime;
}

std::string TablePath() {
  std::string run = Kernel_RunDir();
  if (run.empty()) return std::string();
  return run + "/ui/windows.tbl";
}

bool TableReady() {
  Table& t = T();
  // Every lock of the table asks: once open, a table stays mapped.
  if (t.base.load(std::memory_order_acquire)) return true;
  std::lock_guard<std::mutex> g(t.openMu);
  if (t.base) return true;
  std::string path = TablePath();
  return !path.empty() && OpenAt(path);
}

void TableFollowRunDir() {
  Table& t = T();
  // The run directory comes from the environment; while that stays as it
  // was when the table was opened, nothing is asked of the file system.
  const char* run = std::getenv("VEK_RUNDIR");
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  std::string key(run ? run : "");
  key.push_back('\n');
  key.append(xdg ? xdg : "");
  std::lock_guard<std::mutex> g(t.openMu);
  if (t.base && key == t.envKey) return;
  if (t.base && g_ownWindows.load(std::memory_order_relaxed) > 0) return;
  std::string path = TablePath();
  if (path.empty()) return;
  if (path == t.path) {
    t.envKey = key;
    return;
  }
  if (t.base) {
    // Only when no window of this process lives in the old table (one may
    // be on its way in: its slot is taken before its record is kept).
    Header* h = Hdr();
    LockHeader(h);
    bool mine = false;
    uint32_t me = MyPid();
    for (uint32_t i = 1; i < kSlotCount && !mine; ++i)
      mine = SlotAt(i)->state == 1 && SlotAt(i)->pid == me;
    pthread_mutex_unlock(&h->mutex);
    if (mine) return;
  }
  if (OpenAt(path)) t.envKey = key;
}

void NoteOwnWindow(int delta) { g_ownWindows.fetch_add(delta, std::memory_order_relaxed); }

TableLock::TableLock() {
  if (!TableReady()) return;
  Header* h = Hdr();
  locked_ = h;
  // A process that died holding the lock leaves the slots consistent enough
  // (each field is written whole); reclaiming happens on the way.
  ok_ = LockHeader(h) == 0;
}

TableLock::~TableLock() {
  if (ok_) pthread_mutex_unlock(&static_cast<Header*>(locked_)->mutex);
}

Slot* FindSlot(HWND hwnd) {
  if (!T().base) return nullptr;
  Slot* s = SlotNamed(hwnd);
  if (!s) return nullptr;
  if (!SlotAlive(s)) {
    Reclaim(s);
    return nullptr;
  }
  return s;
}

HWND HandleOf(const Slot* s) {
  return static_cast<HWND>(IndexOf(s) | (static_cast<uint32_t>(s->counter) << 16));
}

HWND AllocSlot(DWORD tid) {
  if (!T().base) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  Header* h = Hdr();
  if (T().limit > 0) {
    int live = 0;
    ForLive([&](Slot*) { ++live; });
    if (live >= T().limit) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
  }
  auto findFree = [&]() -> Slot* {
    uint32_t start = h->nextHint;
    if (start == 0 || start >= kSlotCount) start = 1;
    for (uint32_t k = 0; k < kSlotCount - 1; ++k) {
      uint32_t i = 1 + (start - 1 + k) % (kSlotCount - 1);
      if (SlotAt(i)->state == 0) {
        h->nextHint = i + 1;
        return SlotAt(i);
      }
    }
    return nullptr;
  };
  Slot* freeSlot = findFree();
  if (!freeSlot) {
    // Slots of dead processes are reclaimed when met; a full table meets
    // them all.
    ForLive([](Slot*) {});
    freeSlot = findFree();
  }
  if (!freeSlot) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  uint16_t counter = static_cast<uint16_t>(freeSlot->counter + 1);
  if (counter == 0 || counter == 0xFFFF) counter = 1;
  Unlink(freeSlot);  // a free slot is in no list; this keeps it so
  OrphanChildren(freeSlot);
  std::memset(freeSlot, 0, sizeof(Slot));
  freeSlot->counter = counter;
  freeSlot->state = 1;
  freeSlot->pid = MyPid();
  freeSlot->startTime = MyStartTime();
  freeSlot->tid = tid;
  freeSlot->zseq = ++h->zTop;
  LinkUnder(freeSlot, kUnderTop);
  return HandleOf(freeSlot);
}

void FreeSlot(HWND hwnd) {
  Slot* s = FindSlot(hwnd);
  if (!s) return;
  if (GetForegroundSlot() == hwnd) Hdr()->foreground = 0;
  Reclaim(s);
}

void SetSlotParent(Slot* s, HWND parent) {
  const uint16_t under = ListFor(parent);
  if (s->parent == parent && s->under == under) return;
  Unlink(s);
  s->parent = parent;
  LinkUnder(s, under);
}

std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<Slot*> kids;
  if (!T().base) return {};
  // The parent's own list; a handle that names no live window (or whose
  // process is gone, reclaimed here) has its windows among the orphans.
  uint16_t under = kUnderTop;
  if (parent) {
    Slot* p = FindSlot(parent);
    under = p ? IndexOf(p) : kUnderOrphans;
  }
  std::map<uint32_t, bool> cache;
  t_aliveCache = &cache;
  uint16_t i = *HeadOf(under);
  for (uint32_t guard = 0; i && guard < kSlotCount; ++guard) {
    Slot* s = SlotAt(i);
    i = s->sibNext;
    if (s->state != 1) continue;
    if (!SlotAlive(s)) {
      Reclaim(s);
      continue;
    }
    if (s->parent == parent && !(s->flags & kSlotMessageOnly)) kids.push_back(s);
  }
  t_aliveCache = nullptr;
  std::sort(kids.begin(), kids.end(), Above);
  std::vector<HWND> out;
  out.reserve(kids.size());
  for (Slot* s : kids) out.push_back(HandleOf(s));
  return out;
}

std::vector<HWND> LocalSlots() {
  std::vector<HWND> out;
  if (!T().base) return out;
  uint32_t me = MyPid();
  ForLive([&](Slot* s) {
    if (s->pid == me) out.push_back(HandleOf(s));
  });
  return out;
}

namespace {

// Whether a top-level window is owned by `owner`, directly or through its
// owner's owner (the chain is bounded: a cycle would be a corrupt table).
bool OwnedBy(const Slot* s, uint32_t owner) {
  uint32_t o = s->owner;
  for (int depth = 0; o != 0 && depth < 32; ++depth) {
    if (o == owner) return true;
    const Slot* next = FindSlot(static_cast<HWND>(o));
    o = next ? next->owner : 0;
  }
  return false;
}

}  // namespace

void ZToTop(Slot* s) {
  s->zseq = ++Hdr()->zTop;
  if (s->parent != 0) return;
  // A window's owned windows stay above it: raising the owner raises them
  // after it, in the order they had among themselves (bottom first).
  const uint32_t self = static_cast<uint32_t>(HandleOf(s));
  std::vector<HWND> tops = ChildrenOf(0);
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Slot* o = FindSlot(*it);
    if (o && o != s && OwnedBy(o, self)) o->zseq = ++Hdr()->zTop;
  }
}
void ZToBottom(Slot* s) { s->zseq = --Hdr()->zBottom; }

void ZAfter(Slot* s, HWND after) {
  Slot* a = FindSlot(after);
  if (!a || a == s || a->parent != s->parent) return;
  // Renumber the siblings so that s sits right below `after`.
  std::vector<HWND> order = ChildrenOf(s->parent);
  HWND self = HandleOf(s);
  order.erase(std::remove(order.begin(), order.end(), self), order.end());
  auto it = std::find(order.begin(), order.end(), after);
  if (it == order.end()) return;
  order.insert(it + 1, self);
  int64_t seq = Hdr()->zTop + static_cast<int64_t>(order.size());
  Hdr()->zTop = seq + 1;
  for (HWND w : order) FindSlot(w)->zseq = seq--;
}

HWND GetForegroundSlot() {
  if (!T().base) return 0;
  HWND f = Hdr()->foreground;
  if (f && !FindSlot(f)) {
    Hdr()->foreground = 0;
    return 0;
  }
  return f;
}

void SetForegroundSlot(HWND hwnd) {
  if (T().base) Hdr()->foreground = hwnd;
}

POINT GetCursorSlot() {
  if (!T().base) return POINT{0, 0};
  return POINT{Hdr()->cursorX, Hdr()->cursorY};
}

void SetCursorSlot(POINT pt) {
  if (!T().base) return;
  Hdr()->cursorX = pt.x;
  Hdr()->cursorY = pt.y;
}

void SetTableLimitForTests(int n) { T().limit = n; }

std::string OpenTablePath() {
  std::lock_guard<std::mutex> g(T().openMu);
  return T().path;
}

}  // namespace win
