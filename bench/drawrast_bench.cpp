// The raster stage's vector road on a 500,000-element drawing (KINDS.DRW's
// vector kinds 1-12 and 17-19 tiled over an A0 frame) into a white 24-bit
// target of 18,724 x 13,244 pixels (A0 at 400 dpi, made before timing):
// (a) drawrast's run (parameter block to closed primitive file) and
//     drw2dib's (file to pixels), against the monitor renderer opening the
//     drawing and rendering it into a DIB section of the same size; goal at
//     most 1.5. Figures are medians over the rounds.
// (b) the peak resident memory of drw2dib drawing (a)'s file into a band of
//     19,614 KB, as a child process, against the band's size plus 64 MiB;
//     goal at most 1.
// After the table the program prints two lines for scripts:
//   drawrast_vs_monitor <median> target 1.5
//   drw2dib_peak_vs_limit <ratio> target 1
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/a0_sheet.h"
#include "bench/bench_median.h"
#include "drawlib/mem_dc.h"
#include "drawlib/render/renderer.h"
#include "maker/drawdb/records.h"
#include "maker/settings/root.h"
#include "outside/rasterstages/drw2dib.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "raster/drawrast/drawrast.h"
#include "toolframe/printsheet/print_condition.h"
#include "toolframe/tests/scratch_root.h"

extern char** environ;

namespace {

constexpr int kElements = 500000;
constexpr double kA0W = 1189, kA0H = 841;
constexpr int kWidth = 18724, kHeight = 13244;
constexpr int32_t kPpm = 15748;          // 400 dpi
constexpr int kBandRows = 357;           // 18,724 x 3 bytes a row: 19,614 KB

double Now() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// A white bottom-up 24-bit BMP written a row at a time.
bool WhiteBmp(const std::string& path, int width, int height) {
  const uint32_t row = uint32_t((width * 3 + 3) / 4 * 4);
  const uint32_t size = 54 + row * uint32_t(height);
  std::string head(54, '\0');
  auto put16 = [&](int at, uint16_t v) { std::memcpy(&head[at], &v, 2); };
  auto put32 = [&](int at, uint32_t v) { std::memcpy(&head[at], &v, 4); };
  head[0] = 'B';
  head[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));
  put16(26, 1);
  put16(28, 24);
  put32(34, row * uint32_t(height));
  put32(38, uint32_t(kPpm));
  put32(42, uint32_t(kPpm));
  std::ofstream out(path, std::ios::binary);
  out << head;
  const std::string white(row, '\xFF');
  for (int y = 0; y < height; ++y) out << white;
  return bool(out);
}

// The vector kinds the stage draws.
bool VectorKind(int kind) { return (kind >= 1 && kind <= 12) || (kind >= 17 && kind <= 19); }

struct Setup {
  tftest::ScratchRoot scratch{"vek-drawrast-bench"};
  std::string root, drawing;
  DrawRastParam block{};
  Setup() {
    root = scratch.dir() + "/root";
    std::string message;
    if (VekRoot_Init(root.c_str(), &message) != 0) {
      std::fprintf(stderr, "drawrast_bench: %s\n", message.c_str());
      std::exit(1);
    }
    setenv("VEK_ROOT", root.c_str(), 1);
    Kernel_ConfigReload();
    DrawDbDrawing d;
    A0Sheet_LayTiles(&d, kElements, VectorKind);
    DrawDb_SetFrame(&d, 0, 0, kA0W, kA0H);
    drawing = root + "/A0.DRW";
    std::string error;
    if (!DrawDb_Save(drawing, d, &error)) std::fprintf(stderr, "drawrast_bench: %s\n", error.c_str());
    // The RIP machine's sheet with pens 1..15 printed.
    VekPrintCondition sheet{};
    sheet.machine_id = 8651;
    sheet.pen_use_bits[0] = sheet.pen_use_bits[1] = 0xFF;
    std::ofstream(root + "/A0.PS", std::ios::binary).write(reinterpret_cast<const char*>(&sheet), sizeof sheet);
    if (!WhiteBmp(root + "/t.bmp", kWidth, kHeight) || !WhiteBmp(root + "/band.bmp", kWidth, kBandRows)) {
      std::fprintf(stderr, "drawrast_bench: cannot write the targets in %s\n", root.c_str());
      std::exit(1);
    }
    auto put = [](char* field, size_t size, const std::string& text) {
      std::snprintf(field, size, "%s", text.c_str());
    };
    put(block.drawing, sizeof block.drawing, drawing);
    put(block.sheet, sizeof block.sheet, root + "/A0.PS");
    put(block.target, sizeof block.target, root + "/t.bmp");
    put(block.number, sizeof block.number, "1");
    put(block.offset, sizeof block.offset, "0 0");
    put(block.image_rect, sizeof block.image_rect, "0 0 18724 13244");
    put(block.machine, sizeof block.machine, "8651");
    put(block.primitive, sizeof block.primitive, root + "/A0.PRM");
    block.plain = 1;
    MonDraw_Init();
  }
  ~Setup() { MonDraw_End(); }
};

