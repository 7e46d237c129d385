// A listed program of stopall's tests that ignores SIGTERM: only a kill
// ends it.
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "platform/kernel/text.h"

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    static const char usage[] = "usage: stopalltest-stubborn   sleeps until killed, ignoring SIGTERM\n";
    return write(1, usage, sizeof usage - 1) < 0 ? 1 : 0;
  }
  signal(SIGTERM, SIG_IGN);
  for (int i = 0; i < 600; ++i) sleep(1);
  return 0;
}
