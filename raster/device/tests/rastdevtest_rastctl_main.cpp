// Stands in for the raster controller in the device side's tests. Its
// script is the file $RASTDEVTEST_SCRIPT (native path), one rule a line:
//   folder <native folder>  where Target.RT<thread> is written
//   passes <n>              the job's total: pass n ends 0, lower ones 99,
//                           higher ones 3 (no RTL)
//   code <pass> <code>      that pass ends with this code instead
//   nortl <pass>            that pass writes no RTL file
//   meet <n>                each run waits (up to 10 s) until n runs of
//                           its round have started, else ends with 42
//   log <native file>       one line a run: "pass P thread T", or
//                           "cleanup <record>" for an empty second line
// Like the controller it first deletes its thread's left-over RTL file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "raster/params/stage_params.h"

namespace fs = std::filesystem;

namespace {

void Log(const std::string& path, const std::string& line) {
  if (path.empty()) return;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd < 0) return;
  const std::string text = line + "\n";
  (void)!::write(fd, text.data(), text.size());  // one write: lines of runs at once stay whole
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  const char* script_path = std::getenv("RASTDEVTEST_SCRIPT");
  if (argc != 2 || !script_path) return 1;
  RastPrmControl control;
  if (!RastPrm_ReadControl(argv[1], &control)) return 1;

  std::string folder, log;
  long passes = 1, meet = 0;
  std::map<long, int> codes;
  std::set<long> no_rtl;
  std::ifstream script(script_path);
  for (std::string line; std::getline(script, line);) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "folder") in >> folder;
    else if (word == "passes") in >> passes;
    else if (word == "log") in >> log;
    else if (word == "meet") in >> meet;
    else if (word == "nortl") {
      long pass = 0;
      in >> pass;
      no_rtl.insert(pass);
    } else if (word == "code") {
      long pass = 0;
      int code = 0;
      in >> pass >> code;
      codes[pass] = code;
    }
  }
  if (control.sheetPath.empty()) {
    Log(log, "cleanup " + control.recordPath);
    return 0;
  }
  const long pass = control.pass, thread = control.thread;
  Log(log, "pass " + std::to_string(pass) + " thread " + std::to_string(thread));
  const std::string rtl = folder + "/Target.RT" + std::to_string(thread);
  std::error_code ignored;
  fs::remove(rtl, ignored);
  if (meet > 0) {
    std::ofstream(folder + "/started-" + std::to_string(pass)).put('x');
    const long first = pass - (pass - 1) % meet;
    int waits = 2000;  // 5 ms each
    for (long p = first; p < first + meet; ++p)
      while (!fs::exists(folder + "/started-" + std::to_string(p)))
        if (--waits < 0) return 42;
        else ::usleep(5000);
  }
  if (pass > passes) return 3;
  if (!no_rtl.count(pass)) std::ofstream(rtl) << "pass " << pass << " thread " << thread << "\n";
  if (auto it = codes.find(pass); it != codes.end()) return it->second;
  return pass == passes ? 0 : 99;
}
