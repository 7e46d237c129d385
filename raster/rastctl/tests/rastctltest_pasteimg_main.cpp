// Stands in for the paste program in the image stage's tests: keeps a copy
// of each parameter file it is given in $RASTCTL_RECORD_DIR (1.prm, 2.prm,
// ...) and ends with 0.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/kernel/paths.h"

int main(int argc, char** argv) {
  const char* dir = std::getenv("RASTCTL_RECORD_DIR");
  if (argc != 2 || !dir) return 1;
  auto native = Kernel_MapPath(argv[1], PathMust::Exist);
  if (!native) return 2;
  int n = 1;
  while (std::filesystem::exists(std::string(dir) + "/" + std::to_string(n) + ".prm")) ++n;
  std::error_code ec;
  std::filesystem::copy_file(*native, std::string(dir) + "/" + std::to_string(n) + ".prm", ec);
  return ec ? 3 : 0;
}
