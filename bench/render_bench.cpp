// The monitor renderer on a 500,000-element drawing (KINDS.DRW's drawable
// elements tiled over a grid), loaded once: the full view into 4000 x 3000
// pixels and a window of a quarter of its width and height (1/16 of the
// area), against a baseline measured in the same run: the raster backend
// drawing 500,000 seeded 20-pixel lines into a 4000 x 3000 24-bit DIB.
// Goals: the full view at most 2.5 times the baseline; the window at most 1/4
// of the full view. Figures are medians over the rounds; each round runs the
// three one after the other, so a drift of the machine touches them alike.
// After the table the program prints two lines for scripts:
//   full_vs_baseline <median> target 2.5
//   window_vs_full <median> target 0.25
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "drawlib/mem_dc.h"
#include "drawlib/render/renderer.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "maker/settings/root.h"
#include "platform/kernel/config.h"
#include "toolframe/tests/scratch_root.h"
#include "bench/bench_median.h"
#include "bench/kinds_tiles.h"

namespace {

constexpr int kElements = 500000;
constexpr int kWidth = 4000, kHeight = 3000;
constexpr double kStepX = 430, kStepY = 310;  // one tile of KINDS.DRW's frame

double Now() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

struct Setup {
  tftest::ScratchRoot scratch{"vek-render-bench"};
  std::string root;
  std::string path;
  MonDrawHandle handle = nullptr;
  double ox = 0, oy = 0, dx = 0, dy = 0;
  Setup() {
    // A suite root as `vekroot init` makes it: the renderer reads the suite's
    // own fonts, patterns and paint colours, as it does at an operator's,
    // and finds every file it looks for.
    root = scratch.dir() + "/root";
    std::string message;
    if (VekRoot_Init(root.c_str(), &message) != 0) {
      std::fprintf(stderr, "render_bench: %s\n", message.c_str());
      std::exit(1);
    }
    setenv("VEK_ROOT", root.c_str(), 1);
    Kernel_ConfigReload();
    DrawDbDrawing d;
    const std::vector<DrawDbBytes> tile = KindsTile_FromSample(&d);
    const int tiles = (kElements + int(tile.size()) - 1) / int(tile.size());
    const int columns = int(std::ceil(std::sqrt(tiles * 4.0 / 3.0)));
    KindsTile_Lay(tile, kElements, columns, kStepX, kStepY, &d.records);
    const int rows = (tiles + columns - 1) / columns;
    DrawDb_SetFrame(&d, 0, 0, columns * kStepX, rows * kStepY);
    path = root + "/BIG.DRW";
    std::string error;
    if (!DrawDb_Save(path, d, &error)) std::fprintf(stderr, "render_bench: %s\n", error.c_str());
    MonDraw_Init();
    handle = MonDraw_Open(path.c_str(), 0, 0, 1);
    MonDraw_GetFrame(handle, &ox, &oy, &dx, &dy);
    dx -= ox;
    dy -= oy;
  }
  ~Setup() {
    MonDraw_Close(handle);
    MonDraw_End();
  }
};

double RenderOnce(const Setup& s, double ox, double oy, double dx, double dy) {
  HDC dc = 0;
  HBITMAP bitmap = 0;
  double t0 = Now();
  MonDraw_Render(s.handle, ox, oy, dx, dy, kWidth, kHeight, &dc, &bitmap);
  double t = Now() - t0;
  Dib_DeleteMemDC(dc, bitmap);
  return t;
}

double Baseline() {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, 0, 0, 0, 0, 0, 0};
  HDC dc = 0;
  HBITMAP bitmap = 0;
  Dib_CreateSection(0, &info, &dc, &bitmap, nullptr);
  std::mt19937 rng(1213);
  std::uniform_real_distribution<double> x(0, kWidth - 1), y(0, kHeight - 1), a(0, 2 * M_PI);
  std::vector<POINT> lines(2 * kElements);
  for (int i = 0; i < kElements; ++i) {
    double x0 = x(rng), y0 = y(rng), ang = a(rng);
    lines[2 * i] = {LONG(x0), LONG(y0)};
    lines[2 * i + 1] = {LONG(x0 + 20 * std::cos(ang)), LONG(y0 + 20 * std::sin(ang))};
  }
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  double t0 = Now();
  for (int i = 0; i < kElements; ++i) {
    MoveToEx(dc, lines[2 * i].x, lines[2 * i].y, nullptr);
    LineTo(dc, lines[2 * i + 1].x, lines[2 * i + 1].y);
  }
  double t = Now() - t0;
  SelectObject(dc, old);
  DeleteObject(pen);
  Dib_DeleteMemDC(dc, bitmap);
  return t;
}

struct Round {
  double baseline, full, window;
};
std::vector<Round> g_rounds;

void BM_Render(benchmark::State& state) {
  static Setup setup;
  for (auto _ : state) {
    Round r;
    r.baseline = Baseline();
    r.full = RenderOnce(setup, setup.ox, setup.oy, setup.dx, setup.dy);
    r.window = RenderOnce(setup, setup.ox + setup.dx * 0.375, setup.oy + setup.dy * 0.375, setup.dx / 4,
                          setup.dy / 4);
    g_rounds.push_back(r);
    state.SetIterationTime(r.full);
  }
  std::vector<double> fb, wf, base, full, window;
  for (const Round& r : g_rounds) {
    fb.push_back(r.full / r.baseline);
    wf.push_back(r.window / r.full);
    base.push_back(r.baseline);
    full.push_back(r.full);
    window.push_back(r.window);
  }
  state.counters["baseline_s"] = Bench_Median(base);
  state.counters["full_s"] = Bench_Median(full);
  state.counters["window_s"] = Bench_Median(window);
  state.counters["full_vs_baseline"] = Bench_Median(fb);
  state.counters["window_vs_full"] = Bench_Median(wf);
}
BENCHMARK(BM_Render)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::vector<double> fb, wf;
  for (const Round& r : g_rounds) {
    fb.push_back(r.full / r.baseline);
    wf.push_back(r.window / r.full);
  }
  std::printf("full_vs_baseline %.2f target 2.5\n", Bench_Median(fb));
  std::printf("window_vs_full %.2f target 0.25\n", Bench_Median(wf));
  return 0;
}
