// vekroot: creates a suite root (init DIR) and shows what the settings
// library answers on $VEK_ROOT (show).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "maker/settings/root.h"
#include "platform/kernel/text.h"

namespace {

// The show lines are UTF-8 wherever they go (terminal, pipe or file), so
// they bypass the standard streams, which Kernel_InitProcess converts on a
// terminal only.
void WriteBytes(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: vekroot init DIR   create a suite root in DIR (or add what is missing)\n"
               "       vekroot show       show what the settings library answers on $VEK_ROOT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "init" && argc == 3) {
    std::string message;
    int rc = VekRoot_Init(argv[2], &message);
    // Messages are CP932; on a terminal stderr turns them into UTF-8.
    std::fprintf(rc == 0 ? stdout : stderr, "%s\n", message.c_str());
    return rc;
  }
  if (command == "show" && argc == 2) {
    std::string text;
    int rc = VekRoot_Show(&text);
    std::fflush(stdout);
    WriteBytes(rc == 2 ? STDERR_FILENO : STDOUT_FILENO, text);
    return rc == 0 ? 0 : 1;
  }
  return Usage();
}
