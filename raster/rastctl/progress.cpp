/*
 * Counts a job's steps and posts them to its machine's driver window. ProgressStart decides
 * whether this process reports and sets the counter to the start of its pass. Each
 * RastCtl_Progress call then advances the counter and posts through the chosen post function.
 */
#include "raster/rastctl/progress.h"

#include <algorithm>
#include <cmath>

#include "platform/kernel/system.h"
#include "platform/user/message.h"
#include "spooler/state/vek_state.h"

namespace {

void postMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  PostMessageA(window, message, wparam, lparam);
}

}  // namespace

long RastCtl_ProgressValue(long counter, long passes) {
  if (passes <= 0) return 0;
  // A counter of 7 over 2 passes gives 7 / 10 x 25 = 17.5, truncated to 17.
  return static_cast<long>(std::trunc(static_cast<double>(counter) / (5.0 * passes) * 25.0));
}

RastCtlProgress RastCtl_ProgressStart(const RasterJob& job, RastCtlPost post) {
  RastCtlProgress p;
  p.post = post ? post : postMessage;
  p.machineId = RastJob_MachineId(job);
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  // Any other thread keeps total 0, so its steps post nothing.
  if (job.totalPasses <= 0 || job.thread != static_cast<long>(info.dwNumberOfProcessors)) return p;
  p.total = 5 * job.totalPasses;
  // Pass 3 starts the counter at 10; a pass of 0 counts as 1.
  p.counter = 5 * (std::max<long>(job.pass, 1) - 1);
  return p;
}

void RastCtl_Progress(RastCtlProgress* p) {
  if (p->total <= 0) return;
  if (p->counter < p->total) ++p->counter;
  VekState* block = VekState_Alloc();
  if (!block) return;
  const int index = VekState_FindSlot(block, p->machineId);
  if (index < 0 || index >= VEKSTATE_SLOTS || block->slots[index].machine_id != p->machineId) return;
  const uint32_t window = VekStateSlot_DrvWindow(&block->slots[index]);
  if (!window) return;
  const HWND hwnd = window;
  p->post(hwnd, WM_COMMAND, kRastCtlProgressCommand, 0);
  const long d = RastCtl_ProgressValue(p->counter, p->total / 5);
  if (d >= 1) p->post(hwnd, WM_COMMAND, kRastCtlProgressCommand, d);
}
