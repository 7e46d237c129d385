// The DXF converter on a generated file of 200,000 entities (lines, arcs,
// circles, bulged polylines, TEXT, MTEXT, inserts of a small block,
// hatches): the whole conversion into a drawing in memory against our reader
// alone (tags and document, nothing done with the entities). Both rates are
// entities per second; "ratio" is conversion rate / parse rate, goal at
// least 0.5: the mapping may cost no more than the reading it starts from.
// Peak memory (maximum resident set) is reported for the whole run.
// After the table the program prints one line for scripts:
//   ratio <median conversion/parse rate> target 0.5
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "outside/xchgcad/dxf_convert.h"
#include "outside/xchgcad/dxf_doc.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"

extern char** environ;

namespace {

// Numerator of both rates: 200,000 entities converted in 0.5 s is 400,000 entities/s.
constexpr int kEntities = 200000;
constexpr double kTarget = 0.5;

double Now() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Builds DXF text as line pairs, group code then value; each method appends one pair and returns
// *this for chaining, with b as the number buffer.
struct Tags {
  std::string s;
  char b[64];
  Tags& T(int code, const std::string& v) {
    std::snprintf(b, sizeof b, "%d\n", code);
    s += b;
    s += v;
    s += '\n';
    return *this;
  }
  Tags& N(int code, double v) {
    // Reals get six decimals: code 40 and 2.5 give "40\n2.500000\n".
    std::snprintf(b, sizeof b, "%d\n%.6f\n", code, v);
    s += b;
    return *this;
  }
  Tags& I(int code, long v) {
    std::snprintf(b, sizeof b, "%d\n%ld\n", code, v);
    s += b;
    return *this;
  }
};

std::string Generate() {
  Tags t;
  t.T(0, "SECTION").T(2, "HEADER").T(9, "$ACADVER").T(1, "AC1015").T(9, "$INSUNITS").I(70, 4).T(0, "ENDSEC");
  // The block MARK, a line and a circle, which the INSERT entities refer to.
  t.T(0, "SECTION").T(2, "BLOCKS").T(0, "BLOCK").T(8, "0").T(2, "MARK").I(70, 0).N(10, 0).N(20, 0).N(30, 0);
  t.T(0, "LINE").T(8, "0").N(10, 0).N(20, 0).N(11, 1).N(21, 1);
  t.T(0, "CIRCLE").T(8, "0").N(10, 0).N(20, 0).N(40, 0.5).T(0, "ENDBLK").T(0, "ENDSEC");
  t.T(0, "SECTION").T(2, "ENTITIES");
  // The kinds take turns by i % 8, 25,000 each, on a 1000-column grid 10 units apart over 20
  // layers: i = 1234 is a CIRCLE of colour 3 at (2340, 10) on L14.
  for (int i = 0; i < kEntities; ++i) {
    const double x = (i % 1000) * 10.0, y = (i / 1000) * 10.0;
    const std::string layer = "L" + std::to_string(i % 20);
    switch (i % 8) {
      case 0: t.T(0, "LINE").T(8, layer).N(10, x).N(20, y).N(11, x + 5).N(21, y + 3); break;
      case 1: t.T(0, "ARC").T(8, layer).N(10, x).N(20, y).N(40, 3).N(50, 10).N(51, 200); break;
      case 2: t.T(0, "CIRCLE").T(8, layer).I(62, 1 + i % 7).N(10, x).N(20, y).N(40, 2); break;
      case 3:
        t.T(0, "LWPOLYLINE").T(8, layer).I(90, 4).I(70, 0).N(10, x).N(20, y).N(10, x + 3).N(20, y).N(42, 0.5);
        t.N(10, x + 6).N(20, y).N(10, x + 6).N(20, y + 4);
        break;
      case 4: t.T(0, "TEXT").T(8, layer).N(10, x).N(20, y).N(40, 2.5).T(1, "TEXT " + std::to_string(i)); break;
      case 5: t.T(0, "MTEXT").T(8, layer).N(10, x).N(20, y).N(40, 2).I(71, 1).T(1, "{\\H1.2x;first}\\Psecond"); break;
      case 6: t.T(0, "INSERT").T(8, layer).T(2, "MARK").N(10, x).N(20, y).N(41, 2).N(42, 2).N(50, 30); break;
      case 7:
        t.T(0, "HATCH").T(8, layer).N(10, 0).N(20, 0).N(30, 0).T(2, "SOLID").I(70, 1).I(71, 0).I(91, 1);
        t.I(92, 3).I(72, 0).I(73, 1).I(93, 4).N(10, x).N(20, y).N(10, x + 4).N(20, y).N(10, x + 4).N(20, y + 4);
        t.N(10, x).N(20, y + 4).I(97, 0).I(75, 0).I(76, 1).I(98, 0);
        break;
    }
  }
  t.T(0, "ENDSEC").T(0, "EOF");
  return t.s;
}

// A suite root made by vekroot init: fonts, fill patterns and paint colours.
struct BenchRoot {
  std::string dir;
  // Runs vekroot init into a fresh /tmp folder, points VEK_ROOT and VEK_RUNDIR there and reloads
  // the configuration so the converter reads that root; the destructor deletes the folder.
  BenchRoot() {
    char pattern[] = "/tmp/vek-xchgcad-bench-XXXXXX";
    dir = mkdtemp(pattern);
    std::filesystem::create_directories(dir + "/root");
    std::string prog = Kernel_ProgramFolder() + "/vekroot", root = dir + "/root";
    char* argv[] = {prog.data(), const_cast<char*>("init"), root.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv, environ) == 0) waitpid(pid, nullptr, 0);
    setenv("VEK_ROOT", root.c_str(), 1);
    setenv("VEK_RUNDIR", dir.c_str(), 1);
    Kernel_ConfigReload();
  }
  ~BenchRoot() { std::filesystem::remove_all(dir); }
};

