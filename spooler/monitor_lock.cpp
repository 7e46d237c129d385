/*
 * Guards a machine's monitor with a named event: whoever creates the event holds the lock for as
 * long as its handle stays open. VekMon_Lock retries creation and, on success, keeps the handle in
 * g_lock_handle with g_held set; VekMon_Unlock reads that pair to close it. The wait between tries
 * and the busy report go through atomically swappable function pointers, so both can be replaced.
 */
#include "spooler/monitor_lock.h"

#include <atomic>
#include <cstdio>
#include <thread>

#include "drawlib/pipe_error_box.h"
#include "platform/kernel/named_objects.h"

namespace {

constexpr int kTries = 11;
constexpr DWORD kRetryMs = 500;

void sleepFor(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

std::atomic<VekMonSleep> g_sleep{sleepFor};
std::atomic<VekMonReporter> g_reporter{VekPipe_ErrorBox};

// Only the main dialog's thread takes and gives back the lock.
HANDLE g_lock_handle = 0;
bool g_held = false;

}  // namespace

void VekMon_SetSleep(VekMonSleep sleep) { g_sleep.store(sleep ? sleep : sleepFor); }
void VekMon_SetReporter(VekMonReporter reporter) { g_reporter.store(reporter ? reporter : VekPipe_ErrorBox); }

int VekMon_CreateLockEvent(HANDLE* handle, const char* prefix, long machine_id) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%ld", prefix, machine_id);
  HANDLE event = CreateEventA(nullptr, FALSE, TRUE, name);
  if (!event) {
    std::printf("VekPipe_CreateEventSem DosCreateEventSem OpenName[%s]\n", name);
    return 0;
  }
  // CreateEventA opens the existing event and reports ERROR_ALREADY_EXISTS, so the opened handle
  // is closed at once and the holder keeps its lock.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(event);
    return 0;
  }
  *handle = event;
  return 1;
}

int VekMon_Lock(HWND owner, long machine_id) {
  // A failed try is followed by a sleep, the eleventh included, so with the default wait a busy
  // lock gives up after 11 × 500 = 5500 ms.
  for (int attempt = 0; attempt < kTries; ++attempt) {
    HANDLE handle = 0;
    if (VekMon_CreateLockEvent(&handle, "SEM32_VEK_MDL", machine_id)) {
      g_lock_handle = handle;
      g_held = true;
      return 1;
    }
    g_sleep.load()(kRetryMs);
  }
  if (owner) g_reporter.load()(owner, "同じVEK装置のﾓﾆﾀが使用中の為､実行できません");
  return 0;
}

void VekMon_Unlock() {
  // Without a held lock nothing is closed, so a second call does nothing.
  if (!g_held) return;
  CloseHandle(g_lock_handle);
  g_lock_handle = 0;
  g_held = false;
}
