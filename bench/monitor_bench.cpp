// The monitor view against baselines of the same run, on a 100,000-element
// drawing in a view whose area below the status bar is 1270 x 990 pixels:
//  (a) a zoom-in command (4517: area, scale, render, bitmap handed to the
//      view and laid out) against MonDraw_RenderInto of the area it shows
//      alone, into a kept bitmap of the view's size, as the zoom draws into
//      the view's own: what the zoom adds to the rendering is its own few
//      tens of microseconds; goal: at most 1.05 times;
//  (b) a WM_PAINT of the view against one BitBlt of its bitmap into the
//      view's DC; goal: at most 1.5 times.
// Figures are medians over the rounds; each round runs both sides one after
// the other, the zoom first and the render first in turn. The last lines are for scripts:
//   zoom_vs_render <median> target 1.05
//   paint_vs_blit <median> target 1.5
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/monitor_root.h"
#include "drawlib/paint_writer.h"
#include "drawlib/render/renderer.h"
#include "drawlib/str_font_writer.h"
#include "drawlib/view_window.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "maker/settings/settings.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "toolframe/db_display.h"
#include "tools/monitor/monitor.h"
#include "toolframe/tests/scratch_root.h"

namespace {

constexpr int kElements = 100000;
constexpr int kViewWidth = 1270, kViewHeight = 990;
// A round's zoom and render take a few hundredths of a second each, so one
// descheduling on a busy machine moves a round's ratio by tenths: the median
// needs many rounds to stand still.
constexpr int kRounds = 41;

double now() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  tftest::ScratchRoot root("vek-monitor-bench");
  DbServe_SetStartWait(-1, 0);
  std::string drawing;
  if (!BenchMonitor_MakeRoot(root, "BENCH.DRW", kElements, &drawing)) return 1;
  HWND parent = CreateWindowExA(0, "STATIC", "bench", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 1024, 0, 0, 0, nullptr);
  HMONITORVIEW mon = Mon_Create(parent, nullptr, 2, 0);
  if (!mon) {
    std::fprintf(stderr, "monitor_bench: the renderer does not start\n");
    return 1;
  }
  HWND view = Mon_GetHwnd(mon);
  ShowWindow(view, SW_SHOW);
  // The area below the status bar is the view's size.
  MoveWindow(view, 0, 0, kViewWidth, kViewHeight, TRUE);
  RECT client{}, bar{};
  GetClientRect(view, &client);
  GetWindowRect(GetDlgItem(view, kMonStatusBarId), &bar);
  const int bar_height = bar.bottom - bar.top;
  MoveWindow(view, 0, 0, kViewWidth + (kViewWidth - client.right),
             kViewHeight + bar_height + (kViewHeight - client.bottom), TRUE);
  if (Mon_OpenDrawing(mon, drawing.c_str(), 0, 0) != 0) {
    std::fprintf(stderr, "monitor_bench: the drawing does not open\n");
    return 1;
  }
  void* handle = Mon_GetDrawing(mon);
  HDC screen = GetDC(view);  // the view's surface exists from here on
  std::vector<double> zoom_ratio, paint_ratio;
  // The zoom shows the same area every round; once it is known, every other
  // round renders it alone first, so neither side always finds the other's
  // elements in the caches.
  bool have_area = false;
  double ox = 0, oy = 0, span = 0;
  // The render alone draws into a bitmap of the view's size made once, as the
  // zoom draws into the bitmap the view keeps: neither side pays for a new
  // bitmap of megabytes.
  HDC kept_dc = 0;
  HBITMAP kept_bitmap = 0;
  if (!MonDraw_Render(handle, 0, 0, kViewWidth, kViewHeight, kViewWidth, kViewHeight, &kept_dc, &kept_bitmap)) {
    std::fprintf(stderr, "monitor_bench: the kept bitmap cannot be made\n");
    return 1;
  }
  auto renderAlone = [&] {
    const double t0 = now();
    MonDraw_RenderInto(handle, ox, oy, kViewWidth * span, kViewHeight * span, kViewWidth, kViewHeight, kept_dc);
    return now() - t0;
  };
  for (int round = 0; round < kRounds; ++round) {
    Mon_ZoomAll(mon, 0.1);
    Ui_Pump();
    const bool render_first = have_area && round % 2 == 1;
    double render = render_first ? renderAlone() : 0;
    double t = now();
    SendMessageA(view, WM_COMMAND, kMonCmdZoomIn, 0);
    const double zoom = now() - t;
    // The area the zoom shows, rendered alone.
    GetClientRect(view, &client);
    Mon_ClientToWorld(mon, 0, client.bottom - 1, &ox, &oy);
    span = 1000.0 / Mon_GetScale(mon);
    have_area = true;
    if (!render_first) render = renderAlone();
    zoom_ratio.push_back(zoom / render);

    Ui_Pump();
    InvalidateRect(view, nullptr, FALSE);
    t = now();
    UpdateWindow(view);
    const double paint = now() - t;
    HDC source = 0;
    ViewWindow_GetBitmap(view, &source, nullptr);
    t = now();
    BitBlt(screen, 0, bar_height, kViewWidth, kViewHeight, source, 0, 0, SRCCOPY);
    const double blit = now() - t;
    paint_ratio.push_back(paint / blit);
    std::printf("round %d: zoom %.4f s, render %.4f s, paint %.6f s, blit %.6f s\n", round, zoom, render, paint, blit);
  }
  ReleaseDC(view, screen);
  DeleteDC(kept_dc);
  DeleteObject(kept_bitmap);
  Mon_Destroy(mon);
  DestroyWindow(parent);
  std::printf("zoom_vs_render %.2f target 1.05\n", median(zoom_ratio));
  std::printf("paint_vs_blit %.2f target 1.5\n", median(paint_ratio));
  return 0;
}
