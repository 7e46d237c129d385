// Cost of placing print sheets: 100,000 generated sheets per iteration
// through VekPrn_LayoutCalc (mixed scale selections, papers, roll paper,
// binding margins, printable areas of a fake printer and of machines), with
// no file access. The placement traces as it does in a program, to the
// debug monitor, and none runs (the benchmark's own run folder): that is
// what an operator's placement costs, where a trace line is a clock read
// and is not formatted. The baseline copies the same records in the same
// run; "ratio" is placing over copying, to catch regressions (no goal).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/print/page_caps.h"
#include "platform/print/testing/fake_page_caps.h"
#include "toolframe/placement/layout.h"
#include "toolframe/placement/print_areas.h"
#include "toolframe/printsheet/print_condition.h"

namespace {

constexpr int kSheets = 100000;
constexpr int kPool = 4096;

struct Job {
  VekPrintCondition sheet;
  int use_printable_area;
  const char* printer;
};

double Now() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state_ >> 33);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  double Between(double lo, double hi) { return lo + (hi - lo) * (Next() / 2147483648.0); }

 private:
  uint64_t state_;
};

int PenRastByMachine(int machine_id) { return machine_id == 102 ? 1 : 0; }

std::vector<Job> MakeJobs() {
  static const int kSelections[] = {-3, -3, -2, -2, -1, 150, 50, 0};
  static const int kMachines[] = {101, 102, 8042, -8030, 4242};
  static const char* kPrinters[] = {nullptr, "Office600", "Missing"};
  Random random(20240601);
  std::vector<Job> jobs(kPool);
  for (Job& job : jobs) {
    VekPrintCondition& s = job.sheet;
    std::memset(&s, 0, sizeof s);
    s.version_first = 300;
    s.version_second = 300;
    s.output_code = static_cast<uint16_t>(random.Below(10) == 0 ? 4 : 1);
    s.machine_id = kMachines[random.Below(5)];
    s.scale_selection = static_cast<int16_t>(kSelections[random.Below(8)]);
    s.placement_state = static_cast<uint8_t>(1 + random.Below(2));
    int paper = random.Below(10);
    if (paper < 6) {
      VekPaper_SetSeries(&s.paper, 2 + random.Below(2), 1 + random.Below(2), random.Below(7));
    } else if (paper < 9) {
      VekPaper_SetCustom(&s.paper, static_cast<float>(random.Between(200, 1200)),
                         static_cast<float>(random.Between(200, 1200)));
    } else {
      s.paper.paper_kind = static_cast<int16_t>(19 + random.Below(5));
    }
    if (random.Below(5) == 0) s.paper.feed_kind = kVekFeedKindRoll;
    s.binding_side = static_cast<uint8_t>(1 + random.Below(2));
    if (random.Below(3) == 0) s.binding_margin_mm = static_cast<uint16_t>(random.Below(30));
    s.no_margin = static_cast<uint8_t>(random.Below(20) == 0);
    // Now and then a drawing without width: the refusal path.
    s.extent_x = random.Below(100) == 0 ? 0.0 : random.Between(10, 3000);
    s.extent_y = random.Between(10, 3000);
    job.use_printable_area = random.Below(2);
    job.printer = kPrinters[random.Below(3)];
  }
  return jobs;
}

void BM_LayoutCalc100k(benchmark::State& state) {
  // A run folder of its own: a monitor the user runs must not take the lines.
  char run[] = "/tmp/vek-placebench-XXXXXX";
  if (!::mkdtemp(run)) {
    state.SkipWithError("cannot make a run folder");
    return;
  }
  ::setenv("VEK_RUNDIR", run, 1);
  auto printers = std::make_shared<PrnFakeCapsSource>();
  printers->AddPrinter("Office600", PrnFakeCapsSource::A4At600Dpi());
  PrnCapsScopedOverride scope(printers);
  VekPrn_SetPenRastQuery(&PenRastByMachine);
  // Every machine of the jobs is entered, so no definition file is read.
  VekPrn_SetMachineOutputKind(101, 2);
  VekPrn_SetMachineOutputKind(102, 1);
  VekPrn_SetMachineOutputKind(8030, 4);
  VekPrn_SetMachineOutputKind(8042, 5);
  VekPrn_SetMachineOutputKind(4242, -1);
  const std::vector<Job> jobs = MakeJobs();

  VekPrintCondition work;
  double t_place = 0;
  double t_copy = 0;
  for (auto _ : state) {
    double a = Now();
    for (int i = 0; i < kSheets; ++i) {
      const Job& job = jobs[i % kPool];
      std::memcpy(&work, &job.sheet, sizeof work);
      benchmark::DoNotOptimize(work);
      benchmark::ClobberMemory();
    }
    double b = Now();
    for (int i = 0; i < kSheets; ++i) {
      const Job& job = jobs[i % kPool];
      std::memcpy(&work, &job.sheet, sizeof work);
      int code = VekPrn_LayoutCalc(&work, job.use_printable_area, job.printer);
      benchmark::DoNotOptimize(code);
      benchmark::DoNotOptimize(work);
      benchmark::ClobberMemory();
    }
    double c = Now();
    t_copy += b - a;
    t_place += c - b;
  }
  VekPrn_SetPenRastQuery(nullptr);
  VekPrn_ClearMachineOutputKinds();
  ::unsetenv("VEK_RUNDIR");
  std::error_code ec;
  std::filesystem::remove_all(run, ec);
  double sheets = static_cast<double>(kSheets) * static_cast<double>(state.iterations());
  state.counters["sheets_per_s"] = t_place > 0 ? sheets / t_place : 0;
  state.counters["copies_per_s"] = t_copy > 0 ? sheets / t_copy : 0;
  state.counters["ratio"] = t_copy > 0 ? t_place / t_copy : 0;
}
BENCHMARK(BM_LayoutCalc100k)->Unit(benchmark::kMillisecond);

}  // namespace
