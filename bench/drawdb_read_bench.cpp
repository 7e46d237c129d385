// Reading every record of a 500,000-element drawing through the reader
// (open, ODB_HEAD, then ODB_REST_RECORD / ODB_GET / ODB_SKP per element,
// close) against reading the same file's bytes once with read(), in the
// same run. "ratio" is reader time / read() time; goal: at most 3.
// "floor_ratio" is what mapping alone allows: the same file mapped, its
// index checked and every record copied out with no reader call between
// (the work no reader that maps the file can skip), against read().
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/image.h"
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
  static std::vector<uint8_t> buf(65535);
  int64_t total = 0;
  for (uint32_t i = 0; i < img.dir.element_count; ++i) {
    uint32_t offset, length;
    std::memcpy(&offset, index + static_cast<size_t>(i) * 8, 4);
    std::memcpy(&length, index + static_cast<size_t>(i) * 8 + 4, 4);
    DrawDbWalk_Copy(buf.data(), records + offset, length);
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

void BM_DrawDbReadAll(benchmark::State& state) {
  static BigDrawing big;
  double t_reader = 0, t_read = 0, t_open = 0, t_floor = 0;
  for (auto _ : state) {
    t_read += ReadWithRead(big.path);
    t_reader += ReadWithReader(big.path);
    state.PauseTiming();
    t_open += OpenOnly(big.path);
    t_floor += MapCheckCopy(big.path);
    state.ResumeTiming();
  }
  state.counters["open_ms"] = t_open / state.iterations() * 1e3;
  state.counters["reader_ms"] = t_reader / state.iterations() * 1e3;
  state.counters["read_ms"] = t_read / state.iterations() * 1e3;
  state.counters["ratio"] = t_reader / t_read;  // goal: at most 3
  state.counters["floor_ratio"] = t_floor / t_read;
}
BENCHMARK(BM_DrawDbReadAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
