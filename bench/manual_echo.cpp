// A manual dialog's echo renewal (the old line echo deleted, a new one
// written into the monitor drawing through the manager, the monitor redrawn
// once) against one WndMon_Redraw of the same view, on a 100,000-element
// drawing held by the monitor. Goal: the renewal at most 1.5 times the
// redraw. Figures are medians over the rounds, the two sides alternating.
// The last line is for scripts:
//   manual_echo_vs_redraw <median> target 1.5
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_median.h"
#include "bench/monitor_root.h"
#include "exprn/manual/manual_core.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/db_display.h"
#include "toolframe/dbcal.h"
#include "toolframe/tests/manager_process.h"
#include "tools/monitor/wnd_mon.h"

namespace {

constexpr int kElements = 100000;
constexpr int kRounds = 11;
constexpr double kTarget = 1.5;

double now() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

}  // namespace

int main() {
  tftest::ScratchRoot root("vek-manual-echo-bench");
  DbServe_SetStartWait(30, 100);
  std::string drawing;
  if (!BenchMonitor_MakeRoot(root, "ECHO.DRW", kElements, &drawing)) return 1;
  HWND parent = CreateWindowExA(0, "STATIC", "bench", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 1024, 0, 0, 0, nullptr);
  if (WndMon_Create(parent) != 0) {
    std::fprintf(stderr, "manual_echo: the monitor does not start\n");
    return 1;
  }
  ShowWindow(WndMon_GetHwnd(), SW_SHOW);
  MoveWindow(WndMon_GetHwnd(), 0, 0, 1270, 1000, TRUE);
  Ui_Pump();
  // The machine id is the tag the monitor holds the drawing under.
  if (const int code = WndMon_LoadDraft(drawing.c_str(), 102, 0); code != 0) {
    std::fprintf(stderr, "manual_echo: the monitor does not show %s (%d)\n", drawing.c_str(), code);
    tftest::StopManager();
    return 1;
  }
  Ui_Pump();
  ManualCore core;
  if (const int code = DB_OPEN(&core.monitor, "***"); code != 0) {
    std::fprintf(stderr, "manual_echo: the monitor's drawing does not open through the manager (%d)\n", code);
    tftest::StopManager();
    return 1;
  }
  core.drawing = true;
  core.echo_ready = true;
  core.echo_word = static_cast<int16_t>(DB_GET_HEADWORD512(&core.monitor));
  const double pitches[3] = {0, 0, 0};
  int32_t echo = -1;
  ManualCore_EchoLine(&core, &echo, 0, pitches, 100, 100, 900, 600);  // the first echo of the dialog
  std::vector<double> renewals, redraws, ratios;
  for (int round = 0; round < kRounds; ++round) {
    double renew = 0, redraw = 0;
    for (int side = 0; side < 2; ++side) {
      const double start = now();
      if ((side == 0) == (round % 2 == 0)) {
        ManualCore_EchoLine(&core, &echo, 0, pitches, 100 + round, 100, 900, 600 - round);
        Ui_Pump();
        renew = now() - start;
      } else {
        WndMon_Redraw();
        Ui_Pump();
        redraw = now() - start;
      }
    }
    renewals.push_back(renew);
    redraws.push_back(redraw);
    ratios.push_back(renew / redraw);
  }
  ManualCore_EchoClear(&core, &echo, false);
  DB_CLOSE(&core.monitor);
  WndMon_Destroy();
  DestroyWindow(parent);
  tftest::StopManager();
  std::printf("echo renewal on %d elements: %.4f s, redraw: %.4f s (medians of %d rounds)\n", kElements,
              Bench_Median(renewals), Bench_Median(redraws), kRounds);
  std::printf("manual_echo_vs_redraw %.2f target %.1f\n", Bench_Median(ratios), kTarget);
  return 0;
}
