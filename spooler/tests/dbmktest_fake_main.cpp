// Stands in for VEKDBMK.EXE in the down-level tests. $DBMKTEST_MODE says
// what it does: "ok" copies the source to the target and exits 0, "fail"
// writes the target and exits 3, "nowrite" exits 0 without a target. Its
// arguments, one per line, and then the parameter file's bytes go to the
// native file $DBMKTEST_OUT.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/text.h"

namespace {

std::string Contents(const char* path) {
  std::string bytes;
  if (FILE* f = crt_fopen(path, "rb")) {
    char buffer[256];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
    std::fclose(f);
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  const char* mode = std::getenv("DBMKTEST_MODE");
  const std::string how = mode ? mode : "ok";
  if (const char* out = std::getenv("DBMKTEST_OUT")) {
    std::string record;
    for (int i = 0; i < argc; ++i) record += std::string(argv[i]) + "\n";
    if (argc == 6) record += Contents(argv[4]);
    if (FILE* f = crt_fopen(out, "wb")) {
      std::fwrite(record.data(), 1, record.size(), f);
      std::fclose(f);
    }
  }
  if (argc < 3) return 1;
  if (how == "nowrite") return 0;
  if (!CopyFile(argv[1], argv[2], FALSE)) return 2;
  return how == "fail" ? 3 : 0;
}
