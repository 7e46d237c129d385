#include "platform/kernel/path_cache.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/kernel/path_listing.h"
#include "platform/kernel/path_watch.h"

namespace {

// A folder's time stamp this close to the moment its listing was read does
// not prove the listing whole: another change in the same tick of the file
// system's clock would leave the stamp as it is. Such a listing is read again
// before it answers. Far above the kernel's tick, which is what it guards.
constexpr int64_t kRacyNs = 50'000'000;

// Bounds of what the cache holds: folders, and names over all of them.
constexpr size_t kMaxListings = 64;
constexpr size_t kMaxNames = 200'000;

// Asking for a name that is not there costs about as much as reading ten
// entries of a listing (ext4, 10,000 entries); a few variants are always
// cheaper than a fresh listing.
constexpr size_t kMinProbes = 16;
constexpr size_t kMaxProbes = 4096;
constexpr size_t kProbeEntries = 10;

#ifndef ZFS_SUPER_MAGIC
#define ZFS_SUPER_MAGIC 0x2fc12fc1
#endif

// File systems known to move a folder's time stamps on every change with a
// fine clock. Elsewhere (network and FAT file systems, FUSE) a stamp proves
// nothing and every lookup reads the folder, as it always did.
bool stampsAreFine(long type) {
  switch (static_cast<unsigned long>(type) & 0xFFFFFFFFul) {
    case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4 share it
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case ZFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

int64_t nanos(const struct timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

int64_t nowNanos() {
  struct timespec t;
  ::clock_gettime(CLOCK_REALTIME, &t);
  return nanos(t);
}

// What a folder looked like when its listing was read: any change of its
// entries moves the stamps (and often the size); a folder put in its place
// has another identity or newer stamps.
struct FolderStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  int64_t mtime = 0;
  int64_t ctime = 0;
  off_t size = 0;
  nlink_t nlink = 0;

  static FolderStamp of(const struct stat& st) {
    return {st.st_dev, st.st_ino, nanos(st.st_mtim), nanos(st.st_ctim), st.st_size, st.st_nlink};
  }
  bool sameAs(const FolderStamp& o) const {
    return dev == o.dev && ino == o.ino && mtime == o.mtime && ctime == o.ctime && size == o.size &&
           nlink == o.nlink;
  }
};

struct FolderId {
  dev_t dev;
  ino_t ino;
  bool operator==(const FolderId& o) const { return dev == o.dev && ino == o.ino; }
};
struct FolderIdHash {
  size_t operator()(const FolderId& id) const {
    return std::hash<uint64_t>()(static_cast<uint64_t>(id.ino) * 0x9E3779B97F4A7C15ull ^ id.dev);
  }
};

// The lock of the kept listings. It is held for microseconds, but a thread
// that sleeps on it is woken late where an idle processor halts (virtual
// machines: 30-50 us before it runs), and a spooler's threads look names up
// in one folder at once. So a taker that finds it held looks again for a
// while before it sleeps; not on one processor, where the holder cannot
// run meanwhile.
class CacheLock {
 public:
  void lock() {
    if (lock_.try_lock()) return;
    if (spinHelps()) {
      const int64_t until = monotonicNanos() + kSpinNs;
      for (int i = 1;; ++i) {
        relax();
        if (lock_.try_lock()) return;
        if (i % 32 == 0 && monotonicNanos() >= until) break;
      }
    }
    lock_.lock();
  }
  void unlock() { lock_.unlock(); }

 private:
  static constexpr int64_t kSpinNs = 20'000;

  static void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
  }
  static int64_t monotonicNanos() {
    struct timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return nanos(t);
  }
  static bool spinHelps() {
    static const bool helps = [] {
      cpu_set_t set;
      CPU_ZERO(&set);
      return ::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 1;
    }();
    return helps;
  }

  std::mutex lock_;
};

// A kept listing. A watched one is exact at every lookup (its events are
// applied first); any other only while the folder's stamps prove it whole.
struct Listing {
  FolderStamp stamp;
  int64_t read_at = 0;  // the moment before the stamp was taken
  std::string folder;   // the path it was last reached by
  KernelFolderNames names;
  int wd = -1;      // its watch, or -1
  int dir_fd = -1;  // the watched folder (O_PATH), where changed names are looked at
  std::list<FolderId>::iterator age;
};

class PathCache {
 public:
  std::string find(const std::string& folder, const std::string& name_cp932) {
    // The moment comes before the folder's stamps, so that every change
    // after it is stamped later than a stamp older than the racy margin.
    const int64_t now = nowNanos();
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return {};
    return find(folder, st, now, name_cp932);
  }

  std::string find(const std::string& folder, const struct stat& st, int64_t now, const std::string& name_cp932) {
    if (!S_ISDIR(st.st_mode)) return {};
    const FolderStamp stamp = FolderStamp::of(st);
    if (!stampsTrusted(folder, stamp.dev)) {
      count(listings_read_);
      return Kernel_ScanNoCase(folder, name_cp932);
    }
    {
      std::lock_guard<CacheLock> g(lock_);
      applyEvents();
      auto it = listings_.find({stamp.dev, stamp.ino});
      if (it != listings_.end()) {
        Listing& l = it->second;
        if (l.wd >= 0 || (l.stamp.sameAs(stamp) && !racy(l.stamp, l.read_at))) {
          ages_.splice(ages_.begin(), ages_, l.age);
          l.folder = folder;
          ++listing_hits_;
          return l.names.find(name_cp932);
        }
      }
      // Read under the lock: the watch must be in place before the reading,
      // and the events of the two must not be applied by another thread
      // before the listing is kept.
      if (auto answer = readWatched(folder, now, name_cp932)) return *answer;
    }
    // No watch to be had: a settled folder is worth reading whole, its
    // listing answers every later lookup until it changes. A folder being
    // filled would only be read again and again, so there even many
    // variants are cheaper; about 32 bytes of folder per entry on the file
    // systems above.
    const bool settled = !racy(stamp, now);
    const size_t entries = static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) / 32;
    const size_t probes = settled ? kMinProbes : std::clamp(entries / kProbeEntries, kMinProbes, kMaxProbes);
    if (auto probed = Kernel_ProbeNoCase(folder, name_cp932, probes)) {
      count(probed_);
      return *probed;
    }
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    auto names = KernelFolderNames::read(fd);
    count(listings_read_);
    if (!names) return {};
    std::string answer = names->find(name_cp932);
    std::lock_guard<CacheLock> g(lock_);
    Listing l;
    l.stamp = stamp;
    l.read_at = now;
    l.folder = folder;
    l.names = std::move(*names);
    keep(std::move(l));
    return answer;
  }

  std::optional<std::vector<KernelListedName>> listed(const std::string& folder, const std::string& upper_prefix) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
    return listed(folder, st, upper_prefix);
  }

