// The change thread: it waits for the printer's change notifications and
// asks the window to refresh. When notification cannot be had, or its wait
// fails (the print system restarted), it polls instead, so a hold still
// sees the queue empty.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/kernel/deadline.h"
#include "platform/kernel/threads.h"
#include "platform/print/printer_changes.h"
#include "platform/print/winspool.h"
#include "platform/user/message.h"
#include "spooler/splemu/splemu_object.h"
#include "spooler/splemu/splemu_testing.h"

namespace {

constexpr DWORD kChangeJobWrite = 0x800;
// The print layer reports a job that arrives only as added and one that is
// finished or cancelled only as deleted (a finished job leaves the list),
// where Windows reports it set first: without those two a held queue whose
// last job finishes would never be looked at again.
constexpr DWORD kRefreshOn =
    PRINTER_CHANGE_SET_PRINTER | PRINTER_CHANGE_ADD_JOB | PRINTER_CHANGE_SET_JOB | PRINTER_CHANGE_DELETE_JOB;
std::atomic<int> g_pollMs{2000};
std::atomic<SplEmuChangeWaitHook> g_changeHook{nullptr};

void AskRefresh(SplEmuWindow* emu) { PostMessageA(emu->window, WM_COMMAND, kSplEmuCmdRefresh, 0); }

// Waits for changes; false when the wait failed while the window still
// watches this printer. The start event is set once the notification is
// registered (or cannot be), so a change made right after the thread was
// started is not missed.
bool WaitForChanges(SplEmuWindow* emu, HANDLE printer, HANDLE started) {
  SplEmuChangeWaitHook hook = g_changeHook;
  HANDLE change = hook ? hook(printer, PRINTER_CHANGE_ALL)
                       : FindFirstPrinterChangeNotification(printer, PRINTER_CHANGE_ALL, 0, nullptr);
  SetEvent(started);
  if (change == INVALID_HANDLE_VALUE || change == 0) return emu->stop != 0;
  bool failed = false;
  while (!emu->stop) {
    DWORD changes = 0;
    if (WaitForSingleObject(change, INFINITE) != WAIT_OBJECT_0 ||
        !FindNextPrinterChangeNotification(change, &changes, nullptr, nullptr)) {
      failed = !emu->stop;
      break;
    }
    if (emu->stop) break;
    if ((changes & kRefreshOn) || ((changes & kChangeJobWrite) && !emu->refreshing))
      AskRefresh(emu);
  }
  FindClosePrinterChangeNotification(change);
  return !failed;
}

void Poll(SplEmuWindow* emu) {
  // Short sleeps so a stop is seen soon; the refresh goes by the clock.
  const int step = 20;
  KernelDeadline next(g_pollMs);
  while (!emu->stop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(step));
    if (!next.Passed()) continue;
    next = KernelDeadline(g_pollMs);
    if (!emu->refreshing) AskRefresh(emu);
  }
}

// The change thread of one printer handle: it lives until the handle is
// closed or the window stops.
void SplEmu_NotifyThread(SplEmuWindow* emu, HANDLE printer, HANDLE started) {
  if (!WaitForChanges(emu, printer, started)) Poll(emu);
}

}  // namespace

void SplEmu_SetPollMs(int ms) { g_pollMs = ms < 10 ? 10 : ms; }
void SplEmu_SetChangeWaitHook(SplEmuChangeWaitHook hook) { g_changeHook = hook; }

// Starts the change thread and waits until it watches the printer (at most
// a few seconds: a print system that does not answer must not hang the
// window's start; the thread then still runs on its own).
void SplEmu_StartNotifyThread(SplEmuWindow* emu) {
  HANDLE started = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  emu->notifyThread = std::thread(SplEmu_NotifyThread, emu, emu->printer, started);
  // After a timeout the thread may still set the event: it is then left
  // open rather than closed under it.
  if (started && WaitForSingleObject(started, 5000) == WAIT_OBJECT_0) CloseHandle(started);
}

void SplEmu_StopNotifyThread(SplEmuWindow* emu) {
  if (emu->notifyThread.joinable()) emu->notifyThread.join();
}

void SplEmu_SwitchPrinter(SplEmuWindow* emu, const char* name) {
  HANDLE printer = 0;
  if (!name || !*name || std::strlen(name) >= sizeof emu->printerName ||
      !OpenPrinterA(const_cast<LPSTR>(name), &printer, nullptr))
    return;  // the watched printer stays
  emu->stop = 1;
  ClosePrinter(emu->printer);  // ends the old change wait
  SplEmu_StopNotifyThread(emu);
  {
    std::lock_guard<std::mutex> g(emu->nameLock);
    std::snprintf(emu->printerName, sizeof emu->printerName, "%s", name);
  }
  emu->printer = printer;
  emu->stop = 0;
  SplEmu_StartNotifyThread(emu);
  SplEmu_Refresh(emu);
}
