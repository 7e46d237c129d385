// Mutexes. Between processes a mutex is an exclusive flock on its lock file
// "obj/mtx.<name>"; inside a process one record per mutex says which thread
// owns it. The lock file holds the owner marker (pid, thread id), cleared on
// the last release: whoever takes the flock and finds the marker still set
// knows that the owner ended without releasing, and gets WAIT_ABANDONED.
// The marker is mapped into memory: taking and giving back a mutex store
// into the file's page, which every process sees at once, so the only calls
// of the file system are the flock and its release (writes through the file
// dirtied its inode twice per use).
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/named_namespace.h"
#include "platform/kernel/named_objects.h"

namespace {

constexpr int kPollMs = 10;  // finite and cross-process waits look again this often

struct Marker {
  uint32_t pid;
  uint32_t tid;
};

struct MutexRecord {
  ~MutexRecord() {
    if (marker) ::munmap(marker, sizeof *marker);
    if (fd >= 0) ::close(fd);
  }
  std::mutex lock;
  std::condition_variable changed;
  int fd = -1;              // lock file; -1 for a mutex of this process alone
  Marker* marker = nullptr; // the lock file's marker mapped; null: read and written through fd
  DWORD owner = 0;          // thread id, 0 when no thread of this process owns it
  unsigned count = 0;       // recursion
  bool abandoned = false;   // a mutex of this process alone, left by an ended thread
};

std::mutex& recordsLock() {
  static auto* m = new std::mutex;
  return *m;
}
std::map<std::string, std::weak_ptr<MutexRecord>>& records() {
  static auto* r = new std::map<std::string, std::weak_ptr<MutexRecord>>;
  return *r;
}

// The marker of the lock file, with record.lock held and the flock taken.
bool readMarker(const MutexRecord& r, Marker* out) {
  if (r.marker) {
    out->pid = std::atomic_ref<uint32_t>(r.marker->pid).load();
    out->tid = std::atomic_ref<uint32_t>(r.marker->tid).load();
    return true;
  }
  return ::pread(r.fd, out, sizeof *out, 0) == static_cast<ssize_t>(sizeof *out);
}

bool writeMarker(const MutexRecord& r, const Marker& marker) {
  if (r.marker) {
    std::atomic_ref<uint32_t>(r.marker->pid).store(marker.pid);
    std::atomic_ref<uint32_t>(r.marker->tid).store(marker.tid);
    return true;
  }
  return ::pwrite(r.fd, &marker, sizeof marker, 0) == static_cast<ssize_t>(sizeof marker);
}

// Maps the marker once the lock file holds it (its creator writes it before
// anyone can attach); a file too short, or no mapping, keeps the file calls.
void mapMarker(MutexRecord& r) {
  std::lock_guard<std::mutex> guard(r.lock);
  if (r.marker || r.fd < 0) return;
  struct stat st {};
  if (::fstat(r.fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(Marker))) return;
  void* view = ::mmap(nullptr, sizeof(Marker), PROT_READ | PROT_WRITE, MAP_SHARED, r.fd, 0);
  if (view != MAP_FAILED) r.marker = static_cast<Marker*>(view);
}

void abandon(MutexRecord& record, DWORD tid) {
  {
    std::lock_guard<std::mutex> guard(record.lock);
    if (record.owner != tid) return;
    record.owner = 0;
    record.count = 0;
    // The marker stays set: the next owner, here or elsewhere, sees it.
    if (record.fd >= 0) ::flock(record.fd, LOCK_UN);
    else record.abandoned = true;
  }
  record.changed.notify_all();
}

// The mutexes a thread owns, left abandoned when it ends owning them.
struct OwnedMutexes {
  std::vector<std::shared_ptr<MutexRecord>> list;
  DWORD tid = 0;
  ~OwnedMutexes() {
    for (auto& record : list) abandon(*record, tid);
  }
};
thread_local OwnedMutexes t_owned;

class MutexObject : public KernelObject {
 public:
  MutexObject(int ref, std::shared_ptr<MutexRecord> record) : ref_(ref), record(std::move(record)) {}
  ~MutexObject() override {
    if (ref_ >= 0) ::close(ref_);
  }
  KernelObjectKind kind() const override { return KernelObjectKind::Mutex; }
  bool waitsByItself() const override { return true; }
  DWORD waitByItself(DWORD milliseconds) override;

 private:
  int ref_;