double StageOnce(const Setup& s) {
  const double t0 = Now();
  const int rc = DraftRast_Txt2Bmp(s.block);
  std::string why;
  const int drawn = rc == 0 ? Drw2Dib_Draw(s.block.primitive, &why) : -1;
  const double t = Now() - t0;
  if (rc != 0 || drawn != 0)
    std::fprintf(stderr, "drawrast_bench: drawrast %d, drw2dib %d %s\n", rc, drawn, why.c_str());
  return t;
}

double MonitorOnce(const Setup& s) { return A0Sheet_RenderSeconds(s.drawing, kWidth, kHeight); }

// Starts a program and waits for it: its peak resident kilobytes, -1 on
// failure.
long SpawnPeak(const std::string& program, std::vector<std::string> args, const char* out_file = nullptr) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out_file) posix_spawn_file_actions_addopen(&actions, 1, out_file, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// drw2dib's peak resident kilobytes on (a)'s records drawn into the band,
// -1 on failure. A child started straight from this process would count
// this process's own peak (the kernel carries the peak of the memory a
// vfork child replaces at exec into its figure): a helper of this program
// starts drw2dib from its own small memory and prints the figure.
long Drw2DibPeak(const Setup& s) {
  const std::string band_file = s.root + "/band.PRM";
  {
    std::ifstream in(s.block.primitive, std::ios::binary);
    std::ofstream out(band_file, std::ios::binary);
    std::string line;
    std::getline(in, line);  // the target's line
    out << s.root << "/band.bmp\r\n" << in.rdbuf();
  }
  const std::string figure = s.root + "/peak.txt";
  if (SpawnPeak("/proc/self/exe", {"drawrast_bench", "--drw2dib-peak", band_file}, figure.c_str()) < 0) return -1;
  std::ifstream in(figure);
  long kb = -1;
  in >> kb;
  return kb;
}

std::vector<double> g_ratios;
long g_peak = -1;

void BM_DrawRast(benchmark::State& state) {
  static Setup setup;
  std::vector<double> stage, monitor;
  for (auto _ : state) {
    const double a = StageOnce(setup), b = MonitorOnce(setup);
    stage.push_back(a);
    monitor.push_back(b);
    g_ratios.push_back(a / b);
    state.SetIterationTime(a);
  }
  g_peak = Drw2DibPeak(setup);
  state.counters["stage_s"] = Bench_Median(stage);
  state.counters["monitor_s"] = Bench_Median(monitor);
  state.counters["drawrast_vs_monitor"] = Bench_Median(g_ratios);
  state.counters["drw2dib_peak_kb"] = double(g_peak);
}
BENCHMARK(BM_DrawRast)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--drw2dib-peak") == 0) {
    const long kb = SpawnPeak(Kernel_ProgramFolder() + "/drw2dib", {"drw2dib", argv[2]});
    std::printf("%ld\n", kb);
    return kb < 0 ? 1 : 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_ratios.empty()) std::printf("drawrast_vs_monitor %.2f target 1.5\n", Bench_Median(g_ratios));
  const double limit_kb = 19614 + 64 * 1024;
  if (g_peak > 0) std::printf("drw2dib_peak_vs_limit %.2f target 1\n", g_peak / limit_kb);
  return 0;
}
