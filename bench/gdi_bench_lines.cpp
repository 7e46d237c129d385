// (b) Random short lines and small filled polygons into a 24-bit DIB
// against cairo drawing the same figures (no antialiasing, width 1,
// even-odd) into an image surface of the same size. Goal: ratio <= 1.0.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <time.h>

#include <random>
#include <vector>

#include "bench/bench_pair.h"
#include "platform/gdi/gdi_ext.h"

namespace {

// Builds one fixed random scene and times drawing it with GDI into a 24-bit top-down DIB against
// cairo drawing it into an RGB24 image surface of the same size, the two timed side by side by
// Bench_RunPair. Both sides draw every polygon first, then every line, with colour index i %
// kKinds, so they change colour equally often. Counters report each side's time per iteration and
// their ratio, and all objects are released in reverse order of selection.
constexpr int kPageW = 4000, kPageH = 3000;
constexpr int kLines = 1000000, kPolys = 100000, kKinds = 16;

// Holds kLines point pairs (2,000,000 points) and kPolys five-point runs (500,000 points), read by
// index as i * 2 and i * 5; figures near an edge may reach past the page and get clipped.
struct Scene {
  std::vector<POINT> lines;  // pairs
  std::vector<POINT> polys;  // five vertices each
  std::vector<COLORREF> colors;
  Scene() {
    std::mt19937 rng(20240611);
    // coord yields 0..n-1; delta yields -d..d, e.g. d = 20 gives rng() % 41, that is 0..40, minus
    // 20.
    auto coord = [&](int n) { return static_cast<LONG>(rng() % static_cast<unsigned>(n)); };
    auto delta = [&](int d) { return static_cast<LONG>(rng() % static_cast<unsigned>(2 * d + 1)) - d; };
    for (int i = 0; i < kLines; ++i) {
      POINT a{coord(kPageW), coord(kPageH)};
      lines.push_back(a);
      lines.push_back(POINT{a.x + delta(20), a.y + delta(20)});
    }
    for (int i = 0; i < kPolys; ++i) {
      POINT c{coord(kPageW), coord(kPageH)};
      for (int k = 0; k < 5; ++k) polys.push_back(POINT{c.x + delta(15), c.y + delta(15)});
    }
    for (int i = 0; i < kKinds; ++i) colors.push_back(RGB(rng() & 255, rng() & 255, rng() & 255));
  }
};

void BM_LinesPolygonsVsCairo(benchmark::State& state) {
  // Static, so the 1.1 million random figures are made once per process rather than per benchmark
  // run.
  static Scene scene;
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = kPageW;
  // A negative height makes the DIB top-down, so y grows downward as on the cairo surface.
  bmi.bmiHeader.biHeight = -kPageH;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(0);
  HBITMAP bmp = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, 0, 0);
  HGDIOBJ oldBmp = SelectObject(dc, bmp);
  std::vector<HPEN> pens;
  std::vector<HBRUSH> brushes;
  for (COLORREF c : scene.colors) {
    // Width 0 gives a one-pixel cosmetic pen, the match for cairo's width 1 without antialiasing.
    pens.push_back(CreatePen(PS_SOLID, 0, c));
    brushes.push_back(CreateSolidBrush(c));
  }
  SetPolyFillMode(dc, ALTERNATE);
  // Polygons draw with a null pen, so they are filled with no outline, as cairo_fill does.
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, brushes[0]);

  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPageW, kPageH);
  cairo_t* cr = cairo_create(surf);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);

  auto gdiRun = [&] {
    // The line loop of the previous iteration leaves a coloured pen selected, which would outline
    // the polygons.
    SelectObject(dc, GetStockObject(NULL_PEN));
    for (int i = 0; i < kPolys; ++i) {
      SelectObject(dc, brushes[i % kKinds]);
      Polygon(dc, &scene.polys[static_cast<size_t>(i) * 5], 5);
    }
    for (int i = 0; i < kLines; ++i) {
      SelectObject(dc, pens[i % kKinds]);
      const POINT* p = &scene.lines[static_cast<size_t>(i) * 2];
      MoveToEx(dc, p[0].x, p[0].y, nullptr);
      LineTo(dc, p[1].x, p[1].y);
    }
  };
  auto cairoRun = [&] {
    for (int i = 0; i < kPolys; ++i) {
      COLORREF c = scene.colors[i % kKinds];
      cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
      const POINT* p = &scene.polys[static_cast<size_t>(i) * 5];
      cairo_move_to(cr, p[0].x, p[0].y);
      for (int k = 1; k < 5; ++k) cairo_line_to(cr, p[k].x, p[k].y);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    for (int i = 0; i < kLines; ++i) {
      COLORREF c = scene.colors[i % kKinds];
      cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
      const POINT* p = &scene.lines[static_cast<size_t>(i) * 2];
      cairo_move_to(cr, p[0].x + 0.5, p[0].y + 0.5);  // pixel centres, as our lines step
      cairo_line_to(cr, p[1].x + 0.5, p[1].y + 0.5);
      cairo_stroke(cr);
    }
    // Flushing finishes cairo's pending drawing, so it falls inside cairo's timed part.
    cairo_surface_flush(surf);
  };

  const BenchPairTimes t = Bench_RunPair(state, gdiRun, cairoRun);
  state.counters["gdi_ms"] = t.call * 1000 / state.iterations();
  state.counters["cairo_ms"] = t.baseline * 1000 / state.iterations();
  // A zero baseline yields a ratio of 0 instead of a division by zero.
  state.counters["ratio"] = t.baseline > 0 ? t.call / t.baseline : 0;

  cairo_destroy(cr);
  cairo_surface_destroy(surf);
  // The original pen and brush go back first, so no pen or brush is still selected when deleted
  // below.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  for (HPEN p : pens) DeleteObject(p);
  for (HBRUSH b : brushes) DeleteObject(b);
  SelectObject(dc, oldBmp);
  DeleteDC(dc);
  DeleteObject(bmp);
}
BENCHMARK(BM_LinesPolygonsVsCairo)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