struct Round {
  double convert, parse;
};
std::vector<Round> g_rounds;

// Sorts a copy; an even count averages the middle two, {4, 1, 3, 2} giving 2.5, and an empty one
// gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_XchgcadConvert(benchmark::State& state) {
  // Both are made on the first call, before the timed loop, and reused afterwards.
  static BenchRoot root;
  static const std::string dxf = Generate();
  std::vector<Round> rounds;
  auto round = [&] {
    Round r;
    double t0 = Now();
    {
      DxfDocument doc;
      std::string error;
      // Any failure aborts the run, so no figure comes from a broken read or conversion.
      if (Dxf_ReadTags(dxf, &doc.tags, &error) != DxfReadResult::kOk || !Dxf_BuildDocument(&doc, &error)) std::abort();
      benchmark::DoNotOptimize(doc.entities.size());
    }
    r.parse = Now() - t0;
    t0 = Now();
    {
      DrawDbDrawing d;
      DxfReport report;
      if (Dxf_Convert(dxf, "bench.dxf", DxfConvertOptions{}, &d, &report) != kDxfDone) std::abort();
      benchmark::DoNotOptimize(d.records.size());
    }
    r.convert = Now() - t0;
    return r;
  };
  for (auto _ : state) rounds.push_back(round());
  while (rounds.size() < 3) rounds.push_back(round());
  std::vector<double> c, p, q;
  // Rates are kEntities over time, so parse time over conversion time equals conversion rate over
  // parse rate: 0.4 s and 0.8 s give 0.5.
  for (const Round& r : rounds) c.push_back(r.convert), p.push_back(r.parse), q.push_back(r.parse / r.convert);
  state.counters["convert_per_s"] = kEntities / Median(c);
  state.counters["parse_per_s"] = kEntities / Median(p);
  state.counters["ratio"] = Median(q);
  // Every call of the function adds its rounds for the summary in main.
  g_rounds.insert(g_rounds.end(), rounds.begin(), rounds.end());
}
BENCHMARK(BM_XchgcadConvert)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_rounds.empty()) {
    std::vector<double> c, p, q;
    for (const Round& r : g_rounds) c.push_back(r.convert), p.push_back(r.parse), q.push_back(r.parse / r.convert);
    rusage ru{};
    // ru_maxrss is in kilobytes on Linux, hence the division by 1024, and covers the whole
    // process.
    getrusage(RUSAGE_SELF, &ru);
    std::printf("conversion %.0f entities/s, parse %.0f entities/s, peak memory %.1f MiB\n", kEntities / Median(c),
                kEntities / Median(p), ru.ru_maxrss / 1024.0);
    std::printf("ratio %.2f target %.1f\n", Median(q), kTarget);
  }
  return 0;
}
