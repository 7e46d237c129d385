// Costs of the path layer against the plain Linux calls it stands on.
//
// Goals: opening an existing file by its exact Windows text costs at most
// 2x opening its native path; GetFileAttributes of a name differing in case
// in a folder of 10 000 files at most 1.5x one listing of that folder.
// Each benchmark times its baseline in the same run and reports "ratio".
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/config.h"
#include "platform/kernel/files.h"

namespace {

class BenchRoot {
 public:
  BenchRoot() {
    char tmpl[] = "/tmp/vek-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    root = tmpl;
    std::ofstream(root + "/vek.conf") << "[drives]\nC = .\n";
    ::setenv("VEK_ROOT", root.c_str(), 1);
    Kernel_ConfigReload();
    std::filesystem::create_directories(root + "/spool/101");
    std::ofstream(root + "/spool/101/JOB00001.WF") << "data";
    std::filesystem::create_directories(root + "/big");
    for (int i = 0; i < 10000; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/big/file%05d.txt", i);
      std::ofstream(root + name) << "x";
    }
  }
  ~BenchRoot() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string root;
};

BenchRoot& benchRoot() {
  static BenchRoot r;
  return r;
}

// <chrono> does not build with the CP932 execution character set (its
// unit names hold "µ"); the monotonic clock serves.
double now() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_OpenExactWindowsText(benchmark::State& state) {
  const std::string native = benchRoot().root + "/spool/101/JOB00001.WF";
  const char* windows = "C:\\spool\\101\\JOB00001.WF";
  constexpr int kBatch = 200;
  double t_native = 0, t_windows = 0;
  for (auto _ : state) {
    auto a = now();
    for (int i = 0; i < kBatch; ++i) {
      int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
      benchmark::DoNotOptimize(fd);
      ::close(fd);
    }
    auto b = now();
    for (int i = 0; i < kBatch; ++i) {
      HANDLE h = CreateFile(windows, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
      if (h == INVALID_HANDLE_VALUE) state.SkipWithError("CreateFile failed");
      CloseHandle(h);
    }
    auto c = now();
    t_native += (b - a);
    t_windows += (c - b);
  }
  state.counters["native_us"] = t_native / (state.iterations() * kBatch) * 1e6;
  state.counters["windows_us"] = t_windows / (state.iterations() * kBatch) * 1e6;
  state.counters["ratio"] = t_windows / t_native;  // goal: at most 2
}
BENCHMARK(BM_OpenExactWindowsText);

void BM_AttributesOfOtherCaseIn10000(benchmark::State& state) {
  const std::string folder = benchRoot().root + "/big";
  const char* windows = "C:\\BIG\\FILE05000.TXT";
  double t_list = 0, t_attr = 0;
  for (auto _ : state) {
    auto a = now();
    DIR* dir = ::opendir(folder.c_str());
    size_t n = 0;
    while (struct dirent* e = ::readdir(dir)) {
      benchmark::DoNotOptimize(e->d_name[0]);
      ++n;
    }
    ::closedir(dir);
    benchmark::DoNotOptimize(n);
    auto b = now();
    DWORD attributes = GetFileAttributes(windows);
    if (attributes == INVALID_FILE_ATTRIBUTES) state.SkipWithError("GetFileAttributes failed");
    auto c = now();
    t_list += (b - a);
    t_attr += (c - b);
  }
  state.counters["listing_us"] = t_list / state.iterations() * 1e6;
  state.counters["attributes_us"] = t_attr / state.iterations() * 1e6;
  state.counters["ratio"] = t_attr / t_list;  // goal: at most 1.5
}
BENCHMARK(BM_AttributesOfOtherCaseIn10000);

}  // namespace
