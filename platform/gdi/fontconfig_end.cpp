// fontconfig is one library in the process, while the graphics layer may be
// there twice: a suite program that loads the PDF maker's shared object
// holds the object's hidden copy beside its own, and each copy's statics are
// its own. Were each copy to end fontconfig, the second FcFini would find it
// ended, or end it under a copy still drawing. So the copies agree through
// something the process holds once: an abstract socket name made of the
// process id, which only one socket can bind and which goes with the
// process (or a forked child's exec). The copy that binds it first ends
// fontconfig; its exit handler, registered first, runs after those of every
// copy that started fontconfig later.
#include "platform/gdi/fontconfig_end.h"

#include <fontconfig/fontconfig.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace gdi {

namespace {

// True when this call claimed the end for the process. A process that
// cannot make the socket ends fontconfig from every copy: an FcFini too
// many is better than none.
bool ClaimEnd() {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Abstract: the first byte of the path is zero, and no file is made.
  const int n = std::snprintf(addr.sun_path + 1, sizeof addr.sun_path - 1, "vek.fontconfig.%ld",
                              static_cast<long>(::getpid()));
  const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0) return true;  // kept open to the end
  const bool taken = errno == EADDRINUSE;
  ::close(fd);
  return !taken;
}

}  // namespace

void EndFontconfigAtExit() {
  static std::once_flag once;
  std::call_once(once, [] {
    // fontconfig keeps its configuration until FcFini; without it every
    // program that drew text would end with memory still held.
    if (ClaimEnd()) std::atexit([] { FcFini(); });
  });
}

}  // namespace gdi
