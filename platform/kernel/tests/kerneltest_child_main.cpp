// Test child program: prints its arguments, one per line as "[arg]", to the
// file named by $KERNELTEST_OUT (or standard output), then exits with the
// code given as the last argument when it is a number.
//
// "--sleep MS" as the first two arguments waits that long first (for tests
// that need a running child); "--cwd" prints the working folder after the
// arguments; "--sysinfo" prints the processors, physical memory and free
// disk of the working folder as the kernel reports them to this process.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/kernel/files.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (argc > 2 && std::strcmp(argv[1], "--sleep") == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
  FILE* out = stdout;
  if (const char* path = std::getenv("KERNELTEST_OUT")) out = std::fopen(path, "wb");
  if (!out) return 100;
  for (int i = 0; i < argc; ++i) std::fprintf(out, "[%s]\n", argv[i]);
  if (argc > 1 && std::strcmp(argv[1], "--cwd") == 0) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) std::fprintf(out, "cwd=%s\n", cwd);
  }
  if (argc > 1 && std::strcmp(argv[1], "--sysinfo") == 0) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    GlobalMemoryStatusEx(&memory);
    ULARGE_INTEGER free{};
    GetDiskFreeSpaceEx(nullptr, &free, nullptr, nullptr);
    std::fprintf(out, "cpus=%lu\nphys=%llu\nfree=%llu\n", static_cast<unsigned long>(info.dwNumberOfProcessors),
                 static_cast<unsigned long long>(memory.ullTotalPhys), static_cast<unsigned long long>(free.QuadPart));
  }
  if (argc > 1 && std::strcmp(argv[1], "--fds") == 0) {
    // Descriptors beyond the standard three that reached us.
    for (int fd = 3; fd < 256; ++fd)
      if (fcntl(fd, F_GETFD) != -1 && (out == stdout || fd != fileno(out))) std::fprintf(out, "fd=%d\n", fd);
  }
  if (out != stdout) std::fclose(out);
  if (argc > 1) {
    char* end = nullptr;
    long code = std::strtol(argv[argc - 1], &end, 10);
    if (end && *end == 0 && end != argv[argc - 1]) return static_cast<int>(code);
  }
  return 0;
}
