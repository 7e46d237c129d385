#include "platform/kernel/path_cache.h"

#include <dirent.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/kernel/path_internal.h"
#include "platform/kernel/text.h"

namespace {

// A folder's time stamp this close to the moment its listing was read does
// not prove the listing whole: another change in the same tick of the file
// system's clock would leave the stamp as it is. Such a listing is read again
// before it answers. Far above the kernel's tick, which is what it guards.
constexpr int64_t kRacyNs = 50'000'000;

// Bounds of what the cache holds: folders, and names over all of them.
constexpr size_t kMaxListings = 64;
constexpr size_t kMaxNames = 200'000;

// Probing case variants costs about as much as reading three entries of a
// listing; a few variants are always cheaper than a fresh listing.
constexpr size_t kMinProbes = 16;
constexpr size_t kMaxProbes = 4096;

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

bool isAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string joinNative(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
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

// A name as listed: its CP932 form decides which of several equal names
// wins; the native form is the answer.
struct ListedName {
  std::string cp932;
  std::string native;
};
using Names = std::unordered_map<std::string, ListedName>;  // upper-cased CP932 -> first name

struct Listing {
  FolderStamp stamp;
  std::string folder;  // the path it was last read by, for Kernel_PathCacheForget
  int64_t read_at = 0;  // the moment before the stamp was taken
  Names names;
  std::list<FolderId>::iterator age;
};

// Reads a folder whole. Names without a CP932 form are not visible to the
// suite and left out. Nothing when the folder cannot be read.
std::optional<Names> readFolder(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  Names names;
  std::string cp932;
  while (struct dirent* e = ::readdir(dir)) {
    std::string_view n(e->d_name);
    if (n == "." || n == "..") continue;
    if (!Kernel_NameToCp932(n, cp932)) continue;
    ListedName& slot = names[Kernel_ToUpper(cp932)];
    if (slot.native.empty() || cp932 < slot.cp932) slot = {cp932, std::string(n)};
  }
  ::closedir(dir);
  return names;
}

std::string answerFrom(const Names& names, const std::string& name_cp932) {
  auto it = names.find(Kernel_ToUpper(name_cp932));
  return it == names.end() ? std::string() : it->second.native;
}

// An ASCII name folds to ASCII names only, each letter either way: with few
// letters, asking for every variant by name is exact and far cheaper than
// a listing of a big folder. Nothing when it cannot be done that way.
std::optional<std::string> probeVariants(const std::string& folder, const std::string& name,
                                         size_t max_probes) {
  if (!isAscii(name)) return std::nullopt;
  std::vector<size_t> letters;
  for (size_t i = 0; i < name.size(); ++i)
    if (isAsciiLetter(name[i])) letters.push_back(i);
  if (letters.size() >= 63 || (size_t{1} << letters.size()) > max_probes) return std::nullopt;
  std::string variant = name, best;
  const std::string prefix = joinNative(folder, "");
  std::string path;
  struct stat st {};
  for (uint64_t mask = 0; mask < (uint64_t{1} << letters.size()); ++mask) {
    for (size_t k = 0; k < letters.size(); ++k) {
      char c = name[letters[k]];
      char lower = static_cast<char>(c | 0x20), upper = static_cast<char>(c & ~0x20);
      variant[letters[k]] = (mask >> k) & 1 ? upper : lower;
    }
    path.assign(prefix).append(variant);
    // lstat: a link that leads nowhere is an entry of the folder as well.
    if (::lstat(path.c_str(), &st) == 0) {
      if (best.empty() || variant < best) best = variant;
    } else if (errno != ENOENT) {
      return std::nullopt;  // the folder itself is in question: read it
    }
  }
  return best;
}

class PathCache {
 public:
  std::string find(const std::string& folder, const std::string& name_cp932) {
    // The moment comes before the folder's stamps, so that every change
    // after it is stamped later than a stamp older than the racy margin.
    const int64_t now = nowNanos();
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    const FolderStamp stamp = FolderStamp::of(st);
    if (!stampsTrusted(folder, stamp.dev)) {
      auto names = readFolder(folder);
      count(listings_read_);
      return names ? answerFrom(*names, name_cp932) : std::string();
    }
    {
      std::lock_guard<std::mutex> g(lock_);
      auto it = listings_.find({stamp.dev, stamp.ino});
      if (it != listings_.end()) {
        Listing& l = it->second;
        if (l.stamp.sameAs(stamp) && !racy(l.stamp, l.read_at)) {
          ages_.splice(ages_.begin(), ages_, l.age);
          l.folder = folder;
          ++listing_hits_;
          return answerFrom(l.names, name_cp932);
        }
      }
    }
    // A settled folder is worth reading whole: its listing answers every
    // later lookup until it changes. A folder being filled would only be
    // read again and again, so there even many variants are cheaper; about
    // 32 bytes of folder per entry on the file systems above.
    const bool settled = !racy(stamp, now);
    const size_t entries = static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) / 32;
    const size_t probes = settled ? kMinProbes : std::clamp(entries / 3, kMinProbes, kMaxProbes);
    if (auto probed = probeVariants(folder, name_cp932, probes)) {
      count(probed_);
      return *probed;
    }
    auto names = readFolder(folder);
    count(listings_read_);
    if (!names) return {};
    std::string answer = answerFrom(*names, name_cp932);
    store(folder, stamp, now, std::move(*names));
    return answer;
  }

  void forget(const std::string& folder) {
    std::lock_guard<std::mutex> g(lock_);
    for (auto it = listings_.begin(); it != listings_.end();) {
      if (it->second.folder == folder) it = drop(it);
      else ++it;
    }
  }

  KernelPathCacheStats stats() {
    std::lock_guard<std::mutex> g(lock_);
    return {listing_hits_, listings_read_, probed_, listings_.size()};
  }

  void clear() {
    std::lock_guard<std::mutex> g(lock_);
    listings_.clear();
    ages_.clear();
    names_held_ = 0;
    listing_hits_ = listings_read_ = probed_ = 0;
  }

  // A child of fork has one thread: the lock another thread of the parent
  // held would never be given back there.
  void beforeFork() { lock_.lock(); }
  void afterFork() { lock_.unlock(); }

 private:
  using Map = std::unordered_map<FolderId, Listing, FolderIdHash>;

  static bool racy(const FolderStamp& stamp, int64_t read_at) {
    return std::max(stamp.mtime, stamp.ctime) + kRacyNs >= read_at;
  }

  bool stampsTrusted(const std::string& folder, dev_t dev) {
    {
      std::lock_guard<std::mutex> g(lock_);
      auto it = fine_stamps_.find(dev);
      if (it != fine_stamps_.end()) return it->second;
    }
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) return false;
    const bool fine = stampsAreFine(fs.f_type);
    std::lock_guard<std::mutex> g(lock_);
    fine_stamps_[dev] = fine;
    return fine;
  }

