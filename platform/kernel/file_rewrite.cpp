#include "platform/kernel/file_rewrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/owner_only.h"

namespace kernel_files {

namespace {

// Closes a descriptor when it goes out of scope (unlocking an flock with it).
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

bool rewriteFail(int err, bool is_folder = false) {
  Kernel_SetLastErrno(err, is_folder);
  return false;
}

bool readAll(int fd, std::string* bytes) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return rewriteFail(errno);
  if (S_ISDIR(st.st_mode)) return rewriteFail(EISDIR);
  bytes->clear();
  if (st.st_size > 0) bytes->reserve(static_cast<size_t>(st.st_size));
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return rewriteFail(errno);
    }
    if (n == 0) return true;
    bytes->append(chunk, static_cast<size_t>(n));
  }
}

bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

uint64_t fnv1a(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The lock file for a target, held (LOCK_EX) while the returned descriptor
// is open. A lock file that another user owns is refused: whoever owns it
// could hold it for ever or swap it under us.
int lockFor(const std::string& target) {
  std::string run = Kernel_RunDir();
  if (run.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }
  char name[64];
  std::snprintf(name, sizeof name, "/ini-%016llx.lock",
                static_cast<unsigned long long>(fnv1a(target)));
  std::string path = run + name;
  Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (fd.get() < 0) {
    Kernel_SetLastErrno(errno == ELOOP ? EACCES : errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }
  while (::flock(fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) {
      Kernel_SetLastErrno(errno);
      return -1;
    }
  }
  return fd.release();
}

std::string tempNameIn(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  char name[64];
  std::snprintf(name, sizeof name, "/.~ini%lx-%x.tmp", static_cast<unsigned long>(::getpid()),
                counter.fetch_add(1));
  return folder + name;
}

}  // namespace

bool ReadWholeFile(const std::string& native, std::string* bytes) {
  Fd fd(::open(native.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    int err = errno;
    // A missing folder on the way is "path not found", a missing file 2.
    bool folder_missing = false;
    if (err == ENOENT) {
      size_t slash = native.rfind('/');
      if (slash != std::string::npos && slash > 0) {
        struct stat st {};
        folder_missing = ::stat(native.substr(0, slash).c_str(), &st) != 0;
      }
    }
    return rewriteFail(err, folder_missing);
  }
  return readAll(fd.get(), bytes);
}

bool RewriteFile(const std::string& native,
                 const std::function<bool(std::string& bytes, bool exists)>& edit) {
  size_t slash = native.rfind('/');
  std::string folder = slash == std::string::npos ? "." : native.substr(0, slash);
  if (folder.empty()) folder.assign(1, '/');
  std::string base = slash == std::string::npos ? native : native.substr(slash + 1);
  if (base.empty()) return rewriteFail(EISDIR);

  // The lock is named after the resolved folder, so two spellings of one
  // file share it.
  char* real = ::realpath(folder.c_str(), nullptr);
  if (!real) return rewriteFail(errno, true);
  std::string canonical_folder = real;
  std::free(real);
  if (canonical_folder == "/") canonical_folder.clear();
  std::string target = canonical_folder + "/" + base;

  Fd lock(lockFor(target));
  if (lock.get() < 0) return false;

  std::string bytes;
  bool exists = false;
  struct stat old {};
  {
    Fd fd(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() >= 0) {
      if (::fstat(fd.get(), &old) != 0) return rewriteFail(errno);
      // A read-only file stays as it is, as Windows keeps it.
      if (!S_ISREG(old.st_mode) || !(old.st_mode & S_IWUSR)) return rewriteFail(EACCES);
      if (!readAll(fd.get(), &bytes)) return false;
      exists = true;
    } else if (errno != ENOENT) {
      return rewriteFail(errno);
    }
  }

  std::string before = exists ? bytes : std::string();
  if (!edit(bytes, exists)) return false;
  if (bytes == before && (exists || bytes.empty())) return true;  // nothing to write

  std::string temp;
  int out_fd = -1;
  for (int attempt = 0; attempt < 16 && out_fd < 0; ++attempt) {
    temp = tempNameIn(canonical_folder);
    mode_t mode = exists ? (old.st_mode & 07777) : Kernel_NewFileMode(target, 0666);
    out_fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (out_fd < 0 && errno != EEXIST) return rewriteFail(errno);
  }
  if (out_fd < 0) return rewriteFail(EEXIST);
  Fd out(out_fd);

  auto abandon = [&](int err) {
    ::unlink(temp.c_str());
    return rewriteFail(err);
  };
  if (exists) {
    // The umask must not narrow the mode the file had, and a file written
    // by root for another user stays that user's.
    if (::fchmod(out.get(), old.st_mode & 07777) != 0) return abandon(errno);
    if (::geteuid() == 0 && (old.st_uid != 0 || old.st_gid != 0))
      (void)!::fchown(out.get(), old.st_uid, old.st_gid);
  }
  if (!writeAll(out.get(), bytes)) return abandon(errno);
  if (::fsync(out.get()) != 0) return abandon(errno);
  if (::close(out.release()) != 0) return abandon(errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return abandon(errno);
  SetLastError(ERROR_SUCCESS);
  return true;
}

}  // namespace kernel_files
