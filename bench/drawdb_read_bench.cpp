// Reading every record of a 500,000-element drawing through the reader
// (open, ODB_HEAD, then ODB_RTN / ODB_REST_RECORD / ODB_GET / ODB_SKP per
// element, close) against the floor: the same file mapped, its records
// mapped in at once as ODB_HEAD does, its index checked and every record
// copied out with no reader call between. The floor is the work no reader
// that maps the file can skip, so "reader / floor" is what the reader's own
// calls cost; goal: at most 1.8. Reading the file's bytes once with read()
// is measured too, for scale.
//
// Each round runs read(), the reader, read() again, the floor and
// open-and-close alone one after the other, so a drift of the machine's
// speed touches all of them alike; figures are medians over the rounds (at
// least 20) of each round's ratios.
// After the table the program prints one line for scripts:
//   ratio_vs_floor <median reader/floor> target 1.8
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/image.h"
#include "maker/drawdb/reader.h"
#include "maker/drawdb/records.h"
#include "platform/kernel/named_objects.h"

namespace {

constexpr double kTargetVsFloor = 1.8;
constexpr size_t kMinRounds = 20;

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

// The record buffer every reading loop copies into (the largest record),
// on the heap as callers' buffers are: the compiler cannot tell that stores
// into it leave the reader's state alone.
uint8_t* RecordBuffer() {
  static std::vector<uint8_t> buffer(65535);
  return buffer.data();
}

double ReadWithReader(const std::string& path) {
  const double t0 = Now();
  DBCB cb{};
  if (ODB_OPEN_forREAD(&cb, path.c_str()) != 0) std::abort();
  uint8_t* record = RecordBuffer();
  ODB_HEAD(&cb);
  int32_t pos, len;
  int64_t total = 0;
  while (ODB_RTN(&cb, &pos) == 0) {
    ODB_REST_RECORD(&cb, &len);
    if (len >= 2) total += ODB_GET(&cb, record, len);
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

double MapCheckCopy(const std::string& path) {
  const double t0 = Now();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) std::abort();
  const size_t size = static_cast<size_t>(st.st_size);
  void* view = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  if (view == MAP_FAILED) std::abort();
  DrawDbImage img;
  if (!DrawDb_ValidateImage(static_cast<const uint8_t*>(view), size, &img, nullptr)) std::abort();
  const uint8_t* index = img.SectionData(kSecIndex);
  const uint8_t* records = img.SectionData(kSecRecords);
  Kernel_PrefetchView(records, img.sec[kSecRecords].length);  // as ODB_HEAD does
  uint8_t* record = RecordBuffer();
  int64_t total = 0;
  for (uint32_t i = 0; i < img.dir.element_count; ++i) {
    uint32_t offset, length;
    std::memcpy(&offset, index + static_cast<size_t>(i) * 8, 4);
    std::memcpy(&length, index + static_cast<size_t>(i) * 8 + 4, 4);
    DrawDbWalk_CopyRecord(record, records + offset, length);
    total += length;
  }
  benchmark::DoNotOptimize(total);
  ::munmap(view, size);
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

struct Round {
  double read, reader, open, floor;
};

// Every round of every run (repetitions add to it), for the closing line.
std::vector<Round> g_rounds;

// The reader and the floor each run straight after a read() of the file, so
// both start from the same state of the caches.
Round RunRound(const std::string& path) {
  Round r;
  r.read = ReadWithRead(path);
  r.reader = ReadWithReader(path);
  r.read = (r.read + ReadWithRead(path)) / 2;
  r.floor = MapCheckCopy(path);
  r.open = OpenOnly(path);
  return r;
}

template <class F>
double MedianOf(const std::vector<Round>& rounds, F value) {
  std::vector<double> v;
  v.reserve(rounds.size());
  for (const Round& r : rounds) v.push_back(value(r));
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double ReaderVsFloor(const std::vector<Round>& rounds) {
  return MedianOf(rounds, [](const Round& r) { return r.reader / r.floor; });
}

void BM_DrawDbReadAll(benchmark::State& state) {
  static BigDrawing big;
  std::vector<Round> rounds;
  for (auto _ : state) rounds.push_back(RunRound(big.path));
  // A short run (--benchmark_min_time) still gives a median worth quoting.
  while (rounds.size() < kMinRounds) rounds.push_back(RunRound(big.path));
  state.counters["rounds"] = static_cast<double>(rounds.size());
  state.counters["open_ms"] = MedianOf(rounds, [](const Round& r) { return r.open; }) * 1e3;
  state.counters["reader_ms"] = MedianOf(rounds, [](const Round& r) { return r.reader; }) * 1e3;
  state.counters["floor_ms"] = MedianOf(rounds, [](const Round& r) { return r.floor; }) * 1e3;
  state.counters["read_ms"] = MedianOf(rounds, [](const Round& r) { return r.read; }) * 1e3;
  state.counters["ratio"] = MedianOf(rounds, [](const Round& r) { return r.reader / r.read; });
  state.counters["floor_ratio"] = MedianOf(rounds, [](const Round& r) { return r.floor / r.read; });
  state.counters["ratio_vs_floor"] = ReaderVsFloor(rounds);
  g_rounds.insert(g_rounds.end(), rounds.begin(), rounds.end());
}
// No fixed time: --benchmark_min_time shortens or lengthens a run, which
// never has fewer than kMinRounds rounds.
BENCHMARK(BM_DrawDbReadAll)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_rounds.empty()) {
    std::printf("ratio_vs_read %.2f\n", MedianOf(g_rounds, [](const Round& r) { return r.reader / r.read; }));
    std::printf("ratio_vs_floor %.2f target %.1f\n", ReaderVsFloor(g_rounds), kTargetVsFloor);
  }
  return 0;
}
