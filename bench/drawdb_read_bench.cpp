// Reading every record of a 500,000-element drawing through the reader
// (open, ODB_HEAD, then ODB_REST_RECORD / ODB_GET / ODB_SKP per element,
// close) against reading the same file's bytes once with read(), in the
// same run. "ratio" is reader time / read() time; goal: at most 3.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/reader.h"
#include "maker/drawdb/records.h"

namespace {

double Now() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

struct BigDrawing {
  std::string dir, path;
  BigDrawing() {
    char t[] = "/tmp/vek-drawdb-bench-XXXXXX";
    dir = mkdtemp(t);
    path = dir + "/BIG.DRW";
    DrawDbDrawing d;
    DrawDb_InitNewDefaults(&d);
    const int16_t a = DrawDb_RegisterAttr(&d, kAttrLine, 1, 0, nullptr);
    d.records.reserve(500000);
    for (int i = 0; i < 500000; ++i) {
      DrawDbRecordBuilder r(i % 3 == 0 ? 1 : i % 3 == 1 ? 2 : 4, static_cast<int16_t>(1 + i % 50), 1, a);
      r.F64(i).F64(i * 0.5);
      if (i % 3) r.F64(i + 10.0);
      if (i % 3 == 1) r.F64(i + 20.0);
      DrawDb_Append(&d, r.Bytes());
    }
    std::string error;
    if (!DrawDb_Save(path, d, &error)) std::abort();
  }
  ~BigDrawing() { std::filesystem::remove_all(dir); }
};

double ReadWithReader(const std::string& path) {
  const double t0 = Now();
  DBCB cb{};
  if (ODB_OPEN_forREAD(&cb, path.c_str()) != 0) std::abort();
  static std::vector<uint8_t> buf(65535);
  ODB_HEAD(&cb);
  int32_t pos, len, total = 0;
  while (ODB_RTN(&cb, &pos) == 0) {
    ODB_REST_RECORD(&cb, &len);
    if (len >= 2) total += ODB_GET(&cb, buf.data(), len);
    ODB_SKP(&cb);
  }
  ODB_CLOSE(&cb);
  benchmark::DoNotOptimize(total);
  return Now() - t0;
}

// Open and close alone: the checks made at open, apart from the walk.
double OpenOnly(const std::string& path) {
  const double t0 = Now();
  DBCB cb{};
  if (ODB_OPEN_forREAD(&cb, path.c_str()) != 0) std::abort();
  ODB_CLOSE(&cb);
  return Now() - t0;
}

double ReadWithRead(const std::string& path) {
  const double t0 = Now();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  static std::vector<char> buf(1 << 20);
  ssize_t n, total = 0;
  while ((n = ::read(fd, buf.data(), buf.size())) > 0) total += n;
  ::close(fd);
  benchmark::DoNotOptimize(total);
  return Now() - t0;
}

void BM_DrawDbReadAll(benchmark::State& state) {
  static BigDrawing big;
  double t_reader = 0, t_read = 0, t_open = 0;
  for (auto _ : state) {
    t_read += ReadWithRead(big.path);
    t_reader += ReadWithReader(big.path);
    state.PauseTiming();
    t_open += OpenOnly(big.path);
    state.ResumeTiming();
  }
  state.counters["open_ms"] = t_open / state.iterations() * 1e3;
  state.counters["reader_ms"] = t_reader / state.iterations() * 1e3;
  state.counters["read_ms"] = t_read / state.iterations() * 1e3;
  state.counters["ratio"] = t_reader / t_read;  // goal: at most 3
}
BENCHMARK(BM_DrawDbReadAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
