// Progress of a raster job on the driver window of its machine: five steps
// a pass, reported by one process of the job only (the thread whose number
// is the processor count), so the bar moves once per step, not once per
// thread.
#pragma once

#include "platform/user/user_types.h"
#include "raster/job/raster_job.h"

inline constexpr UINT kRastCtlProgressCommand = 4503;

// How a step reaches the window: the window layer's PostMessage, which
// carries it to another process's window; tests record instead.
using RastCtlPost = void (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

struct RastCtlProgress {
  long counter = 0;  // steps done over the whole job
  long total = 0;    // 5 x passes; 0: this process does not report
  long machineId = 0;
  RastCtlPost post = nullptr;
};

// d = trunc(counter / (5 x passes) x 25), in real arithmetic.
long RastCtl_ProgressValue(long counter, long passes);

// Starts the steps of pass job.pass; null post means PostMessage.
RastCtlProgress RastCtl_ProgressStart(const RasterJob& job, RastCtlPost post = nullptr);
// One step: WM_COMMAND 4503 with lParam 0, then with d when d is at least
// 1, to the driver window in the machine's slot of the shared state block.
// Nothing without a view, a slot or a window.
void RastCtl_Progress(RastCtlProgress* progress);
