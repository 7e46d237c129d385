// Where a local pipe's socket lives.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/pipe_internal.h"

PipeAddress::~PipeAddress() {
  if (dir_fd >= 0) ::close(dir_fd);
}

bool Pipe_Address(const std::string& socket_file, PipeAddress& out) {
  // The run directory is the user's own, mode 0700 (Kernel_RunDir checks):
  // nobody else can plant a socket or a lock there.
  std::string dir = Kernel_RunDir();
  if (dir.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  out.path = dir + "/" + socket_file;
  out.addr.sun_family = AF_UNIX;
  std::string target = out.path;
  if (target.size() >= sizeof out.addr.sun_path) {
    out.dir_fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (out.dir_fd < 0) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    target = "/proc/self/fd/" + std::to_string(out.dir_fd) + "/" + socket_file;
    if (target.size() >= sizeof out.addr.sun_path) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return false;
    }
  }
  std::memcpy(out.addr.sun_path, target.c_str(), target.size() + 1);
  out.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + target.size() + 1);
  return true;
}
