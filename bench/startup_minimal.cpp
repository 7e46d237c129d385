// The least a program of the suite could do at start: a C++ program built with
// the suite's flags that answers --help with its usage, as the programs the
// start-up benchmark measures do. It is their baseline.
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  const std::string usage = std::string("usage: ") + (argc > 0 ? argv[0] : "startup_minimal") + " [--help]\n";
  if (argc > 1 && std::strcmp(argv[1], "--help") != 0) {
    std::fprintf(stderr, "startup_minimal: unknown argument '%s'\n%s", argv[1], usage.c_str());
    return 2;
  }
  std::fputs(usage.c_str(), stdout);
  return 0;
}
