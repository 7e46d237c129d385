// Raster speed against plain memory work of the same bytes:
// (a) a solid rectangle over a 24-bit A3 page at 400 dpi vs memset;
// (c) BitBlt SRCAND / SRCPAINT between 24-bit DIBs vs a byte loop.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstring>
#include <vector>

#include "bench/bench_pair.h"
#include "platform/gdi/gdi_ext.h"

namespace {

struct Dib {
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
  void* bits = nullptr;
  Dib(int w, int h) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    dc = CreateCompatibleDC(0);
    bmp = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, 0, 0);
    old = SelectObject(dc, bmp);
  }
  ~Dib() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
};

// The counter "ratio" is graphics time / baseline time.
template <typename G, typename B>
void RunPair(benchmark::State& state, G gdi, B base) {
  const BenchPairTimes t = Bench_RunPair(state, gdi, base);
  state.counters["ratio"] = t.baseline > 0 ? t.call / t.baseline : 0;
}

constexpr int kA3W = 4677, kA3H = 6614;

// (a) goal: ratio <= 2.0
void BM_FillRectA3VsMemset(benchmark::State& state) {
  Dib d(kA3W, kA3H);
  HBRUSH b = CreateSolidBrush(RGB(12, 34, 56));
  RECT rc{0, 0, kA3W, kA3H};
  size_t bytes = static_cast<size_t>((kA3W * 3 + 3) / 4 * 4) * kA3H;
  std::vector<uint8_t> buf(bytes);
  RunPair(state, [&] { FillRect(d.dc, &rc, b); }, [&] { std::memset(buf.data(), 0x5A, bytes); });
  DeleteObject(b);
}
BENCHMARK(BM_FillRectA3VsMemset)->Unit(benchmark::kMillisecond)->MinTime(1.0);

constexpr int kW = 4000, kH = 3000;

// (c) goal: ratio <= 1.5
void BM_BitBltAndOrVsByteLoop(benchmark::State& state) {
  Dib a(kW, kH), b(kW, kH);
  size_t n = static_cast<size_t>(kW) * 3 * kH;
  std::memset(a.bits, 0x3C, n);
  std::vector<uint8_t> x(n, 0x3C), y(n);
  RunPair(
      state,
      [&] {
        BitBlt(b.dc, 0, 0, kW, kH, a.dc, 0, 0, SRCAND);
        BitBlt(b.dc, 0, 0, kW, kH, a.dc, 0, 0, SRCPAINT);
      },
      [&] {
        uint8_t* yp = y.data();
        const uint8_t* xp = x.data();
        for (size_t i = 0; i < n; ++i) yp[i] &= xp[i];
        benchmark::ClobberMemory();
        for (size_t i = 0; i < n; ++i) yp[i] |= xp[i];
      });
}
BENCHMARK(BM_BitBltAndOrVsByteLoop)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
