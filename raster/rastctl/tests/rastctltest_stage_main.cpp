// Stands in for a stage program of the raster controller (built once per
// program: rastctltest-drawrast, -drw2dib, -fontdib, -dib2rtl). Each run
// leaves "<n>.<program>" in $RASTCTL_RECORD_DIR: its arguments, one a
// line, then "--" and the parameter file it was given. The RTL stand-in
// writes the RTL file its parameter file names. $RASTCTL_FAIL naming the
// program makes it end with 1; $RASTCTL_STOP naming it sets the stop flag
// of machine 8651 first.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/kernel/paths.h"
#include "spooler/state/vek_state.h"

namespace {

std::string Native(const char* path) { return Kernel_MapPath(path, PathMust::MayCreate).value_or(path); }

std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  const char* dir = std::getenv("RASTCTL_RECORD_DIR");
  if (!dir || argc < 2) return 1;
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
  const std::string name = self.substr(self.find('-') + 1);
  // FONTDIB's parameter file is its second argument.
  const std::string param = Native(argv[name == "fontdib" && argc > 2 ? 2 : 1]);
  int n = 1;
  while (std::filesystem::exists(std::string(dir) + "/" + std::to_string(n) + "." + name)) ++n;
  std::ofstream record(std::string(dir) + "/" + std::to_string(n) + "." + name, std::ios::binary);
  for (int i = 1; i < argc; ++i) record << argv[i] << "\n";
  const std::string lines = Text(param);
  record << "--\n" << lines;
  if (const char* stop = std::getenv("RASTCTL_STOP"); stop && name == stop) {
    VekState_StopGetInit();
    VekState_StopSet(8651, 1);
    VekState_StopGetTerm();
  }
  if (const char* fail = std::getenv("RASTCTL_FAIL"); fail && name == fail) return 1;
  if (name == "dib2rtl") {
    const size_t first = lines.find('\n'), second = lines.find('\n', first + 1);
    std::string rtl = lines.substr(first + 1, second - first - 1);
    if (!rtl.empty() && rtl.back() == '\r') rtl.pop_back();
    std::ofstream(Native(rtl.c_str()), std::ios::binary) << "RTL";
  }
  return 0;
}
