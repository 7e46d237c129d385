// The plot driver's job as its passes see it: what the parameter file and
// the current print sheet say, the script being written, and the job's
// stop and progress as hooks, so the passes stand below the job that runs
// them.
#pragma once

#include <string>
#include <vector>

#include "driver/common/draft_fonts.h"
#include "driver/plot/drv_param.h"
#include "driver/plot/drv_variant.h"
#include "driver/pmp/pmp_writer.h"
#include "toolframe/geometry/mtx.h"
#include "toolframe/printsheet/print_condition.h"

// Passes of a sheet.
constexpr int kVekDrvPassPaint = 101;
constexpr int kVekDrvPassImage = 102;
constexpr int kVekDrvPassVector = 103;
constexpr int kVekDrvPassWhiteEdge = 104;

struct VekDrvJob {
  const VekDrvVariant* variant = nullptr;
  VekDrvParamFile param;      // what the parameter file asks
  VekPrintCondition sheet{};  // the current print sheet
  long mid = 0;               // machine of the first sheet
  int rip_output_flag = 0;    // byte 435 of the first sheet
  int double_weight = 0;
  double margins[4] = {0, 0, 0, 0};
  Mtx transform{};            // drawing units to paper mm
  VekPmpScript* script = nullptr;
  int sheet_counter = 1;
  int paint_seen = 0;
  int stopped = 0;            // the stop flag was seen (cached)
  int stop_count = 0;         // elements since the flag was last read
  int stop_quiet = 0;         // polls to come that only count (see VekDrvJob_StopPoll)
  int output_killed = 0;      // a copy's output program ended by a signal
  double stop_due = 0;        // monotonic second by which it is read again
  DraftRgb pallet[15] = {};
  UserFont user_font;
  uint8_t user_keys[256] = {};
  // Progress of the status window's bar.
  long progress_total = 0;
  long progress_count = 0;
  long progress_next = 0;     // the next count that moves the bar
  long progress_quiet_below = 0;  // steps from a count below this only count
  double progress_text_due = 0;  // monotonic second of the next count shown
  // Temporary bitmaps this job made, deleted at its end.
  std::vector<std::string> temp_files;
  // What the passes ask of the job that runs them, per element: whether to
  // stop (read from the shared state block now and then) and a progress
  // step. Null: never stopped, no progress.
  int (*stop_poll)(VekDrvJob* job) = nullptr;
  void (*progress_step)(VekDrvJob* job) = nullptr;
};

// Both run per element: the steps the hooks announced as counting only
// (stop_quiet, progress_quiet_below) are counted here without a call.
inline int VekDrvJob_StopPoll(VekDrvJob* job) {
  if (job->stop_quiet > 0 && !job->stopped) {
    --job->stop_quiet;
    ++job->stop_count;
    return 0;
  }
  return job->stop_poll ? job->stop_poll(job) : 0;
}
inline void VekDrvJob_ProgressStep(VekDrvJob* job) {
  if (job->progress_count < job->progress_quiet_below) {
    ++job->progress_count;
    return;
  }
  if (job->progress_step) job->progress_step(job);
}

// 1 when the machine is a RIP machine and the first sheet outputs through
// the RIP engine.
int VekDrv_IsRipOutput(const VekDrvJob* job);
// The white-edge condition of the current sheet.
int VekDrv_IsRipWhiteEdge(const VekDrvJob* job);