  std::optional<std::vector<KernelListedName>> listed(const std::string& folder, const struct stat& st,
                                                      const std::string& upper_prefix) {
    if (!S_ISDIR(st.st_mode)) return std::nullopt;
    const FolderStamp stamp = FolderStamp::of(st);
    if (!stampsTrusted(folder, stamp.dev)) return std::nullopt;
    std::lock_guard<CacheLock> g(lock_);
    applyEvents();
    auto it = listings_.find({stamp.dev, stamp.ino});
    if (it == listings_.end()) return std::nullopt;
    Listing& l = it->second;
    if (l.wd < 0 && (!l.stamp.sameAs(stamp) || racy(l.stamp, l.read_at))) return std::nullopt;
    ages_.splice(ages_.begin(), ages_, l.age);
    l.folder = folder;
    ++listing_hits_;
    std::vector<KernelListedName> names;
    l.names.eachFrom(upper_prefix,
                     [&](const std::string& cp932, const std::string& native) { names.push_back({cp932, native}); });
    return names;
  }

  // Watched listings saw the change themselves.
  void forget(const std::string& folder) {
    std::lock_guard<CacheLock> g(lock_);
    for (auto it = listings_.begin(); it != listings_.end();) {
      if (it->second.wd < 0 && it->second.folder == folder) it = drop(it);
      else ++it;
    }
  }

  // Kernel_FolderMark: the stamps a lookup would trust, taken as it takes
  // them.
  std::optional<KernelFolderMark> mark(const std::string& folder) {
    const int64_t now = nowNanos();
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    if (!stampsTrusted(folder, st.st_dev)) return std::nullopt;
    const FolderStamp f = FolderStamp::of(st);
    return KernelFolderMark{static_cast<uint64_t>(f.dev), static_cast<uint64_t>(f.ino), f.mtime, f.ctime,
                            static_cast<int64_t>(f.size), static_cast<uint64_t>(f.nlink), now};
  }

