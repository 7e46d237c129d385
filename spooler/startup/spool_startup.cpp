// Start-up, message loop and shut-down of the spooler.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/dbgprt/dbgprt.h"
#include "platform/print/printers.h"
#include "spooler/startup/left_files.h"
#include "spooler/printobj/print_object.h"
#include "maker/settings/settings.h"
#include "platform/kernel/config.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/process.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/listmail/list_mail.h"
#include "spooler/reservations/queue_list.h"
#include "spooler/transfer/throw_control.h"
#include "spooler/machine/machine.h"
#include "spooler/launch/vek_spool.h"
#include "spooler/splemu/splemu.h"
#include "spooler/state/vek_state.h"
#include "toolframe/msg_box.h"
#include "toolframe/printsheet/sheet_job.h"

namespace {

VekState* g_state = nullptr;
// A termination signal that came before the dialog existed.
std::atomic<bool> g_close_asked{false};

void WriteManHwnd(HWND window) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(window));
  if (VekIni_WriteMidIni_Open(static_cast<int>(VekSpool_Ctx().mid))) {
    VekIni_WriteMidIni("SWP", "VekManHwnd", text);
    VekIni_WriteMidIni_Close();
  }
}

// Another spooler of this machine runs: bring its window up.
void ShowFirstSpooler(long mid) {
  char text[32] = "";
  if (VekIni_ReadMidIni_Open(static_cast<int>(mid))) {
    VekIni_ReadMidIni("SWP", "VekManHwnd", "0", text, sizeof text);
    VekIni_ReadMidIni_Close();
  }
  HWND first = static_cast<HWND>(std::strtoul(text, nullptr, 16));
  if (first && IsWindow(first)) {
    ShowWindow(first, SW_SHOWNORMAL);
    BringWindowToTop(first);
    SetForegroundWindow(first);
  }
}

// [NETPIPE] LISTEN set: the relay for this run directory runs beside us (a
// second one of the same run directory ends by itself).
void StartRelay() {
  if (!Kernel_ConfigGet("NETPIPE", "LISTEN")) return;
  std::vector<std::string> argv{"vekpiped"};
  HANDLE relay = Kernel_StartProcess("vekpiped", argv, nullptr, true);
  if (relay) CloseHandle(relay);
}

// SIGTERM and SIGINT close the dialog, so the orderly shut-down runs. The
// signals are taken by a thread of their own (a handler could not post).
sigset_t TerminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

void WatchSignals() {
  sigset_t set = TerminationSignals();
  std::thread([set] {
    for (;;) {
      int signal_number = 0;
      if (sigwait(&set, &signal_number) != 0) continue;
      g_close_asked = true;
      HWND dialog = VekSpool_Ctx().dialog;
      if (dialog) PostMessageA(dialog, WM_CLOSE, 0, 0);
    }
  }).detach();
}

void ClearSlot() {
  if (!g_state || !VekState_Lock()) return;
  int index = VekState_FindSlot(g_state, VekSpool_Ctx().mid);
  if (index >= 0 && g_state->slots[index].machine_id == VekSpool_Ctx().mid)
    std::memset(&g_state->slots[index], 0, sizeof g_state->slots[index]);
  VekState_Unlock();
}

int Box(const char* format, long value) {
  char text[256];
  std::snprintf(text, sizeof text, format, value);
  Msg_PrintError(0, text);
  return 0;
}

}  // namespace

int VekSpool_Startup() {
  VekSpoolContext& ctx = VekSpool_Ctx();
  USHORT net_id = 0;
  VekIni_SovGetNetID(&net_id);
  ctx.net_id = static_cast<int16_t>(net_id);
  if (!VekQueue_ConfigureFromSettings(static_cast<int>(ctx.mid))) {
    DbgPrt_Printf("VekSpool_Startup !VekIni_GetSpoolDir Mid=%ld\n", ctx.mid);
    return 0;
  }
  if (!ThrowControlInit(static_cast<int>(ctx.mid))) {
    ShowFirstSpooler(ctx.mid);
    return 0;
  }
  StartRelay();
  if (VekSpool_QueueRestore() < 0) DbgPrt_Printf("VekSpool_Startup spool folder missing Mid=%ld\n", ctx.mid);
  if (!DevMain_Start(&ctx.def, &ctx.devmain)) return 0;
  VekPipe_CreateSem_VekState();
  g_state = VekState_Alloc();
  VekState_SetSpoolerInfo(VekDevDef_Name(&ctx.def), VekDevDef_ShortName(&ctx.def), ctx.devmain);
  // The pipe is ours: no other spooler of the machine runs, and whatever
  // output an earlier one left is ended before the first dispatch.
  VekSpool_EndLeftOutputs();
  // With the earlier start's programs ended, what they left is nobody's.
  VekSpool_ClearLeftFiles();
  VekR3Ctl_Create();
  return 1;
}

