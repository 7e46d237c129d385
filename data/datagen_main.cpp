// vek_datagen HERSHEY_DIR COPYRIGHT_FILE OUT_DIR: writes the suite's data tree.
#include <cstdio>
#include <string>

#include "data/datagen.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vek_datagen HERSHEY_DIR COPYRIGHT_FILE OUT_DIR\n");
    return 2;
  }
  std::string error, log;
  bool ok = DataGen_Run(argv[1], argv[2], argv[3], &error, &log);
  std::fputs(log.c_str(), stdout);
  if (!ok) {
    std::fprintf(stderr, "vek_datagen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