 public:
  const std::shared_ptr<MutexRecord> record;
};

// Takes the mutex when it is free or already the caller's; with
// record->lock held. Returns true when taken.
bool tryTake(const std::shared_ptr<MutexRecord>& record, DWORD tid, bool* abandoned) {
  MutexRecord& r = *record;
  *abandoned = false;
  if (r.owner == tid) {
    ++r.count;
    return true;
  }
  if (r.owner != 0) return false;
  if (r.fd >= 0) {
    if (::flock(r.fd, LOCK_EX | LOCK_NB) != 0) return false;
    Marker marker{};
    if (readMarker(r, &marker)) *abandoned = marker.pid != 0;
    marker = {static_cast<uint32_t>(::getpid()), tid};
    if (!writeMarker(r, marker)) {
      ::flock(r.fd, LOCK_UN);
      return false;
    }
  } else {
    *abandoned = r.abandoned;
    r.abandoned = false;
  }
  r.owner = tid;
  r.count = 1;
  t_owned.tid = tid;
  t_owned.list.push_back(record);
  return true;
}

DWORD waitMutex(const std::shared_ptr<MutexRecord>& record, DWORD milliseconds) {
  const DWORD tid = GetCurrentThreadId();
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::milliseconds(milliseconds == INFINITE ? 0 : milliseconds);
  std::unique_lock<std::mutex> lock(record->lock);
  for (;;) {
    bool abandoned = false;
    if (tryTake(record, tid, &abandoned)) return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
    auto now = std::chrono::steady_clock::now();
    if (milliseconds != INFINITE && now >= deadline) return WAIT_TIMEOUT;
    auto until = now + std::chrono::milliseconds(kPollMs);
    if (milliseconds != INFINITE) until = std::min(until, deadline);
    record->changed.wait_until(lock, until);
  }
}

DWORD MutexObject::waitByItself(DWORD milliseconds) { return waitMutex(record, milliseconds); }

// The record of this process for a mutex's lock file, made on first use.
std::shared_ptr<MutexRecord> recordFor(const std::string& base) {
  std::lock_guard<std::mutex> guard(recordsLock());
  auto& map = records();
  if (auto it = map.find(base); it != map.end()) {
    if (auto record = it->second.lock()) return record;
  }
  int fd = Kernel_NamedOpenFile(base);
  if (fd < 0) return nullptr;
  auto record = std::make_shared<MutexRecord>();
  record->fd = fd;
  map[base] = record;
  // Forget records nobody holds any more.
  for (auto it = map.begin(); it != map.end();) it = it->second.expired() ? map.erase(it) : std::next(it);
  return record;
}

HANDLE attachMutex(LPCSTR name, bool create, BOOL initial_owner) {
  std::string base;
  if (!Kernel_NamedBase("mtx", name, &base)) return 0;
  std::shared_ptr<MutexRecord> record;
  bool created = false;
  int ref = Kernel_NamedAttach(
      base, create,
      [&](bool is_new) {
        record = recordFor(base);
        if (!record) return false;
        if (is_new) {
          // A new mutex is free, whatever an earlier one of the name left.
          const Marker none{};
          if (::pwrite(record->fd, &none, sizeof none, 0) != static_cast<ssize_t>(sizeof none)) {
            Kernel_SetLastErrno(errno);
            return false;
          }
        }
        mapMarker(*record);
        return true;
      },
      &created);
  if (ref < 0) return 0;
  HANDLE handle = Kernel_HandleAdd(std::make_shared<MutexObject>(ref, record));
  if (!handle) return 0;
  if (created && initial_owner) waitMutex(record, 0);
  SetLastError(created || !create ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return handle;
}

}  // namespace

HANDLE CreateMutexA(void*, BOOL initial_owner, LPCSTR name) {
  if (!name || !*name) {
    auto record = std::make_shared<MutexRecord>();
    HANDLE handle = Kernel_HandleAdd(std::make_shared<MutexObject>(-1, record));
    if (!handle) return 0;
    if (initial_owner) waitMutex(record, 0);
    SetLastError(ERROR_SUCCESS);
    return handle;
  }
  return attachMutex(name, true, initial_owner);
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return attachMutex(name, false, FALSE);
}

BOOL ReleaseMutex(HANDLE handle) {
  auto mutex = Kernel_HandleGetAs<MutexObject>(handle, KernelObjectKind::Mutex);
  if (!mutex) return FALSE;
  MutexRecord& r = *mutex->record;
  const DWORD tid = GetCurrentThreadId();
  {
    std::lock_guard<std::mutex> guard(r.lock);
    if (r.owner != tid) {
      SetLastError(ERROR_NOT_OWNER);
      return FALSE;
    }
    if (--r.count > 0) return TRUE;
    if (r.fd >= 0) {
      const Marker none{};
      if (!writeMarker(r, none)) {
        // Left set, the next owner would see an abandoned mutex; keep it.
        ++r.count;
        Kernel_SetLastErrno(errno);
        return FALSE;
      }
      ::flock(r.fd, LOCK_UN);
    }
    r.owner = 0;
    auto& list = t_owned.list;
    auto it = std::find(list.begin(), list.end(), mutex->record);
    if (it != list.end()) list.erase(it);
  }
  r.changed.notify_all();
  return TRUE;
}