int VekSpool_Shutdown() {
  VekSpoolContext& ctx = VekSpool_Ctx();
  ctx.shutting_down = true;
  VekSpool_CloseOutputStarts();
  // Reception first: a job acknowledged from now on could not be saved.
  ThrowControl_Stop();
  MSG msg;
  while (ctx.dialog && PeekMessageA(&msg, ctx.dialog, kSpoolMsgJob, kSpoolMsgJob, PM_REMOVE)) {
    auto* job = reinterpret_cast<VekSheetJob*>(msg.lParam);
    // A job the list refuses keeps its save file, so the next start has it.
    if (job && !VekQueue_Add(ctx.dialog, job)) delete job;
  }
  // The device ends before the list is saved, and its last reports are read
  // then: a sheet it finished meanwhile leaves the list instead of being
  // saved to go out a second time at the next start.
  DevMain_Stop();
  while (ctx.dialog && PeekMessageA(&msg, ctx.dialog, kSpoolMsgStatus, kSpoolMsgStatus, PM_REMOVE))
    DispatchMessageA(&msg);
  VekR3Ctl_Fini();
  WriteManHwnd(0);
  ClearSlot();
  VekSpool_PublishList(0);
  int saved = VekSpool_QueueSave();
  VekState_Free();
  VekState_CloseSem();
  g_state = nullptr;
  if (ctx.net_id != 0) VekSpool_ListServerStop(static_cast<int>(ctx.mid));
  return saved;
}

void VekSpool_WriteWindowHandle(HWND window) { WriteManHwnd(window); }

int VekSpool_Main(int argc, char** argv, const VekSpoolMainDialog& main_dialog) {
  // Taken by the signal thread only; blocked before any thread starts so
  // every thread inherits the mask.
  sigset_t set = TerminationSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  VekSpoolContext& ctx = VekSpool_Ctx();
  if (argc < 2) {
    Msg_PrintError(0, "起動時ﾊﾟﾗﾒｰﾀが設定されていません");
    return 1;
  }
  ctx.mid = std::strtol(argv[1], nullptr, 10);
  if (!device_machine_read(static_cast<int>(ctx.mid), &ctx.def)) {
    Box("サポートしていない出力装置です Mid=%ld", ctx.mid);
    return 3;
  }
  if (!VekDevDef_IsPrintingDevice(&ctx.def)) {
    Box("印刷装置ではありません Mid=%ld", ctx.mid);
    return 4;
  }
  if (argc >= 3) return VekSpool_SubmitFile(argv[2]);
  WatchSignals();
  // This thread answers the dialog's messages: from here on its printer
  // lists are the ones held now, refreshed in the background, so a print
  // system that hangs never holds it. The first listing is waited for (with
  // its deadline) while no window is there to answer yet.
  if (VekDevDef_UsesPrinterQueue(&ctx.def)) Prn_Printers();
  Prn_NeverWaitOnThisThread();
  if (!VekSpool_Startup()) return 0;
  main_dialog.register_template();
  HWND dialog = VekDlg_CreateModeless(GetModuleHandleA(nullptr), kSpoolDialog, 0, main_dialog.proc);
  if (!dialog) {
    DbgPrt_Printf("VekSpool_Main !CreateDialog\n");
    VekSpool_Shutdown();
    return 0;
  }
  main_dialog.start_next(dialog);
  ThrowControl_Start(dialog);
  if (g_close_asked) PostMessageA(dialog, WM_CLOSE, 0, 0);
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0) > 0) {
    // The one accelerator: F8 enables the spool mode list.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_F8 && ctx.dialog) {
      PostMessageA(ctx.dialog, WM_COMMAND, kSpoolF8Command, 0);
      continue;
    }
    if (ctx.dialog && IsDialogMessageA(ctx.dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // The send-status window's thread ends before the program does (a print
  // thread still waiting in its hold is let go and sends nothing).
  SplEmu_Destroy();
  return 0;
}