  static bool holds(const std::string& folder, const KernelFolderMark& m) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return false;
    const FolderStamp kept{static_cast<dev_t>(m.dev), static_cast<ino_t>(m.ino), m.mtime, m.ctime,
                           static_cast<off_t>(m.size), static_cast<nlink_t>(m.nlink)};
    return S_ISDIR(st.st_mode) && kept.sameAs(FolderStamp::of(st)) && !racy(kept, m.taken_at);
  }

  KernelPathCacheStats stats() {
    std::lock_guard<CacheLock> g(lock_);
    size_t watched = 0;
    for (auto& [id, l] : listings_) watched += l.wd >= 0;
    return {listing_hits_, listings_read_, probed_, listings_.size(), watched};
  }

  void setWatching(bool on) {
    std::lock_guard<CacheLock> g(lock_);
    watching_ = on;
  }

  void clear() {
    std::lock_guard<CacheLock> g(lock_);
    while (!listings_.empty()) drop(listings_.begin());
    listing_hits_ = listings_read_ = probed_ = 0;
  }

  // A child of fork has one thread: the lock another thread of the parent
  // held would never be given back there. Its watches are the parent's.
  void beforeFork() {
    lock_.lock();
    stamps_lock_.lock();
  }
  void afterForkInParent() {
    stamps_lock_.unlock();
    lock_.unlock();
  }
  void afterForkInChild() {
    stamps_lock_.unlock();
    watch_.abandon();
    for (auto it = listings_.begin(); it != listings_.end();) {
      if (it->second.wd >= 0) {
        it->second.wd = -1;  // not removed: that would end the parent's watch
        it = drop(it);
      } else {
        ++it;
      }
    }
    watched_.clear();
    lock_.unlock();
  }

 private:
  using Map = std::unordered_map<FolderId, Listing, FolderIdHash>;

  static bool racy(const FolderStamp& stamp, int64_t read_at) {
    return std::max(stamp.mtime, stamp.ctime) + kRacyNs >= read_at;
  }

  // Reads a folder under a new watch and keeps it. Nothing when no watch can
  // be had or the folder cannot be read.
  std::optional<std::string> readWatched(const std::string& folder, int64_t now, const std::string& name_cp932) {
    if (!watching_) return std::nullopt;
    int dir_fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return std::nullopt;
    struct stat st {};
    int wd = ::fstat(dir_fd, &st) == 0 ? watch_.add(dir_fd) : -1;
    if (wd < 0) {
      ::close(dir_fd);
      return std::nullopt;
    }
    int read_fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::optional<KernelFolderNames> names;
    if (read_fd >= 0) names = KernelFolderNames::read(read_fd);
    ++listings_read_;
    if (!names) {
      if (!watching(wd)) watch_.remove(wd);
      ::close(dir_fd);
      return std::nullopt;
    }
    std::string answer = names->find(name_cp932);
    Listing l;
    l.stamp = FolderStamp::of(st);
    l.read_at = now;
    l.folder = folder;
    l.names = std::move(*names);
    l.wd = wd;
    l.dir_fd = dir_fd;
    keep(std::move(l));
    return answer;
  }

  bool watching(int wd) const { return watched_.count(wd) != 0; }

  // Applies the queued events to the watched listings, in the order the
  // changes were made. A name made or deleted is taken from its event; one
  // renamed away is looked at in its folder, since an exchange of two names
  // reports each as renamed away and to, in an order that says otherwise.
  // A later change of the name has its own event, later in the queue.
  void applyEvents() {
    watch_.drain([this](const KernelFolderWatch::Event& e) {
      if (e.overflow) {
        for (auto it = listings_.begin(); it != listings_.end();) it = it->second.wd >= 0 ? drop(it) : std::next(it);
        return;
      }
      auto w = watched_.find(e.wd);
      if (w == watched_.end()) return;
      auto it = listings_.find(w->second);
      if (e.gone) {
        it->second.wd = -1;  // already ended by the kernel (or ending)
        watched_.erase(w);
        drop(it);
        return;
      }
      if (e.name.empty()) return;
      if (e.made) {
        it->second.names.add(e.name);
        return;
      }
      if (e.deleted) {
        it->second.names.remove(e.name);
        return;
      }
      struct stat st {};
      if (::fstatat(it->second.dir_fd, e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) it->second.names.add(e.name);
      else if (errno == ENOENT) it->second.names.remove(e.name);
      else drop(it);
    });
  }

  // Under a lock of its own: every lookup asks, and the listings' lock may
  // be held meanwhile.
  bool stampsTrusted(const std::string& folder, dev_t dev) {
    {
      std::lock_guard<std::mutex> g(stamps_lock_);
      auto it = fine_stamps_.find(dev);
      if (it != fine_stamps_.end()) return it->second;
    }
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) return false;
    const bool fine = stampsAreFine(fs.f_type);
    std::lock_guard<std::mutex> g(stamps_lock_);
    fine_stamps_[dev] = fine;
    return fine;
  }

  void count(size_t& counter) {
    std::lock_guard<CacheLock> g(lock_);
    ++counter;
  }

  void keep(Listing l) {
    const FolderId id{l.stamp.dev, l.stamp.ino};
    if (auto old = listings_.find(id); old != listings_.end()) {
      if (old->second.wd == l.wd) old->second.wd = -1;  // the same watch goes on
      drop(old);
    }
    if (l.names.size() > kMaxNames / 2) {  // one folder would crowd out all others
      if (l.wd >= 0) watch_.remove(l.wd);
      if (l.dir_fd >= 0) ::close(l.dir_fd);
      return;
    }
    while (!ages_.empty() && (listings_.size() >= kMaxListings || names_held_ + l.names.size() > kMaxNames))
      drop(listings_.find(ages_.back()));
    ages_.push_front(id);
    names_held_ += l.names.size();
    if (l.wd >= 0) watched_[l.wd] = id;
    Listing& kept = listings_[id] = std::move(l);
    kept.age = ages_.begin();
  }

  Map::iterator drop(Map::iterator it) {
    Listing& l = it->second;
    names_held_ -= std::min(names_held_, l.names.size());
    if (l.wd >= 0) {
      watch_.remove(l.wd);
      watched_.erase(l.wd);
    }
    if (l.dir_fd >= 0) ::close(l.dir_fd);
    ages_.erase(l.age);
    return listings_.erase(it);
  }

  CacheLock lock_;
  Map listings_;
  std::list<FolderId> ages_;  // most recently used first
  size_t names_held_ = 0;
  KernelFolderWatch watch_;
  std::unordered_map<int, FolderId> watched_;  // watch -> listing
  std::mutex stamps_lock_;
  std::unordered_map<dev_t, bool> fine_stamps_;
  bool watching_ = true;
  size_t listing_hits_ = 0, listings_read_ = 0, probed_ = 0;
};

