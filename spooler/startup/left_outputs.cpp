// What a killed spooler left running: its output processes are ended before
// the next start dispatches anything, and a job one of them put out after
// that spooler's end leaves the list as printed instead of printing again.
#include <thread>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/process.h"
#include "spooler/reservations/queue_list.h"
#include "spooler/launch/vek_spool.h"
#include "spooler/state/output_record.h"
#include "spooler/state/vek_state.h"
#include "toolframe/printsheet/sheet_record.h"

namespace {

// Time the left processes get to end on the stop flag, as at the
// operator's stop, before they are killed.
constexpr auto kStopGrace = std::chrono::seconds(10);

bool AnyRunning(const std::vector<VekOutLeft>& left) {
  for (const VekOutLeft& record : left)
    if (record.running) return true;
  return false;
}

// Waits until none of the machine's recorded processes runs, or the time
// is up; the records as they are then.
std::vector<VekOutLeft> AwaitEnd(long mid, std::chrono::steady_clock::duration limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  std::vector<VekOutLeft> left = VekOut_Left(mid);
  while (AnyRunning(left) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    left = VekOut_Left(mid);
  }
  return left;
}

// A driver holds the machine's parameter file while it runs, whether or
// not the spooler that started it lived to record it: one still holding it
// is stopped as a recorded one is, and waited for, or it would print beside
// the run this start sends.
void AwaitDrivers(long mid) {
  const std::string param = VekSpool_DriverParamPath(mid);
  if (param.empty() || Kernel_AwaitNoHolder(param.c_str(), 0)) return;
  DbgPrt_Printf("VekSpool_EndLeftOutputs Mid=%ld: a driver of an earlier start still runs, stopped\n", mid);
  VekState_StopSet(mid, 1);
  if (!Kernel_AwaitNoHolder(param.c_str(), static_cast<int>(kStopGrace / std::chrono::milliseconds(1))))
    DbgPrt_Printf("VekSpool_EndLeftOutputs Mid=%ld: [%s] still held\n", mid, param.c_str());
  VekState_StopSet(mid, 0);
}

}  // namespace

void VekSpool_EndLeftOutputs() {
  const long mid = VekSpool_Ctx().mid;
  AwaitDrivers(mid);
  std::vector<VekOutLeft> left = VekOut_Left(mid);
  if (left.empty()) return;
  for (const VekOutLeft& record : left)
    DbgPrt_Printf("VekSpool_EndLeftOutputs Mid=%ld: pid %u [%s]%s%s\n", mid, record.pid, record.job.c_str(),
                  record.running ? " running" : "", record.done ? " done" : "");
  if (AnyRunning(left)) {
    DbgPrt_Printf("VekSpool_EndLeftOutputs Mid=%ld: output of an earlier start still runs, stopped\n", mid);
    // Stopped as the operator stops a sheet: a program that looks at the
    // flag ends before its output is made, or finishes it and says so.
    VekState_StopSet(mid, 1);
    left = AwaitEnd(mid, kStopGrace);
    for (const VekOutLeft& record : left) {
      if (!record.running) continue;
      DbgPrt_Printf("VekSpool_EndLeftOutputs Mid=%ld: pid %u killed\n", mid, record.pid);
      Kernel_KillProcessTree(record.pid, record.start);
    }
    left = AwaitEnd(mid, std::chrono::seconds(5));
    VekState_StopSet(mid, 0);
  }
  const VekSheetRecord* head = VekQueue_SheetRecord(1, 0);
  char path[96] = "";
  if (head) VekSheet_DrawingPath(head, path, sizeof path);
  bool finished = false;
  for (const VekOutLeft& record : left) {
    if (record.done && record.part && head && record.job == path)
      // An earlier sheet, copy or page of the head went out; what followed
      // did not: the job stays and prints again whole rather than lose the rest.
      DbgPrt_Printf("VekSpool_EndLeftOutputs Mid=%ld: [%s] part put out by pid %u, the job stays\n", mid, path,
                    record.pid);
    if (record.done && !record.part && !finished && head && record.job == path) {
      // Put out after its spooler's end, which never took it from the list.
      DbgPrt_Printf("VekSpool_EndLeftOutputs Mid=%ld: [%s] was put out by pid %u, finished\n", mid, path, record.pid);
      VekQueue_Delete(1);
      if (VekQueue_Count() > 0) VekQueue_SetState(1, kVekJobInstruction);
      finished = true;
    }
    VekOut_Forget(record.pid);
  }
}
