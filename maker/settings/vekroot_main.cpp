// vekroot: creates a suite root (init DIR) and shows what the settings
// library answers on $VEK_ROOT (show).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "maker/settings/root.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/program_usage.h"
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

const KernelProgram kVekroot{
    "vekroot",
    "usage: vekroot init DIR   create a suite root in DIR (or add what is missing)\n"
    "       vekroot show       show what the settings library answers on $VEK_ROOT\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekroot);
  if (argc < 2) return Kernel_UsageError(kVekroot, "no command given");
  std::string command = argv[1];
  if (command == "init") {
    if (argc < 3) return Kernel_UsageError(kVekroot, "init needs the folder DIR");
    if (argc > 3) return Kernel_BadArgument(kVekroot, argv[3]);
    std::string message;
    // The root names programs the suite runs: nothing of it may be open to
    // other users, not even between a file's creation and its closing.
    ::umask(077);
    int rc = VekRoot_Init(argv[2], &message);
    // Messages are CP932; on a terminal stderr turns them into UTF-8.
    std::fprintf(rc == 0 ? stdout : stderr, "%s\n", message.c_str());
    return rc;
  }
  if (command == "show") {
    if (argc > 2) return Kernel_BadArgument(kVekroot, argv[2]);
    std::string text;
    int rc = VekRoot_Show(&text);
    std::fflush(stdout);
    WriteBytes(rc == 2 ? STDERR_FILENO : STDOUT_FILENO, text);
    return rc == 0 ? 0 : 1;
  }
  return Kernel_UsageError(kVekroot, "unknown command '" + Kernel_MessageText(argv[1]) + "'");
}
