#include "platform/kernel/named_namespace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"

namespace {

// Checked before the prefix is dropped, so "Global\" counts toward the limit.
constexpr size_t kMaxNameBytes = 260;
// Encoded names above this length become a hash, so file names stay short.
constexpr size_t kMaxEncodedBytes = 80;

bool startsWithNoCase(const char* text, const char* prefix) {
  size_t n = std::strlen(prefix);
  // Only the first strlen(prefix) bytes are compared, case-insensitively; shorter text never
  // matches.
  return std::strlen(text) >= n && Kernel_EqualNoCase(std::string_view(text, n), prefix);
}

// 128-bit FNV-1a, written out so every build gives the same file name.
std::string hashName(const std::string& text) {
  unsigned __int128 hash = (static_cast<unsigned __int128>(0x6c62272e07bb0142ull) << 64) | 0x62b821756295c58dull;
  const unsigned __int128 prime = (static_cast<unsigned __int128>(0x0000000001000000ull) << 64) | 0x000000000000013Bull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= prime;
  }
  static const char digits[] = "0123456789abcdef";
  std::string out = "h";
  // Shifts from 124 down to 0 in steps of 4 give 32 hex digits, most significant first, so the
  // result is always 33 bytes.
  for (int shift = 124; shift >= 0; shift -= 4) out.push_back(digits[static_cast<unsigned>(hash >> shift) & 0xF]);
  return out;
}

std::string encodeName(const char* name) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
        c == '-') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 0xF]);
    }
  }
  // The raw name is hashed, not its encoding, so two names whose encodings are too long still
  // differ.
  if (out.size() > kMaxEncodedBytes) return hashName(name);
  return out;
}

class NamespaceFd {
 public:
  explicit NamespaceFd(int fd) : fd_(fd) {}
  ~NamespaceFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  NamespaceFd(const NamespaceFd&) = delete;
  NamespaceFd& operator=(const NamespaceFd&) = delete;
  int get() const { return fd_; }
  // After this the destructor closes nothing; the caller owns the descriptor.
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

int flockRetry(int fd, int operation) {
  int rc;
  do rc = ::flock(fd, operation);
  while (rc != 0 && errno == EINTR);
  return rc;
}

}  // namespace

bool Kernel_NamedBase(const char* kind, LPCSTR name, std::string* base) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  if (std::strlen(name) >= kMaxNameBytes) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  // For kind "mtx", "Global\Foo", "local\Foo" and "Foo" all give obj/mtx.Foo.
  if (startsWithNoCase(name, "Global\\")) name += 7;
  else if (startsWithNoCase(name, "Local\\")) name += 6;
  if (!*name) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  for (const char* p = name; *p;) {
    if (*p == '\\') {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    size_t len = Kernel_CharLen(p);
    // Steps over whole characters, so only a byte that starts a character can be refused as a
    // backslash; a length of 0 still moves on one byte.
    p += len ? len : 1;
  }
  std::string run = Kernel_RunDir();
  if (run.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::string dir = run + "/obj";
  // EEXIST is accepted, since any earlier attach may have made the folder.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    Kernel_SetLastErrno(errno, true);
    return false;
  }
  *base = dir + "/" + kind + "." + encodeName(name);
  return true;
}

int Kernel_NamedOpenFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) Kernel_SetLastErrno(errno);
  return fd;
}

int Kernel_NamedAttach(const std::string& base, bool create, const std::function<bool(bool created)>& setup,
                       bool* created) {
  std::string dir = base.substr(0, base.rfind('/'));
  // The guard's flock goes when guard closes at return, after the .ref lock is already shared.
  NamespaceFd guard(Kernel_NamedOpenFile(dir + "/.guard"));
  if (guard.get() < 0) return -1;
  if (flockRetry(guard.get(), LOCK_EX) != 0) {
    Kernel_SetLastErrno(errno);
    return -1;
  }
  NamespaceFd ref(Kernel_NamedOpenFile(base + ".ref"));
  if (ref.get() < 0) return -1;
  // Nobody else holds a reference when an exclusive lock is free.
  bool is_new = flockRetry(ref.get(), LOCK_EX | LOCK_NB) == 0;
  // Returning here closes ref, which drops the exclusive lock just taken.
  if (is_new && !create) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return -1;
  }
  // setup runs while the exclusive lock is held, so no other process can attach until it returns.
  if (!setup(is_new)) return -1;
  // From exclusive to shared; under the guard, no one can slip in between.
  if (flockRetry(ref.get(), LOCK_SH) != 0) {
    Kernel_SetLastErrno(errno);
    return -1;
  }
  if (created) *created = is_new;
  return ref.release();
}
