// Registered window messages: the same name gives the same number in every
// process of the user. The names live in $VEK_RUNDIR/ui/messages, one a
// line, under an exclusive lock; a name's number is 0xC000 + its line.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "platform/user/message.h"

namespace {

constexpr UINT kLast = 0xFFFF;
constexpr size_t kNameMax = 255;

struct Names {
  std::mutex mutex;
  std::map<std::string, UINT> known;  // upper-cased name
  std::string dir;                    // the run directory they came from
  UINT nextLocal = kRegisteredMessageFirst;
};

Names& names() {
  static auto* n = new Names;
  return *n;
}

// The number of a name in the shared list, adding it; 0 when the list
// cannot be used.
UINT lookUpShared(const std::string& dir, const std::string& key) {
  std::string folder = dir + "/ui";
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return 0;
  std::string path = folder + "/messages";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return 0;
  UINT result = 0;
  if (::flock(fd, LOCK_EX) == 0) {
    std::string all;
    char buffer[4096];
    ssize_t r;
    while ((r = ::read(fd, buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<size_t>(r));
    UINT index = 0;
    size_t at = 0;
    while (at < all.size()) {
      size_t end = all.find('\n', at);
      if (end == std::string::npos) break;  // a torn last line is ignored
      if (all.compare(at, end - at, key) == 0) {
        result = kRegisteredMessageFirst + index;
        break;
      }
      ++index;
      at = end + 1;
    }
    if (!result && kRegisteredMessageFirst + index <= kLast) {
      std::string line = key + "\n";
      if (::lseek(fd, static_cast<off_t>(at), SEEK_SET) >= 0 &&
          ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()))
        result = kRegisteredMessageFirst + index;
    }
    ::flock(fd, LOCK_UN);
  }
  ::close(fd);
  return result;
}

}  // namespace

UINT RegisterWindowMessageA(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string key = Kernel_ToUpper(name);  // names match without case
  if (key.size() > kNameMax || key.find('\n') != std::string::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& n = names();
  std::lock_guard<std::mutex> lock(n.mutex);
  std::string dir = Kernel_RunDir();
  if (dir != n.dir) {
    n.known.clear();  // another run directory is another set of processes
    n.dir = dir;
  }
  auto it = n.known.find(key);
  if (it != n.known.end()) return it->second;
  UINT number = dir.empty() ? 0 : lookUpShared(dir, key);
  if (!number) {
    // Without a run directory no other process can be reached anyway.
    if (n.nextLocal > kLast) return 0;
    number = n.nextLocal++;
  }
  n.known[key] = number;
  return number;
}
