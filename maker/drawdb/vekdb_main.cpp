// vekdb: creates, dumps, checks and samples drawings.
//   vekdb new PATH      an empty drawing with the new-drawing defaults
//   vekdb dump PATH     header, tables and elements as UTF-8 text
//   vekdb check PATH    exit 0 for a valid, consistent drawing
//   vekdb sample DIR    KINDS.DRW, IMAGES.DRW (+ bitmaps), STEP.DRW
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "platform/kernel/text.h"

namespace {

int Usage() {
  std::fputs("usage: vekdb new PATH | dump PATH | check PATH | sample DIR\n", stderr);
  return 2;
}

int Fail(const char* cmd, const std::string& path, const std::string& why) {
  std::fprintf(stderr, "vekdb %s: %s: %s\n", cmd, path.c_str(), why.c_str());
  return 1;
}

// UTF-8 straight to the descriptor: the text is already in its final form.
bool WriteOut(const std::string& text) {
  const char* p = text.data();
  size_t n = text.size();
  while (n > 0) {
    ssize_t w = ::write(STDOUT_FILENO, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (argc != 3) return Usage();
  const std::string cmd = argv[1], path = argv[2];
  std::string error;
  if (cmd == "new") {
    DrawDbDrawing d;
    DrawDb_InitNewDefaults(&d);
    if (!DrawDb_Save(path, d, &error)) return Fail("new", path, error);
    return 0;
  }
  if (cmd == "dump" || cmd == "check") {
    DrawDbDrawing d;
    if (!DrawDb_Load(path, &d, &error)) return Fail(cmd.c_str(), path, error);
    if (cmd == "dump") return WriteOut(DrawDb_DumpText(d)) ? 0 : 1;
    error = DrawDb_CheckConsistency(d);
    if (!error.empty()) return Fail("check", path, error);
    return 0;
  }
  if (cmd == "sample") {
    if (!DrawDb_WriteSamples(path, &error)) return Fail("sample", path, error);
    return 0;
  }
  return Usage();
}
