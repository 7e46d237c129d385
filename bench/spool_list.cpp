// Spooler list: 5,000 one-sheet jobs posted to the main dialog (headless,
// machine 101 in continuous mode) as the reception posts them, each queued
// (save file written, its line added), handed to a stand-in dispatch that
// reports the sheet's end at once, and finished (save file and sheet files
// deleted, the list shown again, the next head started). Against it, in
// the same run, the same files handled directly: per job the sheet file
// created, the save file written under a temporary name, renamed and
// deleted, and the sheet file deleted. Flushes are off on both sides (the
// disk's figure is not the list's). The spooler's shared state block is
// set up as vekspool's start-up sets it, so the dialog keeps its machine's
// slot as it does in use. Jobs are posted in bursts of 100, so up to 100
// wait in the list, and one at a time (one round). Each burst round runs
// beside a round of the files, and the figure is the median of the pairs'
// ratios: the file system's speed on a shared machine drifts by several
// times within a run, and a pair sees the same drift. Lines for scripts:
//   spool_list_vs_files <ratio> target 3
//   spool_list_steady_vs_files <ratio>   (no target)
// SPOOL_LIST_JOBS=n runs n jobs instead of 5,000.
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/devdef/device_def.h"
#include "drawlib/device_def_writer.h"
#include "platform/kernel/config.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/reservations/queue_list.h"
#include "spooler/machine/machine.h"
#include "spooler/launch/vek_spool.h"
#include "spooler/state/vek_state.h"
#include "spooler/sheetdefs/device_end.h"
#include "toolframe/printsheet/sheet_job.h"
#include "bench/bench_median.h"

namespace {

constexpr int kMid = 101;
int kJobs = 5000;
constexpr int kPairs = 5;
constexpr int kBurst = 100;

int g_dispatched = 0;

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The stand-in dispatch: the sheet ends as soon as the dialog looks again.
int StubDispatch(HWND dialog) {
  ++g_dispatched;
  VekSpool_PostEndStatus(dialog, 0);
  return 1;
}

bool MakeRoot(std::string* dir) {
  char pattern[] = "/tmp/vek-spool-list-XXXXXX";
  if (!::mkdtemp(pattern)) return false;
  *dir = pattern;
  for (const char* folder : {"/run", "/vek", "/ini", "/spool/101", "/tmp/101", "/tmp/0", "/direct"})
    std::filesystem::create_directories(*dir + folder);
  std::ofstream(*dir + "/vek.conf") << "[drives]\nC = .\n";
  setenv("VEK_ROOT", dir->c_str(), 1);
  setenv("VEK_RUNDIR", (*dir + "/run").c_str(), 1);
  Kernel_ConfigReload();
  VekMachiMachine machine;
  std::memset(&machine, 0, sizeof machine);
  machine.mid = kMid;
  machine.def.common.device_class = 1;
  machine.def.common.printing_device_kind = 1;
  machine.def.common.output_kind = 5;  // no device main program
  VekDevDef_SetText(machine.def.common.name, sizeof machine.def.common.name, "BENCH");
  VekDevDef_SetSheetKind(&machine.def, 1);
  return VekMachi_WriteFiles((*dir + "/vek").c_str(), &machine, 1) == 1;
}

VekSheetJob* NewJob(int n) {
  auto* job = new VekSheetJob;
  VekSheetRecord* record = job->AddSheet();
  char drawing[MAX_PATH];
  char ps[MAX_PATH];
  if (!VekQueue_NewSheetPaths(drawing, ps)) {
    delete job;
    return nullptr;
  }
  char name[32];
  std::snprintf(name, sizeof name, "JOB%05d", n);
  VekSheet_SetDrawingPath(record, drawing);
  VekSheet_SetSheetName(record, name);
  std::strcpy(record->print.name, name);
  record->print.output_code = kVekSheetDrawing;
  record->print.machine_id = kMid;
  record->print.copies = 1;
  record->print.print_items = 1;
  record->device = VekSpool_Ctx().def;
  return job;
}

struct Ctx {
  int target;
};
bool AllDone(void* context) {
  return g_dispatched >= static_cast<Ctx*>(context)->target && VekQueue_Count() == 0 && !VekSpool_Ctx().dispatched;
}

// Seconds for kJobs jobs through the dialog, posted `burst` at a time; < 0
// when a job went missing.
double DialogRound(HWND dialog, int burst) {
  g_dispatched = 0;
  const double start = Now();
  for (int posted = 0; posted < kJobs;) {
    const int first = posted;
    for (; posted < kJobs && posted - first < burst; ++posted) {
      VekSheetJob* job = NewJob(posted);
      if (!job) return -1;
      PostMessageA(dialog, kSpoolMsgJob, 0, reinterpret_cast<LPARAM>(job));
    }
    Ctx ctx{posted};
    if (!Ui_PumpUntil(AllDone, &ctx, 600000)) return -1;
  }
  return Now() - start;
}

// Seconds for the same files handled directly.
double DirectRound(size_t save_size) {
  std::vector<char> bytes(save_size, 'x');
  const double start = Now();
  for (int n = 1; n <= kJobs; ++n) {
    char sheet[64];
    std::snprintf(sheet, sizeof sheet, "C:\\direct\\%08X.001", 0x10000000u + static_cast<unsigned>(n));
    HANDLE created = CreateFile(sheet, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
    if (created == INVALID_HANDLE_VALUE) return -1;
    CloseHandle(created);
    char temp[64];
    char save[64];
    std::snprintf(temp, sizeof temp, "C:\\direct\\%d.TMP", n);
    std::snprintf(save, sizeof save, "C:\\direct\\%d.CTL", n);
    FILE* file = crt_fopen(temp, "wb");
    if (!file) return -1;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) return -1;
    if (!MoveFileEx(temp, save, 0)) return -1;
    if (!DeleteFile(save) || !DeleteFile(sheet)) return -1;
  }
  return Now() - start;
}

// The size of one job's save file: one job queued in forced-wait mode.
size_t SaveFileSize(HWND dialog, const std::string& dir) {
  SendDlgItemMessageA(dialog, kSpoolModeList, CB_SETCURSEL, 1, 0);
  VekSheetJob* job = NewJob(0);
  if (!job) return 0;
  PostMessageA(dialog, kSpoolMsgJob, 0, reinterpret_cast<LPARAM>(job));
  Ui_Pump();
  size_t size = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/spool/101"))
    if (entry.path().extension() == ".CTL") size = static_cast<size_t>(entry.file_size());
  SendMessageA(dialog, WM_COMMAND, kSpoolEnd, 0);
  SendDlgItemMessageA(dialog, kSpoolModeList, CB_SETCURSEL, 2, 0);
  Ui_Pump();
  return size;
}

}  // namespace

