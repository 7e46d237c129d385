#include "toolframe/temp_names.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "maker/settings/settings.h"
#include "platform/kernel/files.h"
#include "platform/kernel/process.h"
#include "platform/kernel/system.h"
#include "toolframe/dos_files.h"

namespace {

// Time-stamp names move on once a second; a minute of names that all exist
// means something else is wrong, so give up rather than wait for ever.
constexpr int kStampTries = 60;

std::atomic<unsigned long> g_counter{0};
// Tests stand in a process id here (0: the real one), so a test host with a
// small pid_max still walks the branch that large process ids take.
std::atomic<unsigned long> g_pid_override{0};

unsigned long ProcessIdForNames() {
  unsigned long fake = g_pid_override.load(std::memory_order_relaxed);
  return fake ? fake : GetCurrentProcessId();
}

// The numbers a process may hand out: its id in the high bits and a counter
// in the low ones, so two live processes never share a number. A small id
// (below 2^15) takes bits 16..30 with a 16-bit counter; a large one (below
// 2^22, the kernel's limit) sets bit 31 and takes bits 9..30 with a 9-bit
// counter. Names stay at most eight hex digits.
struct NumberRange {
  unsigned long base;
  unsigned long size;
};

NumberRange RangeOf(unsigned long pid) {
  if (pid < (1ul << 15)) return {pid << 16, 1ul << 16};
  return {0x80000000ul | ((pid & 0x3FFFFF) << 9), 1ul << 9};
}

// Formats into out (MAX_PATH bytes); false when the name would pass 259 bytes.
template <class... Args>
bool FormatName(char* out, const char* format, Args... args) {
  int n = std::snprintf(out, MAX_PATH, format, args...);
  return n > 0 && n < MAX_PATH;
}

// Walks the process's whole range once, starting after the last number
// handed out: with a 9-bit counter a busy process can hold every name of a
// short walk while others further on are free again.
int NumberedName(const char* folder, const char* ext, const NumberRange& range, char* out_path) {
  for (unsigned long i = 0; i < range.size; ++i) {
    unsigned long n = g_counter.fetch_add(1, std::memory_order_relaxed) % range.size;
    if (!FormatName(out_path, "%s\\%lX%s", folder, range.base | n, ext)) return -1;
    if (!VekDos_FileExistQuiet(out_path)) return 1;
  }
  return 0;
}

}  // namespace

void TmpFile_SetProcessIdForTests(unsigned long pid) {
  g_pid_override.store(pid, std::memory_order_relaxed);
}

int TmpFile_UniqueNameExt(int machine_id, char* out_path, const char* ext) {
  if (!out_path) return 0;
  out_path[0] = 0;
  if (!ext) ext = "";
  char folder[MAX_PATH];
  if (!VekIni_GetTmpDir(machine_id, folder)) return 0;
  unsigned long pid = ProcessIdForNames();
  int numbered = NumberedName(folder, ext, RangeOf(pid), out_path);
  if (numbered == 1) return 1;
  // The process id keeps two processes that both ran out of numbers in the
  // same second apart; only this process's own names can then be in the way.
  for (int i = 0; numbered == 0 && i < kStampTries; ++i) {
    if (!FormatName(out_path, "%s\\%ld-%lX%s", folder, VekDos_TimeStampSec(), pid, ext)) break;
    if (!VekDos_FileExistQuiet(out_path)) return 1;
    Sleep(1000);
  }
  out_path[0] = 0;
  return 0;
}

int TmpFile_UniqueName(int machine_id, char* out_path) {
  return TmpFile_UniqueNameExt(machine_id, out_path, ".WF");
}

int TmpFile_GetTempFileName(int machine_id, char* out_path) {
  if (!out_path) return 0;
  out_path[0] = 0;
  char folder[MAX_PATH];
  if (!VekIni_GetTmpDir(machine_id, folder)) return 0;
  if (GetTempFileName(folder, "", 0, out_path) == 0) {
    out_path[0] = 0;
    return 0;
  }
  return 1;
}
