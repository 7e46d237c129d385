// Processes by pid and start time, read from /proc: a pid alone may name
// another process once the first has ended, the pair never does.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/process.h"

namespace {

// Fields of /proc/<pid>/stat after the program's name, which may hold
// blanks and brackets: the first is field 3 (the state).
// Read with read(2): a process that ends between the open and the read
// fails the read (ESRCH), which the standard streams turn into an exception
// that would end the caller; here it is a process that is gone.
std::vector<std::string> StatFields(DWORD pid) {
  std::string stat;
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        stat.clear();
        break;
      }
      stat.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
  }
  const size_t close = stat.rfind(')');
  std::vector<std::string> fields;
  if (close == std::string::npos) return fields;
  std::istringstream rest(stat.substr(close + 1));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

// Every process's children.
std::multimap<DWORD, DWORD> Children() {
  std::multimap<DWORD, DWORD> children;
  DIR* proc = opendir("/proc");
  if (!proc) return children;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const unsigned long pid = std::strtoul(entry->d_name, &end, 10);
    if (!end || *end || pid == 0) continue;
    const std::vector<std::string> fields = StatFields(static_cast<DWORD>(pid));
    if (fields.size() > 1)
      children.emplace(static_cast<DWORD>(std::strtoul(fields[1].c_str(), nullptr, 10)), static_cast<DWORD>(pid));
  }
  closedir(proc);
  return children;
}

}  // namespace

char Kernel_ProcessState(DWORD pid) {
  const std::vector<std::string> fields = StatFields(pid);
  return fields.empty() || fields[0].empty() ? 0 : fields[0][0];
}

unsigned long long Kernel_ProcessStartTime(DWORD pid) {
  const std::vector<std::string> fields = StatFields(pid);
  // Field 22; a zombie has ended already.
  if (fields.size() < 20 || fields[0] == "Z") return 0;
  return std::strtoull(fields[19].c_str(), nullptr, 10);
}

void Kernel_KillProcessTree(DWORD pid, unsigned long long start) {
  if (pid == 0 || Kernel_ProcessStartTime(pid) != start) return;
  const std::multimap<DWORD, DWORD> children = Children();
  std::vector<DWORD> tree{pid};
  for (size_t i = 0; i < tree.size(); ++i) {
    auto [first, last] = children.equal_range(tree[i]);
    for (auto it = first; it != last; ++it) tree.push_back(it->second);
  }
  // Stopped first, so none starts another process or is handed to another
  // parent between the kills.
  for (DWORD member : tree) ::kill(static_cast<pid_t>(member), SIGSTOP);
  for (DWORD member : tree) ::kill(static_cast<pid_t>(member), SIGKILL);
}
