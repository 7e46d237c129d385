// Test child program: prints its arguments, one per line as "[arg]", to the
// file named by $KERNELTEST_OUT (or standard output), then exits with the
// code given as the last argument when it is a number.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/kernel/text.h"

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  FILE* out = stdout;
  if (const char* path = std::getenv("KERNELTEST_OUT")) out = std::fopen(path, "wb");
  if (!out) return 100;
  for (int i = 0; i < argc; ++i) std::fprintf(out, "[%s]\n", argv[i]);
  if (out != stdout) std::fclose(out);
  if (argc > 1) {
    char* end = nullptr;
    long code = std::strtol(argv[argc - 1], &end, 10);
    if (end && *end == 0 && end != argv[argc - 1]) return static_cast<int>(code);
  }
  return 0;
}
