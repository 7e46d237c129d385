// The device main program of the machine: started with the spooler, watched
// while it runs, ended with it. No wait here is without limit.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/deadline.h"
#include "platform/kernel/process.h"
#include "platform/kernel/system.h"
#include "platform/kernel/threads.h"
#include "spooler/launch/vek_spool.h"
#include "spooler/sheetdefs/device_end.h"
#include "toolframe/msg_box.h"
#include "toolframe/nmp/nmp.h"
#include "tools/devlink/devlink.h"

namespace {

DWORD g_stop_ms = 30000;
DWORD g_stale_ms = 10000;
// A program just started on a busy machine may take seconds before it
// serves; one that does not within this is taken for one that never will.
DWORD g_ready_ms = 30000;
std::thread g_watcher;
std::atomic<bool> g_stopping{false};

void OrderPipeName(long mid, char* out, size_t size) { std::snprintf(out, size, "\\PIPE\\MD%ld", mid); }

bool Served(const char* pipe) { return Nmp_WaitPipeTimeout(pipe, 50) != 0; }

// A device main program that outlived a killed spooler still serves the
// machine: end it before a new one starts, so no old program reports its
// aborted job into the new status pipe. 1 when the pipe is gone.
int EndStaleDeviceMain(long mid) {
  char pipe[64];
  OrderPipeName(mid, pipe, sizeof pipe);
  if (!Served(pipe)) return 1;
  DevOrder order;
  std::memset(&order, 0, sizeof order);
  order.head.kind = kDevOrderEnd;
  std::snprintf(order.head.status_pipe, sizeof order.head.status_pipe, "\\PIPE\\DMI%ld-%d", mid,
                kDevListenerSpooler);
  HANDLE handle = Nmp_OpenTimeout(pipe, 2000);
  if (handle) {
    Nmp_SetTimeout(handle, 5000);
    DWORD done = 0;
    if (Nmp_Write(handle, &order, sizeof order, &done)) Nmp_Read(handle, &order, sizeof order, &done);
    Nmp_Close(handle);
  }
  for (const KernelDeadline deadline(g_stale_ms); !deadline.Passed(); Sleep(50))
    if (!Served(pipe)) return 1;
  if (!Served(pipe)) return 1;
  DbgPrt_Printf("DevMain_Start old DEVMAIN still serves %s\n", pipe);
  return 0;
}

// Waits until the program just started serves its order pipe: an order sent
// before would be refused and taken for an output failure. False when it
// ended first or did not serve within the wait.
bool AwaitServing(HANDLE process, const char* pipe) {
  for (const KernelDeadline deadline(g_ready_ms);;) {
    if (Served(pipe)) return true;
    if (WaitForSingleObject(process, 20) == WAIT_OBJECT_0) return false;
    if (deadline.Passed()) return Served(pipe);
  }
}

// A device main program that never came up: ended, the link closed, and
// the operator told as for one that ends while the spooler runs.
void GiveUpDeviceMain(HANDLE process, const char* pipe) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  DbgPrt_Printf("DevMain_Start DEVMAIN %s %s\n", ended ? "ended before it served" : "does not serve", pipe);
  if (!ended) {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
  }
  CloseHandle(process);
  Dev_to_MainClose(static_cast<int>(ctx.mid), kDevListenerSpooler);
  char text[256];
  std::snprintf(text, sizeof text, "ﾄﾞﾗｲﾊﾞが異常終了しました｡再起動して下さい｡[%s]", VekDevDef_Name(&ctx.def));
  Msg_PrintError(0, text);
}

// Waits on the program: when it ends while the spooler runs, the dialog
// gets state 6 (the driver ended abnormally).
void WatchProcess(HANDLE process) {
  WaitForSingleObject(process, INFINITE);
  if (g_stopping.load()) return;
  HWND dialog = VekSpool_Ctx().dialog;
  if (!dialog) return;
  DevStatusMsg message;
  std::memset(&message, 0, sizeof message);
  message.kind = kDevStatusKind;
  message.state = 6;
  DevStatus_Post(dialog, message);
}

}  // namespace

void DevMain_SetWaits(DWORD stop_ms, DWORD stale_ms) {
  g_stop_ms = stop_ms;
  g_stale_ms = stale_ms;
}

int DevMain_Start(const VekDeviceDef* def, HANDLE* process) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  if (!VekDevDef_HasDeviceMain(def)) {
    ctx.devmain_used = false;
    return 1;
  }
  ctx.devmain_used = true;
  if (!EndStaleDeviceMain(ctx.mid)) return 0;
  if (!Dev_to_MainLink(static_cast<int>(ctx.mid), kDevListenerSpooler)) return 0;
  std::string program = VekSpool_ProgramName("DEVMAIN.EXE");
  std::vector<std::string> argv{program, std::to_string(ctx.mid)};
  *process = Kernel_StartProcess(program.c_str(), argv, nullptr, true);
  if (!*process) {
    DbgPrt_Printf("DevMain_Start !CreateProcess[%s]\n", program.c_str());
    Dev_to_MainClose(static_cast<int>(ctx.mid), kDevListenerSpooler);
    return 0;
  }
  char pipe[64];
  OrderPipeName(ctx.mid, pipe, sizeof pipe);
  if (!AwaitServing(*process, pipe)) {
    GiveUpDeviceMain(*process, pipe);
    *process = 0;
    return 0;
  }
  g_stopping = false;
  g_watcher = std::thread(WatchProcess, *process);
  return 1;
}

int DevMain_Stop() {
  VekSpoolContext& ctx = VekSpool_Ctx();
  if (!ctx.devmain_used || !ctx.devmain) return 1;
  g_stopping = true;
  int delivered = DevMain_SendEnd(ctx.dialog) == 0;
  Dev_to_MainWatchRelease();
  // An end order that did not arrive leaves nothing to wait for but a hung
  // program: give it a moment, then end it.
  DWORD limit = delivered ? g_stop_ms : 2000;
  DWORD result = WaitForSingleObject(ctx.devmain, limit);
  if (result != WAIT_OBJECT_0) {
    DbgPrt_Printf("DevMain_Stop DEVMAIN did not end: terminated\n");
    TerminateProcess(ctx.devmain, 1);
    WaitForSingleObject(ctx.devmain, 5000);
  }
  if (g_watcher.joinable()) g_watcher.join();
  CloseHandle(ctx.devmain);
  ctx.devmain = 0;
  Dev_to_MainClose(static_cast<int>(ctx.mid), kDevListenerSpooler);
  return result == WAIT_OBJECT_0 ? 0 : 1;
}