  void count(size_t& counter) {
    std::lock_guard<std::mutex> g(lock_);
    ++counter;
  }

  void store(const std::string& folder, const FolderStamp& stamp, int64_t read_at, Names names) {
    if (names.size() > kMaxNames / 2) return;  // one folder would crowd out all others
    std::lock_guard<std::mutex> g(lock_);
    const FolderId id{stamp.dev, stamp.ino};
    if (auto old = listings_.find(id); old != listings_.end()) drop(old);
    while (!ages_.empty() && (listings_.size() >= kMaxListings || names_held_ + names.size() > kMaxNames))
      drop(listings_.find(ages_.back()));
    ages_.push_front(id);
    Listing& h = listings_[id];
    h.stamp = stamp;
    h.folder = folder;
    h.read_at = read_at;
    names_held_ += names.size();
    h.names = std::move(names);
    h.age = ages_.begin();
  }

  Map::iterator drop(Map::iterator it) {
    names_held_ -= it->second.names.size();
    ages_.erase(it->second.age);
    return listings_.erase(it);
  }

  std::mutex lock_;
  Map listings_;
  std::list<FolderId> ages_;  // most recently used first
  size_t names_held_ = 0;
  std::unordered_map<dev_t, bool> fine_stamps_;
  size_t listing_hits_ = 0, listings_read_ = 0, probed_ = 0;
};

PathCache& cache() {
  // Never destroyed: lookups may run from other threads while the process
  // exits.
  static PathCache* c = [] {
    auto* made = new PathCache;
    ::pthread_atfork([] { cache().beforeFork(); }, [] { cache().afterFork(); }, [] { cache().afterFork(); });
    return made;
  }();
  return *c;
}

}  // namespace

std::string Kernel_FindNoCase(const std::string& folder, const std::string& name_cp932) {
  return cache().find(folder, name_cp932);
}

void Kernel_PathCacheForget(const std::string& folder) { cache().forget(folder); }

KernelPathCacheStats Kernel_PathCacheStats() { return cache().stats(); }

void Kernel_PathCacheClear() { cache().clear(); }