PathCache& cache() {
  // Never destroyed: lookups may run from other threads while the process
  // exits.
  static PathCache* c = [] {
    auto* made = new PathCache;
    ::pthread_atfork([] { cache().beforeFork(); }, [] { cache().afterForkInParent(); },
                     [] { cache().afterForkInChild(); });
    return made;
  }();
  return *c;
}

}  // namespace

std::string Kernel_FindNoCase(const std::string& folder, const std::string& name_cp932) {
  return cache().find(folder, name_cp932);
}

std::string Kernel_FindNoCaseStated(const std::string& folder, const struct stat& folder_st, int64_t stated_after,
                                    const std::string& name_cp932) {
  return cache().find(folder, folder_st, stated_after, name_cp932);
}

int64_t Kernel_PathCacheClock() { return nowNanos(); }

std::optional<std::vector<KernelListedName>> Kernel_ListedNames(const std::string& folder,
                                                                const std::string& upper_prefix) {
  return cache().listed(folder, upper_prefix);
}

std::optional<std::vector<KernelListedName>> Kernel_ListedNamesStated(const std::string& folder,
                                                                      const struct stat& folder_st,
                                                                      const std::string& upper_prefix) {
  return cache().listed(folder, folder_st, upper_prefix);
}

void Kernel_PathCacheForget(const std::string& folder) { cache().forget(folder); }

std::optional<KernelFolderMark> Kernel_FolderMark(const std::string& folder) { return cache().mark(folder); }

bool Kernel_FolderMarkHolds(const std::string& folder, const KernelFolderMark& mark) {
  return PathCache::holds(folder, mark);
}

KernelPathCacheStats Kernel_PathCacheStats() { return cache().stats(); }

void Kernel_PathCacheClear() { cache().clear(); }

void Kernel_PathCacheSetWatching(bool on) { cache().setWatching(on); }