int main() {
  // SPOOL_LIST_JOBS: a shorter run while looking at a change.
  if (const char* jobs = std::getenv("SPOOL_LIST_JOBS")) kJobs = std::max(10, std::atoi(jobs));
  std::string dir;
  if (!MakeRoot(&dir)) {
    std::fprintf(stderr, "spool_list: the scratch root could not be made\n");
    return 1;
  }
  VekSpoolContext& ctx = VekSpool_Ctx();
  ctx.mid = kMid;
  if (device_machine_read(kMid, &ctx.def) != 1) return 1;
  ctx.devmain_used = false;
  ctx.net_id = 0;
  VekQueue_Configure(kMid, "C:\\spool\\101", 0, "PLT");
  VekQueue_SetFlushes(false);
  VekSpool_SetDispatchStub(StubDispatch);
  // The state block as the start-up makes it: the slot is claimed and kept
  // under its named mutex, and the stop flag is stored at every start.
  VekPipe_CreateSem_VekState();
  if (!VekState_Alloc()) {
    std::fprintf(stderr, "spool_list: the shared state block could not be made\n");
    return 1;
  }
  VekState_SetSpoolerInfo(VekDevDef_Name(&ctx.def), VekDevDef_ShortName(&ctx.def), ctx.devmain);
  VekSpool_RegisterTemplate();
  HWND dialog = VekDlg_CreateModeless(GetModuleHandleA(nullptr), kSpoolDialog, 0, VekSpool_DialogProc);
  if (!dialog) {
    std::fprintf(stderr, "spool_list: the main dialog could not be made\n");
    return 1;
  }
  // "閉じる" confirmations of 119 answer OK headless.
  setenv("VEK_MSGBOX", "ok", 1);
  const size_t save_size = SaveFileSize(dialog, dir);
  if (save_size == 0) {
    std::fprintf(stderr, "spool_list: no save file was written\n");
    return 1;
  }
  std::vector<double> bursts, direct, ratios;
  bool failed = false;
  for (int pair = 0; pair < kPairs && !failed; ++pair) {
    bursts.push_back(DialogRound(dialog, kBurst));
    direct.push_back(DirectRound(save_size));
    failed = bursts.back() <= 0 || direct.back() <= 0;
    if (!failed) ratios.push_back(bursts.back() / direct.back());
  }
  const double steady = failed ? -1 : DialogRound(dialog, 1);
  failed = failed || steady < 0;
  SetWindowLongPtrA(dialog, DWLP_DLGPROC, 0);
  DestroyWindow(dialog);
  VekQueue_Free();
  VekState_Free();
  VekState_CloseSem();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  if (failed) {
    std::fprintf(stderr, "spool_list: a round lost a job\n");
    return 1;
  }
  const double burst = Bench_Median(bursts), files = Bench_Median(direct);
  std::printf("%d jobs (save file %zu bytes): bursts of %d %.3f s, one at a time %.3f s, files directly %.3f s\n",
              kJobs, save_size, kBurst, burst, steady, files);
  std::printf("spool_list_vs_files %.3f target 3\n", Bench_Median(ratios));
  std::printf("spool_list_steady_vs_files %.3f\n", steady / files);
  return 0;
}
