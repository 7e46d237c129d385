// The relay's registration in the run directory: a lock file that the live
// relay holds, with its pid in it. Pipe servers ask it before they believe
// a hello that says "remote".
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/kernel/config.h"
#include "platform/kernel/pipe_internal.h"

int Pipe_RelayRegister(const std::string& rundir) {
  std::string path = rundir + "/" + kRelayLockFile;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

pid_t Pipe_RelayPid() {
  // The run directory is ours alone (mode 0700, checked by Kernel_RunDir),
  // so nobody else can have written this file.
  std::string dir = Kernel_RunDir();
  if (dir.empty()) return 0;
  int fd = ::open((dir + "/" + kRelayLockFile).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return 0;
  char text[32] = {};
  ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  // A lock we can take is a lock nobody holds: the relay that wrote the pid
  // has gone, and the number may name another process by now.
  bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  if (!held || n <= 0) return 0;
  char* end = nullptr;
  long pid = std::strtol(text, &end, 10);
  if (end == text || (*end != '\n' && *end != 0) || pid <= 0 || pid > 0x7FFFFFFF) return 0;
  return static_cast<pid_t>(pid);
}
