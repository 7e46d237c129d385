// 2048-byte request/reply exchanges over one Nmp_ connection against the
// same exchanges over a bare AF_UNIX socketpair, in the same run. The ratio
// (Nmp_ rate / bare rate) is printed at the end; the goal is at least 0.8.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "toolframe/nmp/nmp.h"

namespace {

constexpr size_t kBlock = 2048;

bool readAll(int fd, char* p, size_t n) {
  while (n) {
    ssize_t r = ::read(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool writeAll(int fd, const char* p, size_t n) {
  while (n) {
    ssize_t r = ::write(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

void BM_BareSocketpair(benchmark::State& state) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
    state.SkipWithError("socketpair");
    return;
  }
  std::thread echo([fd = fds[1]] {
    char buf[kBlock];
    while (readAll(fd, buf, kBlock) && writeAll(fd, buf, kBlock)) {
    }
  });
  char buf[kBlock] = {};
  for (auto _ : state) {
    writeAll(fds[0], buf, kBlock);
    readAll(fds[0], buf, kBlock);
  }
  ::shutdown(fds[0], SHUT_RDWR);
  echo.join();
  ::close(fds[0]);
  ::close(fds[1]);
  state.SetItemsProcessed(state.iterations());
}

void BM_NmpExchange(benchmark::State& state) {
  char tmpl[] = "/tmp/vek-bench-XXXXXX";
  if (!::mkdtemp(tmpl)) return;
  ::setenv("VEK_RUNDIR", tmpl, 1);
  HANDLE server = Nmp_MakePipe("\\PIPE\\BENCH", PIPE_ACCESS_DUPLEX, 0, 4096);
  std::thread echo([server] {
    if (!Nmp_Connect(server)) return;
    char buf[kBlock];
    DWORD n = 0;
    while (Nmp_Read(server, buf, kBlock, &n) && Nmp_Write(server, buf, kBlock, &n)) {
    }
  });
  HANDLE client = Nmp_Open("\\PIPE\\BENCH");
  char buf[kBlock] = {};
  DWORD n = 0;
  for (auto _ : state) {
    Nmp_Write(client, buf, kBlock, &n);
    Nmp_Read(client, buf, kBlock, &n);
  }
  Nmp_Close(client);
  echo.join();
  Nmp_Close(server);
  std::filesystem::remove_all(tmpl);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_BareSocketpair)->UseRealTime();
BENCHMARK(BM_NmpExchange)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double bare = 0, nmp = 0;
    for (auto& [name, time] : times_) {
      if (name.find("BM_BareSocketpair") == 0) bare = time;
      if (name.find("BM_NmpExchange") == 0) nmp = time;
    }
    if (bare > 0 && nmp > 0) std::printf("pipe_exchange: Nmp_ rate / bare rate = %.2f (goal >= 0.80)\n", bare / nmp);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
