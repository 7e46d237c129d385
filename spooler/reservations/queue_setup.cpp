// The list's machine, folder and switches, and the job count and numbers
// that the reception thread shares with the dialog's thread.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "base/devdef/device_def.h"
#include "maker/settings/settings.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/paths.h"
#include "spooler/reservations/queue_internal.h"
#include "toolframe/printsheet/fixed_text.h"

namespace {

struct Setup {
  int machine_id = 0;
  char spool_dir[260] = "";
  int net_id = 0;
  char short_name[12] = "";
};

Setup g_setup;
std::atomic<bool> g_flushes{true};
std::atomic<int> g_counted{0};
std::atomic<long> g_next_number{1};
std::atomic<VekQueueCalcPaperReader> g_calc_reader{nullptr};
std::atomic<VekQueueStepHook> g_step_hook{nullptr};

}  // namespace

void VekQueue_Configure(int machine_id, const char* spool_dir, int net_id, const char* short_name) {
  g_setup.machine_id = machine_id;
  // The names made in the folder go into sheet records of 80 bytes: a native
  // folder inside the suite root is kept by its drive letter.
  std::string dir = spool_dir ? spool_dir : "";
  if (!dir.empty())
    if (std::optional<std::string> full = Kernel_SuitePath(dir)) dir = *full;
  // One separator between the folder and the names made in it; the trail
  // byte 0x5C of a folder ending in 表 is none.
  if (Path_EndsInSeparator(dir)) dir.pop_back();
  FixedText_Put(g_setup.spool_dir, sizeof g_setup.spool_dir, dir.c_str());
  g_setup.net_id = net_id;
  // Numbers start above every file already in the folder, so that no write
  // ever replaces a save file this process did not make.
  g_next_number = 1;
  Queue_NumberAbove(Queue_HighestNumberInFolder());
  FixedText_Put(g_setup.short_name, sizeof g_setup.short_name, short_name ? short_name : "");
}

int VekQueue_ConfigureFromSettings(int machine_id) {
  char dir[260] = "";
  if (!VekIni_GetSpoolDir(machine_id, dir) || !dir[0]) return 0;
  USHORT net = 0;
  if (!VekIni_SovGetNetID(&net)) net = 0;
  VekDeviceDef def;
  std::memset(&def, 0, sizeof def);
  int status = -1;
  device_common_read(machine_id, &def, &status);
  VekQueue_Configure(machine_id, dir, static_cast<int16_t>(net),
                     status == 0 ? VekDevDef_ShortName(&def) : "");
  return 1;
}

const char* VekQueue_SpoolDir() { return g_setup.spool_dir; }
int VekQueue_NetId() { return g_setup.net_id; }
int Queue_MachineId() { return g_setup.machine_id; }
const char* Queue_ShortName() { return g_setup.short_name; }

void VekQueue_SetFlushes(bool on) { g_flushes = on; }
bool Queue_Flushes() { return g_flushes; }

void VekQueue_SetStepHook(VekQueueStepHook hook) { g_step_hook = hook; }
void Queue_Step() {
  if (VekQueueStepHook hook = g_step_hook) hook();
}

void VekQueue_SetCalcPaperReader(VekQueueCalcPaperReader reader) { g_calc_reader = reader; }
VekQueueCalcPaperReader Queue_CalcPaperReader() { return g_calc_reader; }

int VekQueue_ReserveJob() {
  int now = g_counted.load();
  do {
    if (now >= kVekQueueMaxJobs) return 0;
  } while (!g_counted.compare_exchange_weak(now, now + 1));
  return 1;
}

void VekQueue_ReleaseJob() {
  int now = g_counted.load();
  do {
    if (now <= 0) return;
  } while (!g_counted.compare_exchange_weak(now, now - 1));
}

int VekQueue_CountedJobs() { return g_counted; }

long VekQueue_TakeNumber() { return g_next_number++; }

void Queue_NumberAbove(long number) {
  long now = g_next_number.load();
  while (now <= number && !g_next_number.compare_exchange_weak(now, number + 1)) {
  }
}

void Queue_NumberFrom(long number) { g_next_number = number + 1; }

void VekQueue_SaveFilePath(long number, char* out, size_t out_size) {
  std::snprintf(out, out_size, "%s\\%ld%s", g_setup.spool_dir, number, ".CTL");
}

void VekQueue_TempFilePath(long number, char* out, size_t out_size) {
  std::snprintf(out, out_size, "%s\\%ld%s", g_setup.spool_dir, number, ".CTW");
}
