#include "platform/print/held_temp.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <vector>

namespace {

// A folder's lock, held while the object lives: shared by creators,
// exclusive for a sweep. A folder that cannot be opened holds no lock (no
// sweep can open it either).
class FolderLock {
 public:
  FolderLock(const std::string& folder, int how) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    int rc;
    while ((rc = ::flock(fd_, how)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FolderLock() {
    const int saved = errno;
    if (fd_ >= 0) ::close(fd_);
    errno = saved;
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Removes `name` from the folder when it is a regular file that nobody
// holds: the lock taken here proves its writer is gone.
bool RemoveIfAbandoned(int folder, const char* name) {
  const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool removed = false;
  struct stat held {};
  if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // The name must still lead to the file that was tried.
    struct stat named {};
    removed = ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
              named.st_ino == held.st_ino && ::unlinkat(folder, name, 0) == 0;
  }
  ::close(fd);
  return removed;
}

int Sweep(const std::string& native_folder, const std::function<bool(const std::string&)>& matches) {
  FolderLock lock(native_folder, LOCK_EX);
  if (lock.fd() < 0) return 0;
  const int listing = ::dup(lock.fd());
  if (listing < 0) return 0;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return 0;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() > 5 && name[0] == '.' && EndsWith(name, ".tmp") && matches(name)) names.push_back(name);
  }
  ::closedir(dir);
  int removed = 0;
  for (const std::string& name : names) removed += RemoveIfAbandoned(lock.fd(), name.c_str()) ? 1 : 0;
  return removed;
}

}  // namespace

int Prn_CreateHeldTemp(const std::string& native_path) {
  FolderLock folder(FolderOf(native_path), LOCK_SH);
  const int fd = ::open(native_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    ::unlink(native_path.c_str());
    errno = e;
    return -1;
  }
  return fd;
}

void Prn_ReleaseHeldTemp(int hold) {
  if (hold >= 0) ::close(hold);
}

int Prn_RemoveAbandonedTemps(const std::string& native_folder) {
  return Sweep(native_folder, [](const std::string&) { return true; });
}

int Prn_RemoveAbandonedTempsOf(const std::string& native_folder, const std::string& name) {
  const std::string stem = "." + name + ".";
  return Sweep(native_folder, [&](const std::string& entry) {
    if (entry.compare(0, stem.size(), stem) != 0) return false;
    // What follows the stem: "tmp", or a number and ".tmp".
    const std::string rest = entry.substr(stem.size());
    if (rest == "tmp") return true;
    if (rest.size() < 5 || !EndsWith(rest, ".tmp")) return false;
    for (size_t i = 0; i + 4 < rest.size(); ++i)
      if (rest[i] < '0' || rest[i] > '9') return false;
    return true;
  });
}
