// Cost of a typical debug trace line (a format with two numbers and a
// string) against baselines of the same run:
//  (a) with no monitor running, against formatting the same line with
//      snprintf into a buffer; goal: ratio below 1 (a line nobody reads is
//      not even formatted);
//  (b) with a monitor reading, against a bare write() of the same bytes (the
//      line and its zero) to an AF_UNIX stream socket whose peer reads them
//      the same way; goal: ratio at most 2.
// Each iteration runs a batch of lines and its baseline one after the
// other, so a drift of the machine's speed touches both alike. After the
// table the program prints one line per goal for scripts:
//   trace_no_monitor_vs_snprintf <ratio> target 1.0
//   trace_monitor_vs_write <ratio> target 2.0
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/pipes.h"

namespace {

constexpr int kBatch = 1000;
constexpr const char* kFormat = "sheet %d of %d: %s\n";
constexpr const char* kDrawing = "C:\\VEK\\DWG\\A1横_配置図.TUF";

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A run folder of our own, so no monitor of the machine's user answers.
class RunFolder {
 public:
  RunFolder() {
    char tmpl[] = "/tmp/vek-tracebench-XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    path_ = tmpl;
    ::setenv("VEK_RUNDIR", path_.c_str(), 1);
  }
  ~RunFolder() {
    ::unsetenv("VEK_RUNDIR");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::string path_;
};

// Reads whatever comes in large blocks until the stream ends, as a monitor
// that keeps up does.
class Drain {
 public:
  template <class Read>
  explicit Drain(Read read) : thread_([read] {
      std::vector<char> block(1 << 16);
      while (read(block.data(), block.size())) {
      }
    }) {}
  void join() { thread_.join(); }

 private:
  std::thread thread_;
};

struct Figures {
  double trace = 0;
  double baseline = 0;
};
Figures g_no_monitor;
Figures g_monitor;

void Report(benchmark::State& state, const Figures& f, const char* baseline_name) {
  const double lines = static_cast<double>(state.iterations()) * kBatch;
  state.counters["trace_ns"] = f.trace / lines * 1e9;
  state.counters[baseline_name] = f.baseline / lines * 1e9;
  state.counters["ratio"] = f.baseline > 0 ? f.trace / f.baseline : 0;
}

void BM_TraceNoMonitorVsSnprintf(benchmark::State& state) {
  RunFolder run;
  Figures f;
  char buffer[512];
  int failed = 0;
  for (auto _ : state) {
    const double a = Now();
    for (int i = 0; i < kBatch; ++i) {
      std::snprintf(buffer, sizeof buffer, kFormat, i, kBatch, kDrawing);
      benchmark::DoNotOptimize(buffer);
      benchmark::ClobberMemory();
    }
    const double b = Now();
    for (int i = 0; i < kBatch; ++i) failed += DbgPrt_Printf(kFormat, i, kBatch, kDrawing) < 0;
    const double c = Now();
    f.baseline += b - a;
    f.trace += c - b;
  }
  if (failed != state.iterations() * kBatch) state.SkipWithError("a monitor took lines: the run folder is not empty");
  Report(state, f, "snprintf_ns");
  g_no_monitor = f;
}
BENCHMARK(BM_TraceNoMonitorVsSnprintf)->Unit(benchmark::kMicrosecond);

void BM_TraceToMonitorVsWrite(benchmark::State& state) {
  RunFolder run;
  std::string name("\\\\.");
  name.append(kDbgPrtPipeName);
  HANDLE server = CreateNamedPipe(name.c_str(), PIPE_ACCESS_DUPLEX, 0, 1, 4096, 4096, 0, nullptr);
  if (server == INVALID_HANDLE_VALUE) {
    state.SkipWithError("cannot serve the trace pipe");
    return;
  }
  std::atomic<HANDLE> client{INVALID_HANDLE_VALUE};
  std::thread acceptor([&] {
    if (ConnectNamedPipe(server, nullptr)) client = Kernel_PipeTakeClient(server);
  });
  // The first line connects; the monitor takes it in its accept thread.
  const bool first = DbgPrt_Printf("trace bench\n") >= 0;
  acceptor.join();
  if (!first || client == INVALID_HANDLE_VALUE) {
    CloseHandle(server);
    state.SkipWithError("the trace did not reach the monitor");
    return;
  }
  const HANDLE monitor_end = client;
  Drain monitor([monitor_end](char* p, size_t n) {
    DWORD got = 0;
    return ReadFile(monitor_end, p, static_cast<DWORD>(n), &got, nullptr) != 0;
  });

  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
  // The whole-block read, as the monitor's pipe read does.
  Drain bare([fd = fds[1]](char* p, size_t n) {
    size_t done = 0;
    while (done < n) {
      const ssize_t r = ::read(fd, p + done, n - done);
      if (r <= 0) return false;
      done += static_cast<size_t>(r);
    }
    return true;
  });

  std::vector<std::string> lines(kBatch);
  for (int i = 0; i < kBatch; ++i) {
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, kFormat, i, kBatch, kDrawing);
    lines[i].assign(buffer, static_cast<size_t>(n) + 1);  // with its zero
  }
  Figures f;
  int lost = 0;
  for (auto _ : state) {
    const double a = Now();
    for (int i = 0; i < kBatch; ++i) lost += ::write(fds[0], lines[i].data(), lines[i].size()) != static_cast<ssize_t>(lines[i].size());
    const double b = Now();
    for (int i = 0; i < kBatch; ++i) lost += DbgPrt_Printf(kFormat, i, kBatch, kDrawing) < 0;
    const double c = Now();
    f.baseline += b - a;
    f.trace += c - b;
  }
  ::shutdown(fds[0], SHUT_RDWR);
  bare.join();
  ::close(fds[0]);
  ::close(fds[1]);
  CloseHandle(server);
  CloseHandle(monitor_end);  // ends the monitor's read; our next line finds it gone
  monitor.join();
  if (lost) state.SkipWithError("lines were lost: the monitor fell behind");
  Report(state, f, "write_ns");
  g_monitor = f;
}
BENCHMARK(BM_TraceToMonitorVsWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_no_monitor.baseline > 0)
    std::printf("trace_no_monitor_vs_snprintf %.2f target 1.0\n", g_no_monitor.trace / g_no_monitor.baseline);
  if (g_monitor.baseline > 0)
    std::printf("trace_monitor_vs_write %.2f target 2.0\n", g_monitor.trace / g_monitor.baseline);
  return 0;
}
