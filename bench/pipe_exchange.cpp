// 2048-byte request/reply exchanges over one Nmp_ connection against the
// same exchanges over a bare AF_UNIX socketpair, in the same run. The ratio
// (Nmp_ rate / bare rate, from the real times; with
// --benchmark_repetitions the median of each side's repetitions) is printed
// at the end; the goal is at least 0.8. An exchange that fails stops its
// benchmark with the error, and then no ratio is printed and the program
// exits 1: a failing pipe must not look like a fast one. For scripts:
//   pipe_exchange_vs_socketpair <ratio> target 0.8
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_fd.h"
#include "platform/kernel/errors.h"
#include "toolframe/nmp/nmp.h"

namespace {

constexpr size_t kBlock = 2048;

void BM_BareSocketpair(benchmark::State& state) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
    state.SkipWithError("socketpair");
    return;
  }
  std::thread echo([fd = fds[1]] {
    char buf[kBlock];
    while (Bench_ReadAll(fd, buf, kBlock) && Bench_WriteAll(fd, buf, kBlock)) {
    }
  });
  char buf[kBlock] = {};
  for (auto _ : state) {
    if (!Bench_WriteAll(fds[0], buf, kBlock) || !Bench_ReadAll(fds[0], buf, kBlock)) {
      state.SkipWithError("a socketpair exchange failed");
      break;
    }
  }
  ::shutdown(fds[0], SHUT_RDWR);
  echo.join();
  ::close(fds[0]);
  ::close(fds[1]);
  state.SetItemsProcessed(state.iterations());
}

// Every call's result counts: a read or write that fails is a failed
// exchange, and so is a short count.
bool readBlock(HANDLE pipe, char* buf) {
  DWORD n = 0;
  return Nmp_Read(pipe, buf, kBlock, &n) && n == kBlock;
}
bool writeBlock(HANDLE pipe, const char* buf) {
  DWORD n = 0;
  return Nmp_Write(pipe, buf, kBlock, &n) && n == kBlock;
}

void BM_NmpExchange(benchmark::State& state) {
  char tmpl[] = "/tmp/vek-bench-XXXXXX";
  if (!::mkdtemp(tmpl)) {
    state.SkipWithError("cannot make a run folder");
    return;
  }
  ::setenv("VEK_RUNDIR", tmpl, 1);
  HANDLE server = Nmp_MakePipe("\\PIPE\\BENCH", PIPE_ACCESS_DUPLEX, 0, 4096);
  if (server == INVALID_HANDLE_VALUE) {
    std::filesystem::remove_all(tmpl);
    state.SkipWithError("Nmp_MakePipe failed");
    return;
  }
  std::thread echo([server] {
    if (!Nmp_Connect(server)) return;
    char buf[kBlock];
    while (readBlock(server, buf) && writeBlock(server, buf)) {
    }
  });
  HANDLE client = Nmp_Open("\\PIPE\\BENCH");
  if (client == INVALID_HANDLE_VALUE) {
    state.SkipWithError("Nmp_Open failed");
  } else {
    char buf[kBlock] = {};
    for (auto _ : state) {
      const char* failed = !writeBlock(client, buf) ? "Nmp_Write" : !readBlock(client, buf) ? "Nmp_Read" : nullptr;
      if (failed) {
        const std::string why = std::string("an exchange failed: ") + failed + ", error " + std::to_string(GetLastError());
        state.SkipWithError(why.c_str());
        break;
      }
    }
    Nmp_Close(client);
  }
  // Closing the server also ends an echo still waiting for its client.
  Nmp_Close(server);
  echo.join();
  std::filesystem::remove_all(tmpl);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_BareSocketpair)->UseRealTime();
BENCHMARK(BM_NmpExchange)->UseRealTime();

// Collects the real time per iteration of every repetition (never the
// aggregates: their "time" may be a standard deviation) and prints the ratio
// of the medians once all have run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) failed_ = true;
      else if (run.run_type == Run::RT_Iteration) times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double bare = median("BM_BareSocketpair");
    const double nmp = median("BM_NmpExchange");
    if (failed_ || bare <= 0 || nmp <= 0) return;
    std::printf("pipe_exchange: Nmp_ rate / bare rate = %.2f (goal >= 0.80)\n", bare / nmp);
    std::printf("pipe_exchange_vs_socketpair %.2f target 0.8\n", bare / nmp);
  }
  bool failed() const { return failed_; }

 private:
  double median(const std::string& name) {
    std::vector<double>& v = times_[name];
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  std::map<std::string, std::vector<double>> times_;
  bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.failed() ? 1 : 0;
}
